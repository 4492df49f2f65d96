// Signal handlers, the self-pipe that wakes the input wait, the crash reset
// and the input drain of the POSIX terminal.
#include "viewer/posix_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace vuex {
namespace {

volatile sig_atomic_t g_signal = 0;     // the terminating signal that arrived, if any
volatile sig_atomic_t g_resized = 0;    // the window changed size
volatile sig_atomic_t g_stopAsked = 0;  // SIGTSTP
volatile sig_atomic_t g_continued = 0;  // SIGCONT
volatile sig_atomic_t g_wakeWrite = -1; // the pipe's write end, for the handlers
int g_wakeRead = -1;

termios g_savedModes;  // the terminal's modes before we took it
bool g_haveSavedModes = false;
char g_crashReset[512];  // what undoes our terminal modes, for a crash
size_t g_crashResetLength = 0;
volatile sig_atomic_t g_crashInput = -1, g_crashOutput = -1;

// Faults, and the signals sent for them (a breakpoint, a system call a
// sandbox refused): the viewer cannot go on, so the handler writes the
// prepared reset and ends the process by the signal's own default action.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void wake() {
  int fd = g_wakeWrite;
  if (fd < 0) return;
  int saved = errno;
  char byte = 0;
  ssize_t ignored = write(fd, &byte, 1);  // a full pipe already holds a wake-up
  (void)ignored;
  errno = saved;
}

void recordSignal(int signalNumber) {
  g_signal = signalNumber;
  wake();
}
void recordResize(int) {
  g_resized = 1;
  wake();
}
void recordStop(int) {
  g_stopAsked = 1;
  wake();
}
void recordContinue(int) {
  g_continued = 1;
  wake();
}

bool defaultAction(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

int millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// A crash still gives the terminal back: async-signal-safe writes only.
void restoreOnCrash(int signalNumber) {
  if (g_crashResetLength > 0) {
    ssize_t ignored = write(g_crashOutput, g_crashReset, g_crashResetLength);
    (void)ignored;
  }
  discardPendingInput(g_crashInput);
  if (g_haveSavedModes) tcsetattr(g_crashInput, TCSANOW, &g_savedModes);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

bool takeNote(volatile sig_atomic_t& note) {
  if (!note) return false;
  note = 0;
  return true;
}

}  // namespace

const std::vector<int>& terminatingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
    list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) list.push_back(s);
#endif
    return list;
  }();
  return signals;
}

sigset_t terminatingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : terminatingSignals()) sigaddset(&set, s);
  return set;
}

void installHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // never SA_RESTART: the blocking read must return
  sigaction(signalNumber, &action, nullptr);
}

bool takeViewerSignals() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wakeRead = ends[0];
    g_wakeWrite = ends[1];
  }
  // Our handlers first: ncurses then leaves these signals to us. A stop
  // request is taken only where stopping is allowed (its action is the default).
  for (int s : terminatingSignals()) installHandler(s, recordSignal, 0);
  installHandler(SIGWINCH, recordResize, 0);
  installHandler(SIGCONT, recordContinue, 0);
  bool stops = defaultAction(SIGTSTP);
  if (stops) installHandler(SIGTSTP, recordStop, 0);
  return stops;
}

void releaseViewerSignals(bool tookStop) {
  for (int s : terminatingSignals()) installHandler(s, SIG_DFL, 0);
  for (int s : {SIGWINCH, SIGCONT}) installHandler(s, SIG_DFL, 0);
  if (tookStop) installHandler(SIGTSTP, SIG_DFL, 0);
  // No handler writes to the pipe any more: its ends can go.
  int writeEnd = g_wakeWrite;
  g_wakeWrite = -1;
  if (writeEnd >= 0) close(writeEnd);
  if (g_wakeRead >= 0) close(g_wakeRead);
  g_wakeRead = -1;
}

int signalWakeFd() { return g_wakeRead; }

void drainSignalWake() {
  char bytes[64];
  while (g_wakeRead >= 0 && read(g_wakeRead, bytes, sizeof bytes) > 0) {
  }
}

int terminatingSignal() { return g_signal; }
bool takeResize() { return takeNote(g_resized); }
bool takeStopRequest() { return takeNote(g_stopAsked); }
bool takeContinued() { return takeNote(g_continued); }

void clearStopAndContinue() {
  g_stopAsked = 0;
  g_continued = 0;
}

void stopNow() {
  installHandler(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  installHandler(SIGTSTP, recordStop, 0);
}

void saveTerminalModes(int terminalFd) { g_haveSavedModes = tcgetattr(terminalFd, &g_savedModes) == 0; }

void restoreTerminalModes(int terminalFd) {
  if (g_haveSavedModes) tcsetattr(terminalFd, TCSADRAIN, &g_savedModes);
}

void armCrashReset(const std::string& reset, int inputFd, int outputFd) {
  g_crashResetLength = std::min(reset.size(), sizeof g_crashReset);
  std::memcpy(g_crashReset, reset.data(), g_crashResetLength);
  g_crashInput = inputFd;
  g_crashOutput = outputFd;
  for (int s : kCrashSignals) installHandler(s, restoreOnCrash, SA_RESETHAND);
}

void disarmCrashReset() {
  for (int s : kCrashSignals) installHandler(s, SIG_DFL, 0);
  g_crashResetLength = 0;
}

// Until no byte has come for kDrainQuietMs, for kDrainLongestMs at most
// (the release of the press that ended the viewer, a report the terminal
// sent before it saw the mouse modes go off, keys typed meanwhile); then
// what the terminal still holds is flushed. Called while the terminal does
// not echo, with the mouse modes off.
void discardPendingInput(int terminalFd) {
  constexpr int kDrainQuietMs = 100;
  constexpr int kDrainLongestMs = 500;
  if (!isatty(terminalFd)) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (millisecondsSince(start) < kDrainLongestMs) {
    pollfd fd{terminalFd, POLLIN, 0};
    int n = poll(&fd, 1, kDrainQuietMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (fd.revents & POLLIN) == 0) break;
    char bytes[256];
    if (read(terminalFd, bytes, sizeof bytes) <= 0) break;
  }
  tcflush(terminalFd, TCIFLUSH);
}

}  // namespace vuex
