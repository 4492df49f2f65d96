// The files and devices of copy and print destinations on POSIX hosts. A
// replaced file is written beside the old one and renamed over it only when
// every byte is on disk; an appended file is cut back to its old size when the
// copy fails; links are followed only where no one else can have put them;
// devices are opened raw, and the printer ports are fed to the print spooler
// (output/print_spooler_posix.cpp) when there is one. The writes and the wait
// for a slow reader are in output/slow_writes.cpp.
#include "output/destination.h"
#include "output/destination_platform.h"
#include "output/destination_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/program.h"
#include "compat/host_calls.h"
#include "document/text_utilities.h"
#include "output/replacement_file.h"

namespace vuex {

namespace {

constexpr const char* kChangedMeanwhile = "the file changed meanwhile, nothing written";

// An opened destination that is a terminal is refused: the document's bytes
// would reach the user's screen as control sequences.
bool refuseTerminal(Destination& destination, int fd) {
  if (!isatty(fd)) return false;
  close(fd);
  failDestination(destination, "it is a terminal");
  return true;
}

// A device file, opened for raw output: a serial line gets no translation.
// The error of an open that failed (ENOENT: no such device), else 0.
int openDeviceFile(Destination& destination, const std::string& hostPath, bool serialLine) {
  if (hostPath.empty()) return ENOENT;
  int fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  // Only the serial ports are terminal lines on purpose.
  if (!serialLine && refuseTerminal(destination, fd)) return 0;
  struct termios modes {};
  if (isatty(fd) && tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
  destination.fd = fd;
  return 0;
}

// A printer port without a spooler: what was looked for and not found.
std::string noPrinterReason(const std::string& hostPath, int error) {
  const std::string head = "no print spooler (lp)";
  if (hostPath.empty()) return head + " and no printer device";
  if (error == ENOENT) return head + " and no " + hostPath;
  return head + ", and " + hostPath + ": " + reasonOf(error);
}

}  // namespace

void openDeviceDestination(Program& program, Destination& destination, const std::string& name) {
  std::string spooler = program.files.printSpooler();
  std::string upperName = upperCase(name);
  bool printerPort = isPrinterPort(upperName);
  if (printerPort && !spooler.empty()) {
    destination.program = &program;
    startSpooler(destination, spooler);
    return;
  }
  bool serialLine = upperName.size() == 5 && upperName.compare(0, 3, "COM") == 0;
  std::string hostPath = program.files.deviceHostPath(name);
  int error = openDeviceFile(destination, hostPath, serialLine);
  if (error == 0) return;
  if (printerPort)
    failDestination(destination, noPrinterReason(hostPath, error));
  else
    failDestination(destination, error == ENOENT ? "No such device" : reasonOf(error));
}

namespace {

bool ownedByUserOrRoot(uid_t owner) { return owner == geteuid() || owner == 0; }

// A symbolic link at the destination name is followed only where no one else can
// have put it there or change it: the user's (or root's) own link, in a
// folder of the user (or root) that others may not write, or that is sticky
// (others may add names there, but not replace this one). Else the reason
// it is refused.
std::string linkRefusal(const struct stat& link, const std::string& hostPath) {
  if (!ownedByUserOrRoot(link.st_uid)) return "it is a link owned by another user";
  struct stat folder {};
  if (stat(directoryOf(hostPath).c_str(), &folder) != 0) return reasonOf(errno);
  bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (folder.st_mode & S_ISVTX) == 0;
  if (!ownedByUserOrRoot(folder.st_uid) || othersWrite) return "it is a link in a folder others can write";
  return "";
}

void recordFile(DestinationFile& file, const struct stat& info) {
  file.exists = true;
  file.regular = S_ISREG(info.st_mode);
  file.directory = S_ISDIR(info.st_mode);
  file.device = info.st_dev;
  file.inode = info.st_ino;
}

// A link at the name: refused, or followed to the file it leads to.
void followLink(DestinationFile& file, const struct stat& link) {
  file.exists = true;
  file.refusal = linkRefusal(link, file.hostPath);
  char resolved[PATH_MAX];
  struct stat info {};
  if (realpath(file.hostPath.c_str(), resolved) == nullptr || stat(resolved, &info) != 0) {
    std::vector<char> text(PATH_MAX);
    ssize_t length = readlink(file.hostPath.c_str(), text.data(), text.size() - 1);
    file.linkTarget = length > 0 ? std::string(text.data(), static_cast<size_t>(length)) : std::string();
    if (file.refusal.empty()) file.refusal = "it is a link to a missing file";
    return;
  }
  file.linkTarget = resolved;
  if (!file.refusal.empty()) return;
  file.openPath = resolved;
  recordFile(file, info);
}

bool sameFile(const DestinationFile& file, const std::string& otherPath) {
  struct stat other {};
  return !otherPath.empty() && stat(otherPath.c_str(), &other) == 0 && file.device == other.st_dev &&
         file.inode == other.st_ino;
}

bool isFile(const struct stat& info, std::uint64_t device, std::uint64_t inode) {
  return info.st_dev == device && info.st_ino == inode;
}

// Opens the file that the name was found to be, never through a link at its
// last component, and only when it is still that file; -1, with failure
// set, otherwise. Without blocking: a pipe without a reader answers at once,
// and a slow reader is waited for in slices (writeDestination).
int openFoundFile(Destination& destination, const DestinationFile& file, int access, struct stat& info) {
  int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = open(file.openPath.c_str(), access | flags);
  if (fd < 0 && errno == EACCES && access == O_RDWR) fd = open(file.openPath.c_str(), O_WRONLY | flags);
  if (fd < 0) {
    int error = errno;
    failDestination(destination, error == ENXIO                      ? "no program reads from it"
                 : error == ELOOP || error == ENOENT ? kChangedMeanwhile
                                                     : reasonOf(error));
    return -1;
  }
  if (fstat(fd, &info) != 0 || !isFile(info, file.device, file.inode)) {
    close(fd);
    failDestination(destination, kChangedMeanwhile);
    return -1;
  }
  if (refuseTerminal(destination, fd)) return -1;
  if (S_ISREG(info.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void appendTo(Destination& destination, int fd, const struct stat& info, bool created, const std::string& path) {
  destination.fd = fd;
  destination.appending = S_ISREG(info.st_mode);
  destination.oldSize = destination.appending ? info.st_size : 0;
  destination.reachedSize = destination.oldSize;
  destination.created = created;
  destination.finalPath = path;
}

// A new file for appending: made here, never found there meanwhile.
void createForAppend(Destination& destination, const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    if (fd >= 0) close(fd);
    failDestination(destination, errno == EEXIST ? kChangedMeanwhile : reasonOf(errno));
    return;
  }
  appendTo(destination, fd, info, true, path);
}

// A file that holds nothing of the caller's yet, for the old bytes of a file
// overwritten in place; it goes away with its descriptor.
int anonymousFile() {
  const char* directory = std::getenv("TMPDIR");
  return host::anonymousFile(directory != nullptr && directory[0] == '/' ? directory : "/tmp");
}

// A new or replaced file is written under a temporary name in the same
// directory, with the permissions the final file should have. False when no
// such file can stand in for the old one: the directory is not writable, or
// the new file would get another owner or group.
bool openReplacement(Destination& destination, const std::string& finalPath, const struct stat* old) {
  std::string temp;
  int fd = createBeside(finalPath, ".vuex-", temp);
  if (fd < 0) {
    if (old != nullptr && (errno == EACCES || errno == EPERM)) return false;
    failDestination(destination, reasonOf(errno));
    return true;
  }
  if (old != nullptr) {
    int refused = fchown(fd, old->st_uid, old->st_gid);  // the check below tells what came of it
    (void)refused;
    struct stat made {};
    bool sameOwner = fstat(fd, &made) == 0 && made.st_uid == old->st_uid && made.st_gid == old->st_gid;
    if (!sameOwner) {
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    fchmod(fd, old->st_mode & 07777);
    destination.platform.device = old->st_dev;
    destination.platform.inode = old->st_ino;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    destination.platform.newFile = true;
  }
  destination.fd = fd;
  destination.tempPath = temp;
  destination.finalPath = finalPath;
  return true;
}

// An existing regular file, open: replaced by a new file, or, where a
// rename would split a hard link or cannot keep its owner, overwritten in place.
void replaceFile(Destination& destination, int fd, const struct stat& info, const std::string& path) {
  if (info.st_nlink > 1 || !openReplacement(destination, path, &info)) {
    overwriteInPlace(destination, fd, anonymousFile(), path);
    return;
  }
  close(fd);
}

}  // namespace

void lookAtHostFile(DestinationFile& file) {
  struct stat info {};
  if (lstat(file.hostPath.c_str(), &info) != 0) return;  // none there: a new file
  if (S_ISLNK(info.st_mode))
    followLink(file, info);
  else
    recordFile(file, info);
}

void openFileDestination(Program& program, Destination& destination, const std::string&,
                         const DestinationFile& file, char fileMode) {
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
  if (!file.exists) {
    if (fileMode == 'A')
      createForAppend(destination, file.openPath);
    else
      openReplacement(destination, file.openPath, nullptr);
    return;
  }
  int access = fileMode == 'A' ? O_WRONLY | O_APPEND : file.regular ? O_RDWR : O_WRONLY;
  struct stat info {};
  int fd = openFoundFile(destination, file, access, info);
  if (fd < 0) return;
  if (fileMode == 'A')
    appendTo(destination, fd, info, false, file.openPath);
  else if (S_ISREG(info.st_mode))
    replaceFile(destination, fd, info, file.openPath);
  else
    destination.fd = fd;  // a pipe or device is written into as it is
}

namespace {

int commitNewFile(Destination& destination) {
  int error = fsync(destination.fd) == 0 ? 0 : errno;
  if (close(destination.fd) != 0 && error == 0) error = errno;
  if (error == 0) error = host::renameNoReplace(destination.tempPath, destination.finalPath);
  if (error != 0) return error;
  int directory = open(directoryOf(destination.finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return 0;
}

// The name still holds the file the replacement was made for.
bool stillThere(const Destination& destination) {
  struct stat info {};
  return lstat(destination.finalPath.c_str(), &info) == 0 &&
         isFile(info, destination.platform.device, destination.platform.inode);
}

}  // namespace

bool commitReplacement(Destination& destination) {
  int error = 0;
  if (destination.platform.newFile) {
    error = commitNewFile(destination);
  } else if (stillThere(destination)) {
    error = renameIntoPlace(destination.fd, destination.tempPath, destination.finalPath);
  } else {
    close(destination.fd);
    error = -1;
  }
  destination.fd = -1;
  if (error != 0) {
    unlink(destination.tempPath.c_str());
    destination.tempPath.clear();
    bool changed = error == EEXIST || error == -1;
    failDestination(destination, changed ? std::string(kChangedMeanwhile) : reasonOf(error) + kFileUnchanged);
    return false;
  }
  destination.tempPath.clear();
  return true;
}

}  // namespace vuex
