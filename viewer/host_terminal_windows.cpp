// Windows: the console.
#include "viewer/host_terminal.h"

#include "viewer/console_terminal_windows.h"

namespace vuex {

std::unique_ptr<Terminal> makeHostTerminal() { return std::make_unique<ConsoleTerminal>(); }

// Windows has no signals for failed writes: they fail as they are.
void takeWriteSignalsAsErrors() {}

}  // namespace vuex
