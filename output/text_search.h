// Case-insensitive text search, forward and backward.
#pragma once

#include <cstdint>
#include <string>

namespace vuex {

struct Program;

inline constexpr int kSearchWindow = 6000;

// start > 0: forward from that text position; start < 0: backward, first
// window ending at -start. On a hit sets foundLine/Column/Position, topLine
// and leftColumn; on a miss shows the not-found message.
void findText(Program& program, const std::string& text, int32_t start, bool ignoreCase);

}  // namespace vuex
