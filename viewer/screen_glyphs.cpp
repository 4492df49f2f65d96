// Block elements for redefined glyphs, and the size notice.
#include "viewer/screen_glyphs.h"

#include <array>

namespace vuex {

std::string sizeNotice(int neededRows, int termLines, int termCols) {
  return "VUEX needs 80x" + std::to_string(neededRows) + "; this terminal is " + std::to_string(termCols) +
         "x" + std::to_string(termLines);
}

int noticeRows(int screenRows, int lines, int cols) {
  constexpr int kLeastRows = 24;
  bool belowLeast = lines < kLeastRows || cols < kScreenColumns;
  return screenRows <= 25 && belowLeast ? kLeastRows : screenRows;
}

char32_t blockElementFor(const GlyphBitmap& bitmap) {
  // Ink of each quadrant (upper left, upper right, lower left, lower right), 0 to 1.
  std::array<double, 4> ink{};
  for (int row = 0; row < 16; ++row) {
    int lower = row >= 8 ? 2 : 0;
    ink[lower] += __builtin_popcount(bitmap[row] & 0xF0u);
    ink[lower + 1] += __builtin_popcount(bitmap[row] & 0x0Fu);
  }
  for (double& q : ink) q /= 32.0;
  struct Candidate {
    char32_t glyph;
    std::array<double, 4> ink;
  };
  static constexpr Candidate kCandidates[] = {
      {U' ', {0, 0, 0, 0}},           {0x2588, {1, 1, 1, 1}},
      {0x2580, {1, 1, 0, 0}},         {0x2584, {0, 0, 1, 1}},
      {0x258C, {1, 0, 1, 0}},         {0x2590, {0, 1, 0, 1}},
      {0x2598, {1, 0, 0, 0}},         {0x259D, {0, 1, 0, 0}},
      {0x2596, {0, 0, 1, 0}},         {0x2597, {0, 0, 0, 1}},
      {0x259A, {1, 0, 0, 1}},         {0x259E, {0, 1, 1, 0}},
      {0x259B, {1, 1, 1, 0}},         {0x259C, {1, 1, 0, 1}},
      {0x2599, {1, 0, 1, 1}},         {0x259F, {0, 1, 1, 1}},
      {0x2591, {.25, .25, .25, .25}}, {0x2592, {.5, .5, .5, .5}},
      {0x2593, {.75, .75, .75, .75}},
  };
  char32_t best = U' ';
  double bestError = 1e9;
  for (const Candidate& c : kCandidates) {
    double error = 0;
    for (int q = 0; q < 4; ++q) error += (c.ink[q] - ink[q]) * (c.ink[q] - ink[q]);
    if (error < bestError - 1e-12) {
      bestError = error;
      best = c.glyph;
    }
  }
  return best;
}

}  // namespace vuex
