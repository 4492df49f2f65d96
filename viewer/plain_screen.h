// Plain lines (the banner, the usage screen, messages) as a terminal window
// shows them, for a terminal that draws its own cells: an 80-column screen
// in grey on black that the lines fill from the top and that scrolls up when
// full, a line longer than 80 columns wrapping onto the next row.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "viewer/screen_buffer.h"

namespace vuex {

class PlainScreen {
 public:
  explicit PlainScreen(int rows = 25);

  // Code page 437 text, as a UTF-8 terminal shows it (plainLineText): host
  // text in UTF-8 as its characters, other bytes as their glyphs; "\n" ends
  // a line. A character that code page 437 lacks shows as its
  // transliteration, else "?".
  void write(std::string_view cp437Text);
  // Goes on from a page that stays on show, with the cursor at its cell
  // (from 1), as a terminal goes on after a full-screen program.
  void continueFrom(const ScreenBuffer& page, int row, int col);
  // The redefined glyphs, shown with their bitmaps.
  void setGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphs) { screen_.glyphOverrides = glyphs; }
  const ScreenBuffer& screen() const { return screen_; }

 private:
  void put(uint8_t ch);
  void newLine();

  ScreenBuffer screen_;
  int row_ = 1, col_ = 1;
  bool wrapPending_ = false;  // the last column is written: the next character wraps
};

}  // namespace vuex
