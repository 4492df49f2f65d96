// Copy and print targets on the host. A replaced file is written beside the
// old one and renamed over it only when every byte is on disk; an appended
// file is cut back to its old size when the copy fails; devices are opened
// raw, and the printer ports are fed to the print spooler when there is one.
#include "output/destination.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/program.h"

extern char** environ;

namespace vuex {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

void fail(Destination& target, const std::string& reason) {
  target.failure = destinationFailure(target.name, reason);
}

// Whether a failed output leaves the target as it was before.
bool undoable(const Destination& target) { return target.appending || !target.tempPath.empty(); }

bool isPrinterPort(const std::string& upperName) {
  return upperName == "LPT1:" || upperName == "LPT2:" || upperName == "LPT3:" || upperName == "PRN:";
}

// Broken pipes and the file size limit become write errors instead of signals.
class QuietWriteSignals {
 public:
  QuietWriteSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
    sigaction(SIGXFSZ, &ignore, &oldFileSize_);
  }
  ~QuietWriteSignals() {
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    sigaction(SIGXFSZ, &oldFileSize_, nullptr);
  }

 private:
  struct sigaction oldPipe_ {};
  struct sigaction oldFileSize_ {};
};

void startSpooler(Destination& target, const std::string& spooler) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    fail(target, reasonOf(errno));
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char arg0[] = "lp", arg1[] = "-o", arg2[] = "raw";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, spooler.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (error != 0) {
    close(fds[1]);
    fail(target, "the print spooler cannot be started");
    return;
  }
  target.spooler = pid;
  target.fd = fds[1];
}

// A device file, opened for raw output: a serial line gets no translation.
void openDeviceFile(Destination& target, const std::string& hostPath) {
  if (hostPath.empty()) {
    fail(target, "No such device");
    return;
  }
  int fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(target, errno == ENOENT ? "No such device" : reasonOf(errno));
    return;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct termios modes {};
  if (isatty(fd) && tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
  target.fd = fd;
}

void openDevice(Program& program, Destination& target, const std::string& name) {
  std::string spooler = program.files.printSpooler();
  if (isPrinterPort(upperCase(name)) && !spooler.empty())
    startSpooler(target, spooler);
  else
    openDeviceFile(target, program.files.deviceHostPath(name));
}

bool sameFile(const struct stat& a, const std::string& otherPath) {
  struct stat b {};
  return !otherPath.empty() && stat(otherPath.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void openForAppend(Destination& target, const std::string& hostPath, bool existed) {
  int fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    fail(target, reasonOf(errno));
    return;
  }
  struct stat info {};
  target.fd = fd;
  target.appending = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  target.oldSize = target.appending ? info.st_size : 0;
  target.created = !existed;
  target.finalPath = hostPath;
}

// A new or replaced file is written under a temporary name in the same
// directory, with the permissions the final file should have.
void openReplacement(Destination& target, const std::string& finalPath, const struct stat* old) {
  std::string temp = directoryOf(finalPath) + "/.vuex-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    fail(target, reasonOf(errno));
    return;
  }
  if (old != nullptr) {
    fchmod(fd, old->st_mode & 07777);
    if (fchown(fd, old->st_uid, old->st_gid) != 0) {
    }
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  target.fd = fd;
  target.tempPath = temp;
  target.finalPath = finalPath;
}

void openForReplace(Destination& target, const std::string& hostPath, const struct stat* old) {
  if (old == nullptr) {
    openReplacement(target, hostPath, nullptr);
    return;
  }
  if (!S_ISREG(old->st_mode)) {  // a device or pipe reached through the file system
    int fd = open(hostPath.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fail(target, reasonOf(errno));
    target.fd = fd;
    return;
  }
  char resolved[PATH_MAX];
  if (access(hostPath.c_str(), W_OK) != 0 || realpath(hostPath.c_str(), resolved) == nullptr) {
    fail(target, reasonOf(errno));
    return;
  }
  openReplacement(target, resolved, old);
}

void openFile(Program& program, Destination& target, const std::string& name, char fileMode) {
  if (name.find_first_of("*?") != std::string::npos) {
    fail(target, "not a single file name");
    return;
  }
  std::string host = program.files.hostPath(name);
  if (host.empty()) {
    fail(target, "No such drive or directory");
    return;
  }
  struct stat info {};
  bool exists = stat(host.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) {
    fail(target, reasonOf(EISDIR));
  } else if (exists && sameFile(info, program.files.programHostPath())) {
    fail(target, "it is this program's own file");
  } else if (fileMode == 'A') {
    openForAppend(target, host, exists);
  } else {
    openForReplace(target, host, exists ? &info : nullptr);
  }
}

bool finishSpooler(Destination& target) {
  close(target.fd);
  target.fd = -1;
  int status = 0;
  pid_t done;
  do done = waitpid(target.spooler, &status, 0);
  while (done < 0 && errno == EINTR);
  target.spooler = -1;
  return done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

bool commitReplacement(Destination& target) {
  bool ok = fsync(target.fd) == 0;
  int error = errno;
  ok = close(target.fd) == 0 && ok;
  if (ok) error = 0;
  target.fd = -1;
  if (ok && rename(target.tempPath.c_str(), target.finalPath.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(target.tempPath.c_str());
    fail(target, reasonOf(error != 0 ? error : EIO) + ", file unchanged");
    return false;
  }
  target.tempPath.clear();
  int dir = open(directoryOf(target.finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace

Destination::Destination(Destination&& other) noexcept
    : name(std::move(other.name)),
      failure(std::move(other.failure)),
      fd(other.fd),
      spooler(other.spooler),
      finalPath(std::move(other.finalPath)),
      tempPath(std::move(other.tempPath)),
      appending(other.appending),
      oldSize(other.oldSize),
      created(other.created) {
  other.fd = -1;
  other.spooler = -1;
  other.tempPath.clear();
  other.appending = false;
  other.created = false;
}

Destination::~Destination() { abandonDestination(*this); }

std::string destinationFailure(const std::string& name, const std::string& reason) {
  if (name.empty()) return "No printer port is set";
  std::string tail = " - " + reason;
  std::string shown = name;
  const size_t room = 80 - std::min<size_t>(tail.size(), 50) - 13;  // "Cannot write " is 13
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return "Cannot write " + shown + tail;
}

Destination openDestination(Program& program, const std::string& name, char fileMode) {
  Destination target;
  target.name = name;
  if (name.empty())
    fail(target, "");
  else if (name.back() == ':')
    openDevice(program, target, name);
  else
    openFile(program, target, name, fileMode);
  return target;
}

bool writeDestination(Destination& destination, std::string_view bytes) {
  if (!destination.failure.empty() || destination.fd < 0) return false;
  QuietWriteSignals quiet;
  while (!bytes.empty()) {
    ssize_t written = write(destination.fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::string reason = reasonOf(written < 0 ? errno : EIO);
      fail(destination, undoable(destination) ? reason + ", file unchanged" : reason);
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool closeDestination(Destination& destination) {
  if (!destination.failure.empty() || destination.fd < 0) {
    abandonDestination(destination);
    return false;
  }
  if (destination.spooler > 0) {
    if (finishSpooler(destination)) return true;
    fail(destination, "the print spooler refused the job");
    return false;
  }
  if (!destination.tempPath.empty()) return commitReplacement(destination);
  bool ok = !destination.appending || fsync(destination.fd) == 0;
  if (!ok) {
    fail(destination, reasonOf(errno) + ", file unchanged");
    abandonDestination(destination);
    return false;
  }
  close(destination.fd);
  destination.fd = -1;
  return true;
}

void abandonDestination(Destination& destination) {
  if (destination.spooler > 0) kill(destination.spooler, SIGTERM);
  if (destination.fd >= 0) {
    if (destination.appending && ftruncate(destination.fd, destination.oldSize) != 0) {
    }
    close(destination.fd);
    destination.fd = -1;
    if (destination.created) unlink(destination.finalPath.c_str());
  }
  if (destination.spooler > 0) {
    int status = 0;
    while (waitpid(destination.spooler, &status, 0) < 0 && errno == EINTR) {
    }
    destination.spooler = -1;
  }
  if (!destination.tempPath.empty()) unlink(destination.tempPath.c_str());
  destination.tempPath.clear();
  destination.appending = false;
  destination.created = false;
}

}  // namespace vuex
