// Copy and print targets on the host. A replaced file is written beside the
// old one and renamed over it only when every byte is on disk; an appended
// file is cut back to its old size when the copy fails; devices are opened
// raw, and the printer ports are fed to the print spooler when there is one.
#include "output/destination.h"
#include "output/destination_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/program.h"
#include "document/text_utilities.h"
#include "output/replacement_file.h"

extern char** environ;

namespace vuex {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

void fail(Destination& target, const std::string& reason) {
  target.failure = destinationFailure(target.name, reason);
}

// How long a print spooler may take to read or finish a job without a sign of progress.
constexpr double kSpoolerPatience = 30.0;
constexpr int kSpoolerSliceMs = 100;

// An opened destination that is a terminal is refused: the document's bytes
// would reach the user's screen as control sequences.
bool refuseTerminal(Destination& target, int fd) {
  if (!isatty(fd)) return false;
  close(fd);
  fail(target, "it is a terminal");
  return true;
}

// Opens without blocking (a pipe without a reader answers at once), then
// lets writes block as usual.
int openWithoutBlocking(Destination& target, const std::string& hostPath, int flags, mode_t mode = 0) {
  int fd = open(hostPath.c_str(), flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    fail(target, errno == ENXIO ? "no program reads from it" : reasonOf(errno));
    return -1;
  }
  if (refuseTerminal(target, fd)) return -1;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Copies all bytes of one file to another, both from their start.
bool copyAll(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0 || lseek(to, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(1 << 16);
  while (true) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Ends a print job: the spooler is asked to stop, and made to after a second.
void endSpooler(pid_t spooler) {
  kill(spooler, SIGTERM);
  for (int tries = 0; tries < 100; ++tries) {
    pid_t done = waitpid(spooler, nullptr, WNOHANG);
    if (done == spooler || (done < 0 && errno != EINTR)) return;
    struct timespec pause {0, 10000000L};
    nanosleep(&pause, nullptr);
  }
  kill(spooler, SIGKILL);
  while (waitpid(spooler, nullptr, 0) < 0 && errno == EINTR) {
  }
}


// Waits one slice for the spooler, with keys and signals seen meanwhile.
// False, with failure set, when Esc stopped the job or the spooler gave no
// sign of progress in time.
bool spoolerSlice(Destination& target, short events, double& idleSince) {
  using Clock = std::chrono::steady_clock;
  if (events != 0) {
    struct pollfd ready {target.fd, events, 0};
    if (poll(&ready, 1, kSpoolerSliceMs) > 0) {
      idleSince = -1;
      return true;
    }
  } else {
    struct timespec slice {0, kSpoolerSliceMs * 1000000L};
    nanosleep(&slice, nullptr);
  }
  ConsoleServices& console = target.program->console;
  console.waitForInput(0, false);  // a terminating signal ends the program here
  double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  bool stopped = false;
  for (std::string key = console.readKey(); !key.empty(); key = console.readKey())
    if (key == "\x1b") stopped = true;
  if (idleSince < 0) idleSince = now;
  if (stopped) {
    fail(target, "the print job was stopped");
  } else if (now - idleSince > kSpoolerPatience) {
    fail(target, "the print spooler did not answer; the job was stopped");
  } else {
    return true;
  }
  endSpooler(target.spooler);  // before the message is shown
  target.spooler = -1;
  return false;
}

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
  fcntl(target.fd, F_SETFL, fcntl(target.fd, F_GETFL) | O_NONBLOCK);  // a spooler that stops reading must not hang us
}

// A device file, opened for raw output: a serial line gets no translation.
void openDeviceFile(Destination& target, const std::string& hostPath, bool serialLine) {
  if (hostPath.empty()) {
    fail(target, "No such device");
    return;
  }
  int fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(target, errno == ENOENT ? "No such device" : reasonOf(errno));
    return;
  }
  // Only the serial ports are terminal lines on purpose.
  if (!serialLine && refuseTerminal(target, fd)) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct termios modes {};
  if (isatty(fd) && tcgetattr(fd, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(fd, TCSANOW, &modes);
  }
  target.fd = fd;
}

}  // namespace

void openDeviceTarget(Program& program, Destination& target, const std::string& name) {
  std::string spooler = program.files.printSpooler();
  std::string upperName = upperCase(name);
  if (isPrinterPort(upperName) && !spooler.empty()) {
    target.program = &program;
    startSpooler(target, spooler);
  } else {
    bool serialLine = upperName.size() == 5 && upperName.compare(0, 3, "COM") == 0;
    openDeviceFile(target, program.files.deviceHostPath(name), serialLine);
  }
}

namespace {

bool sameFile(const struct stat& a, const std::string& otherPath) {
  struct stat b {};
  return !otherPath.empty() && stat(otherPath.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void openForAppend(Destination& target, const std::string& hostPath, bool existed) {
  int fd = openWithoutBlocking(target, hostPath, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (fd < 0) return;
  struct stat info {};
  target.fd = fd;
  target.appending = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  target.oldSize = target.appending ? info.st_size : 0;
  target.reachedSize = target.oldSize;
  target.created = !existed;
  target.finalPath = hostPath;
}

// A file that holds nothing of the caller's yet, for the old bytes of a file
// overwritten in place; it goes away with its descriptor.
int anonymousFile() {
  const char* directory = std::getenv("TMPDIR");
  std::string base = directory != nullptr && directory[0] == '/' ? directory : "/tmp";
  int fd = open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = base + "/.vuex-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// Overwrites the file itself, as an editor does where a rename would change
// what the file is; its old bytes are kept aside first.
void openInPlace(Destination& target, const std::string& hostPath) {
  int fd = openWithoutBlocking(target, hostPath, O_RDWR);
  if (fd < 0) return;
  int backup = anonymousFile();
  if (backup < 0 || !copyAll(fd, backup) || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
    if (backup >= 0) close(backup);
    close(fd);
    fail(target, std::string("its old bytes cannot be kept aside") + kFileUnchanged);
    return;
  }
  target.fd = fd;
  target.backupFd = backup;
  target.finalPath = hostPath;
}

// A new or replaced file is written under a temporary name in the same
// directory, with the permissions the final file should have. False when no
// such file can stand in for the old one: the directory is not writable, or
// the new file would get another owner or group.
bool openReplacement(Destination& target, const std::string& finalPath, const struct stat* old) {
  std::string temp;
  int fd = createBeside(finalPath, ".vuex-", temp);
  if (fd < 0) {
    if (old != nullptr && (errno == EACCES || errno == EPERM)) return false;
    fail(target, reasonOf(errno));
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
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  target.fd = fd;
  target.tempPath = temp;
  target.finalPath = finalPath;
  return true;
}

void openForReplace(Destination& target, const std::string& hostPath, const struct stat* old) {
  if (old == nullptr) {
    openReplacement(target, hostPath, nullptr);
    return;
  }
  if (!S_ISREG(old->st_mode)) {  // a device or pipe reached through the file system
    target.fd = openWithoutBlocking(target, hostPath, O_WRONLY | O_TRUNC);
    return;
  }
  char resolved[PATH_MAX];
  if (access(hostPath.c_str(), W_OK) != 0 || realpath(hostPath.c_str(), resolved) == nullptr) {
    fail(target, reasonOf(errno));
    return;
  }
  // A rename would split a hard link.
  if (old->st_nlink > 1 || !openReplacement(target, resolved, old)) openInPlace(target, resolved);
}

}  // namespace

void openFileTarget(Program& program, Destination& target, const std::string& name, char fileMode) {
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

namespace {

// The spooler gets its end of input and a bounded wait to take the job;
// false with failure set when it refused it, or was stopped.
bool finishSpooler(Destination& target) {
  close(target.fd);
  target.fd = -1;
  double idleSince = -1;
  while (true) {
    int status = 0;
    pid_t done = waitpid(target.spooler, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0) {
      target.spooler = -1;
      if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return true;
      fail(target, "the print spooler refused the job");
      return false;
    }
    if (!spoolerSlice(target, 0, idleSince)) return false;
  }
}

bool commitReplacement(Destination& target) {
  int error = renameIntoPlace(target.fd, target.tempPath, target.finalPath);
  target.fd = -1;
  if (error != 0) {
    unlink(target.tempPath.c_str());
    fail(target, reasonOf(error) + kFileUnchanged);
    return false;
  }
  target.tempPath.clear();
  return true;
}

}  // namespace

bool writeDestination(Destination& destination, std::string_view bytes) {
  if (!destination.failure.empty() || destination.fd < 0) return false;
  QuietWriteSignals quiet;
  double idleSince = -1;
  while (!bytes.empty()) {
    ssize_t written = write(destination.fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN && destination.spooler > 0) {
      if (!spoolerSlice(destination, POLLOUT, idleSince)) return false;
      continue;
    }
    if (written <= 0) {
      std::string reason = reasonOf(written < 0 ? errno : EIO);
      fail(destination, reason + undoTarget(destination));
      return false;
    }
    idleSince = -1;
    destination.reachedSize += written;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool closeDestination(Destination& destination) {
  if (!destination.failure.empty() || destination.fd < 0) {
    abandonDestination(destination);
    return false;
  }
  if (destination.spooler > 0) return finishSpooler(destination);
  if (!destination.tempPath.empty()) return commitReplacement(destination);
  bool ok = !(destination.appending || destination.backupFd >= 0) || fsync(destination.fd) == 0;
  if (!ok) {
    std::string reason = reasonOf(errno);
    fail(destination, reason + undoTarget(destination));
    abandonDestination(destination);
    return false;
  }
  close(destination.fd);
  destination.fd = -1;
  if (destination.backupFd >= 0) close(destination.backupFd);
  destination.backupFd = -1;
  return true;
}


void abandonDestination(Destination& destination) {
  if (destination.fd >= 0) {
    undoTarget(destination);
    close(destination.fd);
    destination.fd = -1;
  }
  if (destination.backupFd >= 0) close(destination.backupFd);
  destination.backupFd = -1;
  if (destination.spooler > 0) endSpooler(destination.spooler);
  destination.spooler = -1;
  if (!destination.tempPath.empty()) unlink(destination.tempPath.c_str());
  destination.tempPath.clear();
  destination.appending = false;
  destination.created = false;
}

std::int64_t openFileSize(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// An appended file back at its old size, or gone when this copy created it.
bool cutBackAppend(Destination& target) {
  if (target.created) {
    unlink(target.finalPath.c_str());
    return true;
  }
  return ftruncate(target.fd, target.oldSize) == 0;
}

// A file overwritten in place gets its old bytes back.
bool restoreInPlace(Destination& target) {
  bool ok = ftruncate(target.fd, 0) == 0 && copyAll(target.backupFd, target.fd);
  close(target.backupFd);
  target.backupFd = -1;
  return ok;
}

}  // namespace vuex
