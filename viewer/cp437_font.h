// The 8x16 bitmaps of the 256 code page 437 glyphs (from GNU Unifont), for a
// terminal that draws its cells itself: the web page.
#pragma once

#include <array>

#include "viewer/screen_buffer.h"

namespace vuex {

extern const std::array<GlyphBitmap, 256> kCp437Font;

}  // namespace vuex
