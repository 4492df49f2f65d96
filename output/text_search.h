// Case-insensitive text search, forward and backward.
#pragma once

#include <cstdint>
#include <string>

namespace vuex {

struct Program;

inline constexpr int kSearchWindow = 6000;
// Beneath the windows the source is read in pieces of this size.
inline constexpr int64_t kSearchReadSize = 128 * 1024;

// start > 0: forward from that text position; start < 0: backward, first
// window ending at -start. On a hit sets foundLine/Column/Position, topLine
// and leftColumn; on a miss shows the not-found message.
void findText(Program& program, const std::string& text, int32_t start, bool ignoreCase);

// Upper-cases bytes in place, byte for byte as upperCase does; the search
// upper-cases what it reads with it.
void upperCaseInPlace(std::string& bytes);

}  // namespace vuex
