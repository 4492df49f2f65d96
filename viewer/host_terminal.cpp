// POSIX systems: ncursesw in the terminal.
#include "viewer/host_terminal.h"

#include <csignal>

#include "viewer/ncurses_terminal.h"

namespace vuex {

std::unique_ptr<Terminal> makeHostTerminal() { return std::make_unique<NcursesTerminal>(); }

namespace {
void onWriteSignal(int) {}
}  // namespace

// A handler that does nothing rather than SIG_IGN: a caught signal goes
// back to its default in the programs the viewer starts (a shell, a spooler).
void takeWriteSignalsAsErrors() {
  struct sigaction action {};
  action.sa_handler = onWriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : {SIGPIPE, SIGXFSZ}) sigaction(s, &action, nullptr);
}

}  // namespace vuex
