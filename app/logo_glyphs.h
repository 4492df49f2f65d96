// The logo glyphs carried in the first appended block.
#pragma once

#include <string>

namespace vuex {

struct Program;

void loadLogo(Program& program, const std::string& hostFileName, int blockNumber);

}  // namespace vuex
