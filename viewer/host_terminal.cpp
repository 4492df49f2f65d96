// POSIX systems: ncursesw in the terminal.
#include "viewer/host_terminal.h"

#include "viewer/ncurses_terminal.h"

namespace vuex {

std::unique_ptr<Terminal> makeHostTerminal() { return std::make_unique<NcursesTerminal>(); }

}  // namespace vuex
