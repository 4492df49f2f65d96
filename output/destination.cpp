// Copy and print destinations on POSIX hosts. A replaced file is written beside the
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

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "app/program.h"
#include "compat/host_calls.h"
#include "document/text_utilities.h"
#include "document/transliteration.h"
#include "output/replacement_file.h"
#include "viewer/page_drawing.h"

extern char** environ;

namespace vuex {

namespace {

std::string reasonOf(int error) { return std::strerror(error); }

constexpr int kWaitSliceMs = 100;
constexpr double kWaitHintSeconds = 1.0;  // a wait this long shows that Esc stops it
constexpr size_t kKeptKeysMax = 32;       // a held key does not pile up a long run of moves
constexpr size_t kKeptErrorBytes = 512;   // of the spooler's standard error, for its first line
constexpr int kErrorReadsPerSlice = 64;   // a spooler that writes without end cannot hold us
constexpr const char* kChangedMeanwhile = "the file changed meanwhile, nothing written";

// An opened destination that is a terminal is refused: the document's bytes
// would reach the user's screen as control sequences.
bool refuseTerminal(Destination& destination, int fd) {
  if (!isatty(fd)) return false;
  close(fd);
  failDestination(destination, "it is a terminal");
  return true;
}

// The print job under way, ended at exit too: a signal that ends the viewer
// while the spooler waits must not let a part of the job reach the printer.
pid_t g_openSpooler = -1;

// Ends a print job: the spooler's whole process group is asked to stop, and
// made to after a second, so that no program it started is left running.
void endSpooler(pid_t spooler) {
  if (spooler == g_openSpooler) g_openSpooler = -1;
  kill(-spooler, SIGTERM);
  bool reaped = false;
  for (int tries = 0; tries < 100; ++tries) {
    if (!reaped) {
      pid_t done = waitpid(spooler, nullptr, WNOHANG);
      reaped = done == spooler || (done < 0 && errno != EINTR);
    }
    if (reaped && !host::processGroupRuns(spooler)) return;
    struct timespec pause {0, 10000000L};
    nanosleep(&pause, nullptr);
  }
  kill(-spooler, SIGKILL);
  while (!reaped && waitpid(spooler, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void endOpenSpoolerAtExit() {
  if (g_openSpooler > 0) endSpooler(g_openSpooler);
}

bool printing(const Destination& destination) {
  return destination.platform.spooler > 0 || destination.name == destination.program->settings.printerPort;
}

// Reads what the spooler wrote to its standard error, without waiting: the
// first bytes are kept for the message, the rest is read and dropped, so that
// a spooler that says much never blocks on a full pipe.
void drainSpoolerErrors(Destination& destination) {
  char buffer[4096];
  for (int reads = 0; destination.platform.spoolerErrors >= 0 && reads < kErrorReadsPerSlice; ++reads) {
    ssize_t got = read(destination.platform.spoolerErrors, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {  // every writer closed it
      close(destination.platform.spoolerErrors);
      destination.platform.spoolerErrors = -1;
      return;
    }
    size_t room = kKeptErrorBytes - std::min(kKeptErrorBytes, destination.platform.spoolerOutput.size());
    destination.platform.spoolerOutput.append(buffer, std::min(room, static_cast<size_t>(got)));
  }
}

void closeSpoolerErrors(Destination& destination) {
  if (destination.platform.spoolerErrors >= 0) close(destination.platform.spoolerErrors);
  destination.platform.spoolerErrors = -1;
}

// The first line of the spooler's standard error that says something, still
// UTF-8: control characters become blanks, a byte that is no UTF-8 "?". The
// failure text takes it to code page 437 as it does all host text.
std::string firstErrorLine(const std::string& output) {
  std::string line;
  for (size_t at = 0; at < output.size();) {
    if (output[at] == '\n') {
      if (line.find_first_not_of(' ') != std::string::npos) break;
      line.clear();
      ++at;
      continue;
    }
    size_t start = at;
    std::optional<char32_t> codePoint = decodeUtf8(output, at);
    if (!codePoint) {
      line += '?';
      at = start + 1;
    } else if (*codePoint < 0x20 || *codePoint == 0x7F) {
      line += ' ';
    } else {
      line.append(output, start, at - start);
    }
  }
  size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// Why the spooler did not take the job: its own first line of standard
// error when it wrote one, cut to what the status row shows.
void failRefused(Destination& destination) {
  drainSpoolerErrors(destination);
  std::string line = firstErrorLine(destination.platform.spoolerOutput);
  failDestination(destination, line.empty() ? "the print spooler refused the job" : line);
  constexpr size_t kRowWidth = 80;
  std::string& failure = destination.failure;
  if (failure.size() > kRowWidth) failure = failure.substr(0, kRowWidth - 3) + "...";
}

// One slice of waiting: for an event on the destination's descriptor (none: just
// the time) or for the spooler's standard error, which is read meanwhile.
void pollSlice(Destination& destination, short events) {
  struct pollfd ready[2];
  nfds_t count = 0;
  if (events != 0) ready[count++] = {destination.fd, events, 0};
  if (destination.platform.spoolerErrors >= 0) ready[count++] = {destination.platform.spoolerErrors, POLLIN, 0};
  if (count > 0) {
    poll(ready, count, kWaitSliceMs);
  } else {
    struct timespec slice {0, kWaitSliceMs * 1000000L};
    nanosleep(&slice, nullptr);
  }
  drainSpoolerErrors(destination);
}

// Keys typed meanwhile: Esc stops the output; the others are kept for after it.
bool escTyped(Destination& destination) {
  ConsoleServices& console = destination.program->console;
  bool stopped = false;
  for (std::string key = console.readKey(); !key.empty(); key = console.readKey()) {
    if (key == "\x1b")
      stopped = true;
    else if (destination.keptKeys.size() < kKeptKeysMax)
      destination.keptKeys.push_back(key);
  }
  return stopped;
}

// What is waited for, in the waiting text.
std::string waitedFor(const Destination& destination) {
  if (destination.platform.spooler > 0) return "the print spooler";
  return printing(destination) ? "the printer" : "its reader";
}

// Once the wait has lasted about a second, the status row says so and that Esc stops it.
void showWaiting(Destination& destination, double now) {
  if (destination.platform.waitStart < 0) destination.platform.waitStart = now;
  if (destination.waitShown || now - destination.platform.waitStart < kWaitHintSeconds) return;
  destination.waitShown = true;
  Program& program = *destination.program;
  program.console.setColors(program.colors.status.foreground, program.colors.status.background);
  program.console.moveCursor(statusRow(program.view), 1);
  program.console.printTemplate(messageTemplateText(),
                                {waitingText(destination.activity, destination.name, waitedFor(destination))}, false);
  program.console.present();
}

// Waits one slice for a slow reader, with keys and signals seen meanwhile: a
// terminating signal ends the program, Esc stops the output, other keys are
// kept. False, with failure set, when Esc stopped it or the reader took
// nothing for the destination's patience.
bool waitSlice(Destination& destination, short events, double& idleSince) {
  using Clock = std::chrono::steady_clock;
  pollSlice(destination, events);
  destination.program->console.waitForInput(0, false);  // a terminating signal ends the program here
  double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
  bool stopped = escTyped(destination);
  if (idleSince < 0) idleSince = now;
  if (stopped) {
    failDestination(destination, printing(destination) ? "the print job was stopped" : "the copy was stopped");
  } else if (now - idleSince > destination.patience) {
    std::string wait = std::to_string(std::lround(destination.patience)) + " s";
    failDestination(destination, destination.platform.spooler > 0
                                     ? "the print spooler did not answer; the job was stopped"
                                 : printing(destination) ? "the printer took nothing for " + wait + "; the job was stopped"
                                                         : "it took nothing for " + wait + "; the copy was stopped");
  } else {
    showWaiting(destination, now);
    return true;
  }
  if (destination.platform.spooler > 0) endSpooler(destination.platform.spooler);  // before the message is shown
  destination.platform.spooler = -1;
  closeSpoolerErrors(destination);
  return false;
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

// The job goes to the spooler's standard input; its standard error comes
// back through a pipe of its own, for the message when it refuses the job.
void startSpooler(Destination& destination, const std::string& spooler) {
  int fds[2];
  int errors[2];
  if (int error = host::closeOnExecPipe(fds)) {
    failDestination(destination, reasonOf(error));
    return;
  }
  if (int error = host::closeOnExecPipe(errors)) {
    failDestination(destination, reasonOf(error));
    close(fds[0]);
    close(fds[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  char arg0[] = "lp", arg1[] = "-o", arg2[] = "raw";
  char* argv[] = {arg0, arg1, arg2, nullptr};
  // Its own process group, so that stopping the job ends every program it started.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  int error = posix_spawn(&pid, spooler.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  close(errors[1]);
  if (error != 0) {
    close(fds[1]);
    close(errors[0]);
    failDestination(destination, "the print spooler cannot be started");
    return;
  }
  destination.platform.spoolerErrors = errors[0];
  fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
  destination.platform.spooler = pid;
  static const bool endsAtExit = std::atexit(endOpenSpoolerAtExit) == 0;
  if (endsAtExit) g_openSpooler = pid;
  destination.fd = fds[1];
  // A spooler that stops reading must not hang us.
  fcntl(destination.fd, F_SETFL, fcntl(destination.fd, F_GETFL) | O_NONBLOCK);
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

// The spooler gets its end of input and a bounded wait to end; false, with
// failure set, when it was stopped first. tookJob tells whether it ended well.
bool awaitSpooler(Destination& destination, bool& tookJob) {
  close(destination.fd);
  destination.fd = -1;
  double idleSince = -1;
  while (true) {
    int status = 0;
    pid_t done = waitpid(destination.platform.spooler, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0) {
      if (destination.platform.spooler == g_openSpooler) g_openSpooler = -1;
      destination.platform.spooler = -1;
      tookJob = done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
      return true;
    }
    if (!waitSlice(destination, 0, idleSince)) return false;
  }
}

// A spooler that stopped reading before the job was whole: it ends, and says why.
void spoolerStoppedReading(Destination& destination) {
  bool tookJob = false;
  if (awaitSpooler(destination, tookJob)) failRefused(destination);
  closeSpoolerErrors(destination);
}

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

std::int64_t writeSome(Destination& destination, std::string_view bytes) {
  QuietWriteSignals quiet;
  ssize_t written = write(destination.fd, bytes.data(), bytes.size());
  if (written > 0) {
    destination.platform.idleSince = -1;
    return written;
  }
  int error = written < 0 ? errno : EIO;
  if (error == EINTR || error == EAGAIN) {
    if (waitSlice(destination, error == EAGAIN ? POLLOUT : 0, destination.platform.idleSince)) return 0;
    destination.failure += undoDestination(destination);
    return -1;
  }
  if (error == EPIPE && destination.platform.spooler > 0) {
    spoolerStoppedReading(destination);
    return -1;
  }
  failDestination(destination, reasonOf(error) + undoDestination(destination));
  return -1;
}

bool printJobOpen(const Destination& destination) { return destination.platform.spooler > 0; }

// False, with failure set, when the spooler refused the job or was stopped.
bool finishPrintJob(Destination& destination) {
  bool tookJob = false;
  bool ended = awaitSpooler(destination, tookJob);
  if (ended && !tookJob) failRefused(destination);
  closeSpoolerErrors(destination);
  return ended && tookJob;
}

void cancelPrintJob(Destination& destination) {
  if (destination.platform.spooler > 0) endSpooler(destination.platform.spooler);
  destination.platform.spooler = -1;
  closeSpoolerErrors(destination);
}

std::string syncToDisk(int fd) { return fsync(fd) == 0 ? "" : reasonOf(errno); }

void closeDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void removeFile(const std::string& hostPath) { unlink(hostPath.c_str()); }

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

std::int64_t openFileSize(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// An appended file back at its old size, or gone when this copy created it.
bool cutBackAppend(Destination& destination) {
  if (destination.created) {
    unlink(destination.finalPath.c_str());
    return true;
  }
  return ftruncate(destination.fd, destination.oldSize) == 0;
}

bool emptyFile(int fd) { return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0; }

}  // namespace vuex
