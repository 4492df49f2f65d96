// Copy and print destinations in the web page. The files live in the page's
// memory file system, where no other program writes: a copy is written to a
// file beside the old one (an appended file's bytes copied into it first) and
// renamed into place when it is whole, and the page then offers the file as
// a download of all its bytes. The printer ports become the browser's print
// of the lines, without the printer control strings. NUL: and the other
// device files of the memory file system are written as they are; the serial
// ports are no devices here.
#include "output/destination.h"
#include "output/destination_platform.h"
#include "output/destination_posix.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/program.h"
#include "document/text_utilities.h"
#include "viewer/cp437.h"

namespace vuex {

namespace {

// The page's side (web/loader.js): a download of the bytes under the name,
// and the browser's print of the text (UTF-8).
// clang-format off
EM_JS(void, offerDownload, (const char* name, const uint8_t* bytes, size_t size), {
  vuexOfferDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, printText, (const char* text), {
  vuexPrintText(UTF8ToString(text));
});
// clang-format on

std::string folderOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
}

std::string lastNameOf(const std::string& hostPath) { return hostPath.substr(hostPath.rfind('/') + 1); }

// A device file (NUL: is /dev/null), written as it is.
void openDeviceFile(Destination& destination, const std::string& hostPath) {
  int fd = hostPath.empty() ? -1 : open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    failDestination(destination, hostPath.empty() || errno == ENOENT ? "No such device" : reasonOf(errno));
    return;
  }
  destination.fd = fd;
}

bool sameFile(const DestinationFile& file, const std::string& otherPath) {
  struct stat other {};
  return !otherPath.empty() && stat(otherPath.c_str(), &other) == 0 && file.device == other.st_dev &&
         file.inode == other.st_ino;
}

// The file that takes the copy's bytes, beside the file at finalPath; an
// append first copies the old file into it, so that the finished file is a
// whole file to offer. False, with failure set, when it cannot be made.
bool openBeside(Destination& destination, const std::string& finalPath, bool appendToOld) {
  std::string temp = folderOf(finalPath) + "/.vuex-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    failDestination(destination, reasonOf(errno));
    return false;
  }
  // The memory file system applies no umask (emscripten's stands at 0777).
  struct stat old {};
  fchmod(fd, stat(finalPath.c_str(), &old) == 0 ? old.st_mode & 07777 : 0666);
  destination.fd = fd;
  destination.tempPath = temp;
  destination.finalPath = finalPath;
  if (!appendToOld) return true;
  int oldFd = open(finalPath.c_str(), O_RDONLY | O_CLOEXEC);
  bool copied = oldFd >= 0 && copyAll(oldFd, fd) && lseek(fd, 0, SEEK_END) >= 0;
  if (oldFd >= 0) close(oldFd);
  if (!copied) {
    failDestination(destination, reasonOf(errno) + kFileUnchanged);
    abandonDestination(destination);
  }
  return copied;
}

// The finished file's bytes, as the download holds them.
void offerFile(const std::string& hostPath) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::int64_t>(openFileSize(fd), 0)));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  offerDownload(lastNameOf(hostPath).c_str(), bytes.data(), got);
}

// The lines as the browser prints them: each byte as its code page 437
// glyph, and the lines joined by line feeds (a line ends in CR LF, CR or
// LF); tabs and form feeds (a new page) stay.
std::string printedText(std::string_view bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); ++at) {
    unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') continue;
    bool kept = byte == '\r' || byte == '\n' || byte == '\t' || byte == '\f' || (byte >= 0x20 && byte < 0x7f);
    if (!kept) {
      appendUtf8(text, cp437ToUnicode(byte));
      continue;
    }
    text += static_cast<char>(byte == '\r' ? '\n' : byte);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();  // the last line's end
  return text;
}

bool isSerialPort(const std::string& upperName) {
  return upperName.size() == 5 && upperName.compare(0, 3, "COM") == 0 && upperName[3] >= '1' && upperName[3] <= '4';
}

}  // namespace

void lookAtHostFile(DestinationFile& file) {
  struct stat info {};
  if (lstat(file.hostPath.c_str(), &info) != 0) return;  // none there: a new file
  file.exists = true;
  if (S_ISLNK(info.st_mode) && stat(file.hostPath.c_str(), &info) != 0) {
    file.refusal = "it is a link to a missing file";
    return;
  }
  file.regular = S_ISREG(info.st_mode);
  file.directory = S_ISDIR(info.st_mode);
  file.device = info.st_dev;
  file.inode = info.st_ino;
}

void openDeviceDestination(Program& program, Destination& destination, const std::string& name) {
  std::string upperName = upperCase(name);
  if (isPrinterPort(upperName)) {
    destination.platform.printJob = true;
    return;
  }
  // A page has no serial line, whatever a device file of that name is.
  openDeviceFile(destination, isSerialPort(upperName) ? std::string() : program.files.deviceHostPath(name));
}

void openFileDestination(Program& program, Destination& destination, const std::string&, const DestinationFile& file,
                         char fileMode) {
  if (file.hostPath.empty()) {
    failDestination(destination, "No such drive or directory");
    return;
  }
  if (file.directory) {
    failDestination(destination, reasonOf(EISDIR));
    return;
  }
  if (file.exists && sameFile(file, program.files.programHostPath())) {
    failDestination(destination, "it is this program's own file");
    return;
  }
  if (file.exists && !file.regular) {
    openDeviceFile(destination, file.openPath);
    return;
  }
  openBeside(destination, file.openPath, file.exists && fileMode == 'A');
}

std::int64_t writeSome(Destination& destination, std::string_view bytes) {
  if (destination.platform.printJob) {
    destination.platform.printed.append(bytes);
    return static_cast<std::int64_t>(bytes.size());
  }
  ssize_t written = write(destination.fd, bytes.data(), bytes.size());
  if (written < 0 && errno == EINTR) return 0;
  if (written <= 0) {
    failDestination(destination, reasonOf(written < 0 ? errno : ENOSPC) + undoDestination(destination));
    return -1;
  }
  return written;
}

bool printJobOpen(const Destination& destination) { return destination.platform.printJob; }

bool takesPrinterControl(const Destination& destination) { return !destination.platform.printJob; }

// A print with no lines (a page eject) gives the browser nothing to print.
bool finishPrintJob(Destination& destination) {
  std::string text = printedText(destination.platform.printed);
  cancelPrintJob(destination);
  if (!text.empty()) printText(text.c_str());
  return true;
}

void cancelPrintJob(Destination& destination) {
  destination.platform.printJob = false;
  destination.platform.printed.clear();
}

bool commitReplacement(Destination& destination) {
  int error = close(destination.fd) == 0 ? 0 : errno;
  destination.fd = -1;
  if (error == 0 && rename(destination.tempPath.c_str(), destination.finalPath.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(destination.tempPath.c_str());
    destination.tempPath.clear();
    failDestination(destination, reasonOf(error) + kFileUnchanged);
    return false;
  }
  destination.tempPath.clear();
  offerFile(destination.finalPath);
  return true;
}

}  // namespace vuex
