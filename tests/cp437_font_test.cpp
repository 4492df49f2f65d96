// The page's font: box drawing that joins at every cell edge with the same
// strokes, block elements that fill their parts of the cell exactly, shades
// that get darker, and glyphs for every byte that shows one.
#include "viewer/cp437_font.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <set>
#include <string>

namespace vuex {
namespace {

enum Edge { Top, Bottom, Left, Right };

// The pixels along one edge of a glyph, as a 16-bit row of bits (8 across, 16 down).
unsigned edgePixels(const GlyphBitmap& glyph, Edge edge) {
  if (edge == Top) return glyph[0];
  if (edge == Bottom) return glyph[15];
  unsigned column = 0;
  for (int y = 0; y < 16; ++y) column = column << 1 | ((glyph[y] >> (edge == Left ? 7 : 0)) & 1);
  return column;
}

// How many strokes cross the edge: 0, 1 (a single line) or 2 (a double line).
int strokes(unsigned pixels) {
  int runs = 0;
  for (unsigned p = pixels, before = 0; p != 0 || before != 0; before = p & 1, p >>= 1) runs += (p & 1) && !before;
  return runs;
}

// The strokes of each box-drawing byte at its top, bottom, left and right edges.
struct BoxGlyph {
  uint8_t byte;
  const char* name;
  int top, bottom, left, right;
};
constexpr BoxGlyph kBoxGlyphs[] = {
    {0xB3, "│", 1, 1, 0, 0}, {0xB4, "┤", 1, 1, 1, 0}, {0xB5, "╡", 1, 1, 2, 0}, {0xB6, "╢", 2, 2, 1, 0},
    {0xB7, "╖", 0, 2, 1, 0}, {0xB8, "╕", 0, 1, 2, 0}, {0xB9, "╣", 2, 2, 2, 0}, {0xBA, "║", 2, 2, 0, 0},
    {0xBB, "╗", 0, 2, 2, 0}, {0xBC, "╝", 2, 0, 2, 0}, {0xBD, "╜", 2, 0, 1, 0}, {0xBE, "╛", 1, 0, 2, 0},
    {0xBF, "┐", 0, 1, 1, 0}, {0xC0, "└", 1, 0, 0, 1}, {0xC1, "┴", 1, 0, 1, 1}, {0xC2, "┬", 0, 1, 1, 1},
    {0xC3, "├", 1, 1, 0, 1}, {0xC4, "─", 0, 0, 1, 1}, {0xC5, "┼", 1, 1, 1, 1}, {0xC6, "╞", 1, 1, 0, 2},
    {0xC7, "╟", 2, 2, 0, 1}, {0xC8, "╚", 2, 0, 0, 2}, {0xC9, "╔", 0, 2, 0, 2}, {0xCA, "╩", 2, 0, 2, 2},
    {0xCB, "╦", 0, 2, 2, 2}, {0xCC, "╠", 2, 2, 0, 2}, {0xCD, "═", 0, 0, 2, 2}, {0xCE, "╬", 2, 2, 2, 2},
    {0xCF, "╧", 1, 0, 2, 2}, {0xD0, "╨", 2, 0, 1, 1}, {0xD1, "╤", 0, 1, 2, 2}, {0xD2, "╥", 0, 2, 1, 1},
    {0xD3, "╙", 2, 0, 0, 1}, {0xD4, "╘", 1, 0, 0, 2}, {0xD5, "╒", 0, 1, 0, 2}, {0xD6, "╓", 0, 2, 0, 1},
    {0xD7, "╫", 2, 2, 1, 1}, {0xD8, "╪", 1, 1, 2, 2}, {0xD9, "┘", 1, 0, 1, 0}, {0xDA, "┌", 0, 1, 0, 1},
};

TEST(Cp437Font, BoxDrawingReachesTheEdgesItsLinesGoTo) {
  for (const BoxGlyph& box : kBoxGlyphs) {
    const GlyphBitmap& glyph = kCp437Font[box.byte];
    EXPECT_EQ(strokes(edgePixels(glyph, Top)), box.top) << box.name << " at the top";
    EXPECT_EQ(strokes(edgePixels(glyph, Bottom)), box.bottom) << box.name << " at the bottom";
    EXPECT_EQ(strokes(edgePixels(glyph, Left)), box.left) << box.name << " at the left";
    EXPECT_EQ(strokes(edgePixels(glyph, Right)), box.right) << box.name << " at the right";
  }
}

// Two cells side by side or one above the other join without a step: every
// single line crosses an edge at the same pixels, and so does every double line.
TEST(Cp437Font, LinesCrossEveryEdgeAtTheSamePixels) {
  std::set<unsigned> across[3], down[3];  // by stroke count: the pixels on vertical edges, on horizontal ones
  for (const BoxGlyph& box : kBoxGlyphs) {
    const GlyphBitmap& glyph = kCp437Font[box.byte];
    for (Edge edge : {Top, Bottom}) {
      unsigned pixels = edgePixels(glyph, edge);
      if (pixels != 0) down[strokes(pixels)].insert(pixels);
    }
    for (Edge edge : {Left, Right}) {
      unsigned pixels = edgePixels(glyph, edge);
      if (pixels != 0) across[strokes(pixels)].insert(pixels);
    }
  }
  for (int n : {1, 2}) {
    EXPECT_EQ(down[n].size(), 1u) << n << " vertical strokes cross the top and bottom edges in more than one way";
    EXPECT_EQ(across[n].size(), 1u) << n << " horizontal strokes cross the side edges in more than one way";
  }
}

TEST(Cp437Font, BlockElementsFillTheirPartOfTheCell) {
  struct Block {
    uint8_t byte;
    const char* name;
    uint8_t upper, lower;  // each row of the upper and of the lower half
  } blocks[] = {
      {0xDB, "█", 0xFF, 0xFF}, {0xDC, "▄", 0x00, 0xFF}, {0xDD, "▌", 0xF0, 0xF0},
      {0xDE, "▐", 0x0F, 0x0F}, {0xDF, "▀", 0xFF, 0x00},
  };
  for (const Block& block : blocks)
    for (int y = 0; y < 16; ++y)
      EXPECT_EQ(kCp437Font[block.byte][y], y < 8 ? block.upper : block.lower) << block.name << " row " << y;
}

int ink(const GlyphBitmap& glyph) {
  int count = 0;
  for (uint8_t row : glyph) count += std::popcount(row);
  return count;
}

TEST(Cp437Font, ShadesGetDarkerAndCoverTheWholeCell) {
  EXPECT_LT(ink(kCp437Font[0xB0]), ink(kCp437Font[0xB1]));
  EXPECT_LT(ink(kCp437Font[0xB1]), ink(kCp437Font[0xB2]));
  EXPECT_LT(ink(kCp437Font[0xB2]), 128);
  for (uint8_t shade : {0xB0, 0xB1, 0xB2})
    for (int y = 0; y < 16; ++y) EXPECT_NE(kCp437Font[shade][y], 0) << "shade " << int(shade) << " row " << y;
}

TEST(Cp437Font, BlanksAreBlankAndEveryOtherByteHasInk) {
  for (int byte = 0; byte < 256; ++byte) {
    bool blank = byte == 0x00 || byte == 0x20 || byte == 0xFF;
    EXPECT_EQ(ink(kCp437Font[byte]) == 0, blank) << "byte " << byte;
  }
}

}  // namespace
}  // namespace vuex
