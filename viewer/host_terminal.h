// The terminal of the platform the program was built for.
#pragma once

#include <memory>

#include "viewer/terminal.h"

namespace vuex {

std::unique_ptr<Terminal> makeHostTerminal();
// For the whole run: a closed pipe or the file size limit makes a write fail
// (EPIPE, EFBIG) instead of ending the program with a signal.
void takeWriteSignalsAsErrors();

}  // namespace vuex
