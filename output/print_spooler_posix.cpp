// The print spooler on POSIX hosts, the partner of output/print_spooler_windows.cpp:
// lp is started in a process group of its own and fed the job through a pipe,
// its standard error read back for the message when it refuses the job; the
// end of the job waits for it within the destination's patience, and a job
// that is stopped, or still open at exit, ends its whole process group.
#include "output/destination.h"
#include "output/destination_platform.h"
#include "output/destination_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "compat/host_calls.h"
#include "document/text_utilities.h"
#include "document/transliteration.h"

extern char** environ;

namespace vuex {

namespace {

constexpr size_t kKeptErrorBytes = 512;  // of the spooler's standard error, for its first line
constexpr int kErrorReadsPerSlice = 64;  // a spooler that writes without end cannot hold us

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

}  // namespace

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

// A spooler that stopped reading before the job was whole: it ends, and says why.
void spoolerStoppedReading(Destination& destination) {
  bool tookJob = false;
  if (awaitSpooler(destination, tookJob)) failRefused(destination);
  closeSpoolerErrors(destination);
}

bool printJobOpen(const Destination& destination) { return destination.platform.spooler > 0; }

bool takesPrinterControl(const Destination&) { return true; }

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

}  // namespace vuex
