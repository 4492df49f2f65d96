// The terminal of the platform the program was built for.
#pragma once

#include <memory>

#include "viewer/terminal.h"

namespace vuex {

std::unique_ptr<Terminal> makeHostTerminal();

}  // namespace vuex
