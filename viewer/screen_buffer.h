// The in-memory text screen: 80 columns by 25, 43 or 50 rows of code page 437
// bytes with attribute bytes. It is the truth of what is on screen; terminals
// only present it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace vuex {

constexpr int kScreenColumns = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using GlyphBitmap = std::array<uint8_t, 16>;

struct ScreenBuffer {
  int rows = 25;
  std::vector<Cell> cells = std::vector<Cell>(kScreenColumns * 25);
  // Character codes whose glyph the program redefined (logo glyphs).
  std::map<uint8_t, GlyphBitmap> glyphOverrides;

  // Row and column count from 1; callers keep inside the screen.
  Cell& at(int row, int col) { return cells[(row - 1) * kScreenColumns + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kScreenColumns + (col - 1)]; }
  bool inside(int row, int col) const { return row >= 1 && row <= rows && col >= 1 && col <= kScreenColumns; }
  void resize(int newRows) {
    rows = newRows;
    cells.assign(kScreenColumns * newRows, Cell{});
  }
};

}  // namespace vuex
