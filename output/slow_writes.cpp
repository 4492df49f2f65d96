// Writing to a POSIX destination: writes that do not block, and the bounded
// wait for a slow reader (a pipe, a device, the print spooler) in slices, with
// the keys typed meanwhile (Esc stops the output), the waiting text on the
// status row after a second, and the destination's patience.
#include "output/destination.h"
#include "output/destination_platform.h"
#include "output/destination_posix.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

#include "app/program.h"
#include "viewer/page_drawing.h"

namespace vuex {

namespace {

constexpr int kWaitSliceMs = 100;
constexpr double kWaitHintSeconds = 1.0;  // a wait this long shows that Esc stops it
constexpr size_t kKeptKeysMax = 32;       // a held key does not pile up a long run of moves

bool printing(const Destination& destination) {
  return destination.platform.spooler > 0 || destination.name == destination.program->settings.printerPort;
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

}  // namespace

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
  cancelPrintJob(destination);  // before the message is shown
  return false;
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

}  // namespace vuex
