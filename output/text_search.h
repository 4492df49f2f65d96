// Case-insensitive text search, forward and backward.
#pragma once

#include <cstdint>
#include <string>

#include "document/line_index.h"
#include "viewer/console_services.h"
#include "viewer/view_state.h"

namespace vuex {

inline constexpr int kSearchWindow = 6000;
// Beneath the windows the source is read in pieces of this size.
inline constexpr int64_t kSearchReadSize = 128 * 1024;

// The sign of start gives the direction, as the PC's callers pass it:
// start > 0 searches forward from that text position; start < 0 backward,
// the first window ending at -start. On a hit sets foundLine/Column/Position,
// topLine and leftColumn; on a miss shows the not-found message. Reads the
// document through its line index; writes the view and the status row.
void findText(ConsoleServices& console, ViewState& view, const DocumentState& document, const LineIndex& lineIndex,
              const ColorScheme& colors, const std::string& text, int32_t start, bool ignoreCase);

// Upper-cases bytes in place, byte for byte as upperCase does; the search
// upper-cases what it reads with it.
void upperCaseInPlace(std::string& bytes);

}  // namespace vuex
