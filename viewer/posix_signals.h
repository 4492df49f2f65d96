// The viewer's signals on POSIX, and the terminal reset that a crash still
// writes. The handlers only note what came and write a byte to a pipe that
// the input wait watches beside the terminal, so that a signal that lands
// just before the wait still ends it at once.
#pragma once

#include <csignal>
#include <string>
#include <vector>

namespace vuex {

// Signals whose default action ends the process and that the viewer can
// leave on in good order; the real-time signals are among them.
const std::vector<int>& terminatingSignals();
sigset_t terminatingSet();
void installHandler(int signalNumber, void (*handler)(int), int flags);

// Takes the terminating signals, SIGWINCH, SIGCONT and, where stopping is
// allowed, SIGTSTP, and opens the wake-up pipe. Returns whether SIGTSTP was taken.
bool takeViewerSignals();
void releaseViewerSignals(bool tookStop);
// The pipe's read end, for poll; -1 when the signals are not taken.
int signalWakeFd();
// Empties the pipe; the notes below say what came.
void drainSignalWake();

int terminatingSignal();  // the terminating signal that came, 0 when none
bool takeResize();        // the window changed size (the note is cleared)
bool takeStopRequest();   // SIGTSTP: hand the terminal back, then stop
bool takeContinued();     // SIGCONT: whoever stopped us may have changed the modes
void clearStopAndContinue();
// Stops the process by SIGTSTP's default action; returns when it goes on.
void stopNow();

// The terminal's modes as found, put back on leaving and by the crash reset.
void saveTerminalModes(int terminalFd);
void restoreTerminalModes(int terminalFd);

// From now on a fault (SIGSEGV, SIGABRT, ...) writes reset to outputFd, drops
// pending input and puts the saved modes back on inputFd before the process
// ends by the signal's default action.
void armCrashReset(const std::string& reset, int inputFd, int outputFd);
void disarmCrashReset();

// Input still on its way when the viewer stops reading is read and dropped,
// so that none of it reaches the shell. Async-signal-safe.
void discardPendingInput(int terminalFd);

}  // namespace vuex
