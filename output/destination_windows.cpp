// Copy and print targets on Windows. A replaced file is written beside the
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

void fail(Destination& target, const std::string& reason) { target.failure = destinationFailure(target.name, reason); }

bool isPrinterPort(const std::string& upperName) {
  return upperName == "LPT1:" || upperName == "LPT2:" || upperName == "LPT3:" || upperName == "PRN:";
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A C library descriptor over a handle, so that writing is one path for all targets.
int descriptorOf(HANDLE handle, int flags) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

HANDLE createFile(const std::string& hostPath, DWORD access, DWORD disposition, DWORD share = FILE_SHARE_READ,
                  DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(widen(hostPath).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

// Copies all bytes of one file to another, both from their start.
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

// PRN and LPT1 print on the default printer, LPT2 and LPT3 on the printer
// whose port they are.
void startPrintJob(Destination& target, const std::string& upperName) {
  PrintSpoolerCalls& spooler = printSpoolerCalls();
  std::string printer = upperName == "PRN:" || upperName == "LPT1:"
                            ? spooler.defaultPrinter()
                            : spooler.printerOnPort(upperName);
  if (printer.empty()) {
    fail(target, upperName == "PRN:" || upperName == "LPT1:" ? "no default printer in the print spooler"
                                                              : "no printer of the print spooler uses this port");
    return;
  }
  std::string reason;
  void* job = spooler.startJob(printer, "VUEX " + target.name, reason);
  if (job == nullptr) {
    fail(target, reason.empty() ? "the print spooler refused the job" : reason);
    return;
  }
  target.printer = job;
}

void openDeviceFile(Destination& target, const std::string& hostPath) {
  if (hostPath.empty()) {
    fail(target, "No such device");
    return;
  }
  HANDLE handle = CreateFileW(widen(hostPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    fail(target, error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "No such device" : reasonOf(error));
    return;
  }
  if (GetFileType(handle) == FILE_TYPE_DISK) SetFilePointer(handle, 0, nullptr, FILE_END);
  target.fd = descriptorOf(handle, _O_WRONLY);
  if (target.fd < 0) fail(target, std::strerror(errno));
}

}  // namespace

void openDeviceTarget(Program& program, Destination& target, const std::string& name) {
  std::string upperName = upperCase(name);
  if (isPrinterPort(upperName) && !program.files.printSpooler().empty())
    startPrintJob(target, upperName);
  else
    openDeviceFile(target, program.files.deviceHostPath(name));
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
void openForAppend(Destination& target, const std::string& hostPath, bool existed) {
  HANDLE handle = createFile(hostPath, GENERIC_WRITE, OPEN_ALWAYS, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (handle == INVALID_HANDLE_VALUE) {
    fail(target, reasonOf(GetLastError()));
    return;
  }
  LARGE_INTEGER size{};
  target.appending = GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size);
  target.oldSize = target.appending ? size.QuadPart : 0;
  target.reachedSize = target.oldSize;
  LARGE_INTEGER zero{};
  SetFilePointerEx(handle, zero, nullptr, FILE_END);
  target.fd = descriptorOf(handle, _O_WRONLY | _O_APPEND);
  if (target.fd < 0) {
    fail(target, std::strerror(errno));
    return;
  }
  target.created = !existed;
  target.finalPath = hostPath;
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
void openReplacement(Destination& target, const std::string& finalPath) {
  std::string temp;
  HANDLE handle = createUniqueFile(directoryOf(finalPath), GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, temp);
  if (handle == INVALID_HANDLE_VALUE) {
    fail(target, reasonOf(GetLastError()));
    return;
  }
  target.fd = descriptorOf(handle, _O_WRONLY);
  if (target.fd < 0) {
    DeleteFileW(widen(temp).c_str());
    fail(target, std::strerror(errno));
    return;
  }
  target.tempPath = temp;
  target.finalPath = finalPath;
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
void openInPlace(Destination& target, const std::string& hostPath) {
  HANDLE handle = createFile(hostPath, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    fail(target, reasonOf(GetLastError()));
    return;
  }
  int fd = descriptorOf(handle, _O_RDWR);
  int backup = fd < 0 ? -1 : anonymousFile();
  if (backup < 0 || !copyAll(fd, backup) || _chsize_s(fd, 0) != 0 || _lseeki64(fd, 0, SEEK_SET) != 0) {
    if (backup >= 0) _close(backup);
    if (fd >= 0) _close(fd);
    fail(target, std::string("its old bytes cannot be kept aside") + kFileUnchanged);
    return;
  }
  target.fd = fd;
  target.backupFd = backup;
  target.finalPath = hostPath;
}

}  // namespace

TargetFile findTargetFile(Program& program, const std::string& name) {
  TargetFile file;
  HostName host = program.files.resolveName(name);
  file.rivals = host.rivals;
  file.hostPath = host.path;
  file.openPath = host.path;
  if (host.path.empty()) return file;
  // A file on disk that can be read is there; a device (NUL, CON, COM1, ...) is no file.
  HANDLE handle = CreateFileW(widen(host.path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    file.exists = true;
    file.regular = true;
    file.device = info.dwVolumeSerialNumber;
    file.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  }
  CloseHandle(handle);
  return file;
}

void openFileTarget(Program& program, Destination& target, const std::string& name, const TargetFile& file,
                    char fileMode) {
  // CON, NUL, LPT1, COM2.TXT ... name the devices, in any directory.
  std::string device = dos::reservedDevice(lastComponent(name));
  if (!device.empty()) {
    openDeviceTarget(program, target, device);
    return;
  }
  const std::string& host = file.openPath;
  if (host.empty()) {
    fail(target, "No such drive or directory");
    return;
  }
  DWORD attributes = GetFileAttributesW(widen(host).c_str());
  bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  std::optional<FileIdentity> self = identityOf(program.files.programHostPath());
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    fail(target, std::strerror(EISDIR));
  } else if (exists && self && identityOf(host) == self) {
    fail(target, "it is this program's own file");
  } else if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    fail(target, std::strerror(EACCES));
  } else if (fileMode == 'A') {
    openForAppend(target, host, exists);
  } else if (exists && hasOtherNames(host)) {
    openInPlace(target, host);
  } else {
    openReplacement(target, host);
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

bool commitReplacement(Destination& target) {
  DWORD error = 0;
  bool ok = FlushFileBuffers(handleOf(target.fd)) != 0;
  if (!ok) error = GetLastError();
  ok = _close(target.fd) == 0 && ok;
  target.fd = -1;
  if (ok && !putInPlace(target.tempPath, target.finalPath, error)) ok = false;
  if (!ok) {
    DeleteFileW(widen(target.tempPath).c_str());
    target.tempPath.clear();
    fail(target, (error != 0 ? reasonOf(error) : std::string(std::strerror(EIO))) + kFileUnchanged);
    return false;
  }
  target.tempPath.clear();
  return true;
}

}  // namespace

bool writeDestination(Destination& destination, std::string_view bytes) {
  if (!destination.failure.empty()) return false;
  if (destination.printer != nullptr) {
    if (printSpoolerCalls().write(destination.printer, bytes)) return true;
    fail(destination, reasonOf(GetLastError()));
    return false;
  }
  if (destination.fd < 0) return false;
  while (!bytes.empty()) {
    unsigned chunk = static_cast<unsigned>(std::min<size_t>(bytes.size(), 1 << 20));
    int written = _write(destination.fd, bytes.data(), chunk);
    if (written <= 0) {
      std::string reason = written < 0 ? std::strerror(errno) : std::strerror(EIO);
      fail(destination, reason + undoTarget(destination));
      return false;
    }
    destination.reachedSize += written;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool closeDestination(Destination& destination) {
  if (!destination.failure.empty() || (destination.fd < 0 && destination.printer == nullptr)) {
    abandonDestination(destination);
    return false;
  }
  if (destination.printer != nullptr) {
    void* job = destination.printer;
    destination.printer = nullptr;
    if (printSpoolerCalls().finish(job)) return true;
    fail(destination, "the print spooler refused the job");
    return false;
  }
  if (!destination.tempPath.empty()) return commitReplacement(destination);
  bool ok = !(destination.appending || destination.backupFd >= 0) || FlushFileBuffers(handleOf(destination.fd)) != 0;
  if (!ok) {
    std::string reason = reasonOf(GetLastError());
    fail(destination, reason + undoTarget(destination));
    abandonDestination(destination);
    return false;
  }
  _close(destination.fd);
  destination.fd = -1;
  if (destination.backupFd >= 0) _close(destination.backupFd);
  destination.backupFd = -1;
  return true;
}

void abandonDestination(Destination& destination) {
  if (destination.printer != nullptr) {
    printSpoolerCalls().cancel(destination.printer);
    destination.printer = nullptr;
  }
  if (destination.fd >= 0) undoTarget(destination);
  if (destination.fd >= 0) _close(destination.fd);
  destination.fd = -1;
  if (destination.backupFd >= 0) _close(destination.backupFd);
  destination.backupFd = -1;
  if (!destination.tempPath.empty()) DeleteFileW(widen(destination.tempPath).c_str());
  destination.tempPath.clear();
  destination.appending = false;
  destination.created = false;
}

std::int64_t openFileSize(int fd) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(handleOf(fd), &size) ? size.QuadPart : -1;
}

// An appended file back at its old size, or gone when this copy created it
// (closed first: an open file cannot be removed; emptied first, in case
// another program holds it open and it stays).
bool cutBackAppend(Destination& target) {
  bool cut = _chsize_s(target.fd, target.oldSize) == 0;
  if (!target.created) return cut;
  _close(target.fd);
  target.fd = -1;
  return DeleteFileW(widen(target.finalPath).c_str()) != 0 || cut;
}

// A file overwritten in place gets its old bytes back.
bool restoreInPlace(Destination& target) {
  bool ok = _chsize_s(target.fd, 0) == 0 && copyAll(target.backupFd, target.fd);
  _close(target.backupFd);
  target.backupFd = -1;
  return ok;
}

}  // namespace vuex
