// What a text terminal shows for the screen: a redefined glyph as the block
// element nearest to its bitmap, and the notice for a window that is too small.
#pragma once

#include <string>

#include "viewer/screen_buffer.h"

namespace vuex {

// The Unicode block element (blank, quadrants, halves, full block or a
// shade) whose per-quadrant ink best matches an 8x16 glyph bitmap.
char32_t blockElementFor(const GlyphBitmap& bitmap);

// The notice shown when the terminal is smaller than the screen.
std::string sizeNotice(int neededRows, int lines, int cols);
// The rows that notice asks for: below 80x24 a 24- or 25-row screen needs 24
// (the page is laid out anew for 24 rows); otherwise the screen's own rows.
int noticeRows(int screenRows, int lines, int cols);

}  // namespace vuex
