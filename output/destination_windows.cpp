// Copy and print destinations on Windows. A replaced file is written beside the
// old one and put in its place (ReplaceFileW, else MoveFileExW with write-
// through) only when every byte is on disk; a file with more than one name is
// overwritten in place, its old bytes kept aside for a failure; an appended
// file is cut back to its old size when the copy fails and no other program
// wrote to it meanwhile; the printer ports go to the print spooler as RAW
// data; NUL: and the COM ports are opened raw.
#include "output/destination.h"
#include "output/destination_platform.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "app/program.h"
#include "document/dos_names.h"
#include "document/text_utilities.h"
#include "document/wide_text_windows.h"
#include "output/print_spooler_windows.h"

namespace vuex {

namespace {

// The C library's wording for the common Windows errors, as the POSIX build
// words them; the system's own text for the rest.
std::string reasonOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    default:
      return windowsErrorText(error);
  }
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A C library descriptor over a handle, so that writing is one path for all destinations.
int descriptorOf(HANDLE handle, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

HANDLE createFile(const std::string& hostPath, DWORD access, DWORD disposition, DWORD share = FILE_SHARE_READ,
                  DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(widen(hostPath).c_str(), access, share, nullptr, disposition, flags, nullptr);
}


// PRN and LPT1 print on the default printer, LPT2 and LPT3 on the printer
// whose port they are.
void startPrintJob(Destination& destination, const std::string& upperName) {
  PrintSpoolerCalls& spooler = printSpoolerCalls();
  bool defaultPort = upperName == "PRN:" || upperName == "LPT1:";
  std::string printer = defaultPort ? spooler.defaultPrinter() : spooler.printerOnPort(upperName);
  if (printer.empty()) {
    failDestination(destination, defaultPort ? "no default printer in the print spooler"
                                             : "no printer of the print spooler uses this port");
    return;
  }
  std::string reason;
  void* job = spooler.startJob(printer, "VUEX " + destination.name, reason);
  if (job == nullptr) {
    failDestination(destination, reason.empty() ? "the print spooler refused the job" : reason);
    return;
  }
  destination.platform.printJob = job;
}

void openDeviceFile(Destination& destination, const std::string& hostPath) {
  if (hostPath.empty()) {
    failDestination(destination, "No such device");
    return;
  }
  HANDLE handle = CreateFileW(widen(hostPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    bool none = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    failDestination(destination, none ? "No such device" : reasonOf(error));
    return;
  }
  if (GetFileType(handle) == FILE_TYPE_DISK) SetFilePointer(handle, 0, nullptr, FILE_END);
  destination.fd = descriptorOf(handle, _O_WRONLY);
  if (destination.fd < 0) failDestination(destination, std::strerror(errno));
}

}  // namespace

void openDeviceDestination(Program& program, Destination& destination, const std::string& name) {
  std::string upperName = upperCase(name);
  if (isPrinterPort(upperName) && !program.files.printSpooler().empty())
    startPrintJob(destination, upperName);
  else
    openDeviceFile(destination, program.files.deviceHostPath(name));
}

namespace {

// The last name of an MS-DOS path, the part a device name would be.
std::string lastComponent(const std::string& name) {
  size_t cut = name.find_last_of("\\/:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::optional<BY_HANDLE_FILE_INFORMATION> informationOf(const std::string& hostPath) {
  if (hostPath.empty()) return std::nullopt;
  HANDLE file = CreateFileW(widen(hostPath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  bool ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return info;
}

struct FileIdentity {
  DWORD volume = 0, high = 0, low = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::string& hostPath) {
  std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(hostPath);
  if (!info) return std::nullopt;
  return FileIdentity{info->dwVolumeSerialNumber, info->nFileIndexHigh, info->nFileIndexLow};
}

// A rename over a file with more than one name would split them.
bool hasOtherNames(const std::string& hostPath) {
  std::optional<BY_HANDLE_FILE_INFORMATION> info = informationOf(hostPath);
  return info && info->nNumberOfLinks > 1;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, slash);
}

// Other programs may go on writing to the file meanwhile, as they may on other systems.
void openForAppend(Destination& destination, const std::string& hostPath, bool existed) {
  HANDLE handle = createFile(hostPath, GENERIC_WRITE, OPEN_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (handle == INVALID_HANDLE_VALUE) {
    failDestination(destination, reasonOf(GetLastError()));
    return;
  }
  LARGE_INTEGER size{};
  destination.appending = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size);
  destination.oldSize = destination.appending ? size.QuadPart : 0;
  destination.reachedSize = destination.oldSize;
  LARGE_INTEGER zero{};
  SetFilePointerEx(handle, zero, nullptr, FILE_END);
  destination.fd = descriptorOf(handle, _O_WRONLY | _O_APPEND);
  if (destination.fd < 0) {
    failDestination(destination, std::strerror(errno));
    return;
  }
  destination.created = !existed;
  destination.finalPath = hostPath;
}

// A file of a new name in directory; INVALID_HANDLE_VALUE, with the error
// left for GetLastError, when none can be made.
HANDLE createUniqueFile(const std::string& directory, DWORD access, DWORD flags, std::string& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", random());
    path = directory + "\\.vuex-" + suffix;
    HANDLE handle = createFile(path, access, CREATE_NEW, FILE_SHARE_READ, flags);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// A new or replaced file is written under a temporary name in the same directory.
void openReplacement(Destination& destination, const std::string& finalPath) {
  std::string temp;
  HANDLE handle = createUniqueFile(directoryOf(finalPath), GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, temp);
  if (handle == INVALID_HANDLE_VALUE) {
    failDestination(destination, reasonOf(GetLastError()));
    return;
  }
  destination.fd = descriptorOf(handle, _O_WRONLY);
  if (destination.fd < 0) {
    DeleteFileW(widen(temp).c_str());
    failDestination(destination, std::strerror(errno));
    return;
  }
  destination.tempPath = temp;
  destination.finalPath = finalPath;
}

// A file that holds nothing of the caller's yet, for the old bytes of a file
// overwritten in place; it goes away when it is closed.
int anonymousFile() {
  wchar_t folder[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return -1;
  std::string directory = narrow(std::wstring(folder, length));
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();
  std::string path;
  HANDLE handle = createUniqueFile(directory, GENERIC_READ | GENERIC_WRITE,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, path);
  return handle == INVALID_HANDLE_VALUE ? -1 : descriptorOf(handle, _O_RDWR);
}

// Overwrites the file itself, as an editor does where a rename would change
// what the file is; its old bytes are kept aside first.
void openInPlace(Destination& destination, const std::string& hostPath) {
  HANDLE handle = createFile(hostPath, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    failDestination(destination, reasonOf(GetLastError()));
    return;
  }
  int fd = descriptorOf(handle, _O_RDWR);
  overwriteInPlace(destination, fd, fd < 0 ? -1 : anonymousFile(), hostPath);
}

}  // namespace

// A file on disk that can be read is there; a device (NUL, CON, COM1, ...) is no file.
void lookAtHostFile(DestinationFile& file) {
  HANDLE handle = CreateFileW(widen(file.hostPath).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    file.exists = true;
    file.regular = true;
    file.device = info.dwVolumeSerialNumber;
    file.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  }
  CloseHandle(handle);
}

void openFileDestination(Program& program, Destination& destination, const std::string& name,
                         const DestinationFile& file, char fileMode) {
  // CON, NUL, LPT1, COM2.TXT ... name the devices, in any directory.
  std::string device = dos::reservedDevice(lastComponent(name));
  if (!device.empty()) {
    openDeviceDestination(program, destination, device);
    return;
  }
  const std::string& host = file.openPath;
  if (host.empty()) {
    failDestination(destination, "No such drive or directory");
    return;
  }
  DWORD attributes = GetFileAttributesW(widen(host).c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  std::optional<FileIdentity> self = identityOf(program.files.programHostPath());
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    failDestination(destination, std::strerror(EISDIR));
  } else if (exists && self && identityOf(host) == self) {
    failDestination(destination, "it is this program's own file");
  } else if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    failDestination(destination, std::strerror(EACCES));
  } else if (fileMode == 'A') {
    openForAppend(destination, host, exists);
  } else if (exists && hasOtherNames(host)) {
    openInPlace(destination, host);
  } else {
    openReplacement(destination, host);
  }
}

namespace {

// The new file takes the old one's place; the old file stays whole until then.
bool putInPlace(const std::string& temp, const std::string& final, DWORD& error) {
  std::wstring from = widen(temp), to = widen(final);
  if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES &&
      ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  error = GetLastError();
  return false;
}

}  // namespace

bool commitReplacement(Destination& destination) {
  DWORD error = 0;
  bool ok = FlushFileBuffers(handleOf(destination.fd)) != 0;
  if (!ok) error = GetLastError();
  ok = _close(destination.fd) == 0 && ok;
  destination.fd = -1;
  if (ok && !putInPlace(destination.tempPath, destination.finalPath, error)) ok = false;
  if (!ok) {
    DeleteFileW(widen(destination.tempPath).c_str());
    destination.tempPath.clear();
    failDestination(destination, (error != 0 ? reasonOf(error) : std::string(std::strerror(EIO))) + kFileUnchanged);
    return false;
  }
  destination.tempPath.clear();
  return true;
}

std::int64_t writeSome(Destination& destination, std::string_view bytes) {
  if (void* job = destination.platform.printJob) {
    if (printSpoolerCalls().write(job, bytes)) return static_cast<std::int64_t>(bytes.size());
    failDestination(destination, reasonOf(GetLastError()));
    return -1;
  }
  unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size(), 1 << 20));
  int written = _write(destination.fd, bytes.data(), chunk);
  if (written > 0) return written;
  std::string reason = written < 0 ? std::strerror(errno) : std::strerror(EIO);
  failDestination(destination, reason + undoDestination(destination));
  return -1;
}

bool printJobOpen(const Destination& destination) { return destination.platform.printJob != nullptr; }

bool takesPrinterControl(const Destination&) { return true; }

bool finishPrintJob(Destination& destination) {
  void* job = std::exchange(destination.platform.printJob, nullptr);
  if (printSpoolerCalls().finish(job)) return true;
  failDestination(destination, "the print spooler refused the job");
  return false;
}

void cancelPrintJob(Destination& destination) {
  if (void* job = std::exchange(destination.platform.printJob, nullptr)) printSpoolerCalls().cancel(job);
}

std::string syncToDisk(int fd) { return FlushFileBuffers(handleOf(fd)) != 0 ? "" : reasonOf(GetLastError()); }

void closeDescriptor(int& fd) {
  if (fd >= 0) _close(fd);
  fd = -1;
}

void removeFile(const std::string& hostPath) { DeleteFileW(widen(hostPath).c_str()); }

bool copyAll(int from, int to) {
  if (_lseeki64(from, 0, SEEK_SET) != 0 || _lseeki64(to, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(1 << 16);
  while (true) {
    int got = _read(from, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) return false;
    if (got == 0) return true;
    for (int done = 0; done < got;) {
      int put = _write(to, buffer.data() + done, static_cast<unsigned>(got - done));
      if (put <= 0) return false;
      done += put;
    }
  }
}

std::int64_t openFileSize(int fd) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handleOf(fd), &size) ? size.QuadPart : -1;
}

// An appended file back at its old size, or gone when this copy created it
// (closed first: an open file cannot be removed; emptied first, in case
// another program holds it open and it stays).
bool cutBackAppend(Destination& destination) {
  bool cut = _chsize_s(destination.fd, destination.oldSize) == 0;
  if (!destination.created) return cut;
  _close(destination.fd);
  destination.fd = -1;
  return DeleteFileW(widen(destination.finalPath).c_str()) != 0 || cut;
}

bool emptyFile(int fd) { return _chsize_s(fd, 0) == 0 && _lseeki64(fd, 0, SEEK_SET) == 0; }

}  // namespace vuex
