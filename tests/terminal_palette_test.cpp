// Which colour numbers stand for the PC's 16 colours, and when.
#include "viewer/terminal_palette.h"

#include <gtest/gtest.h>

namespace vuex {
namespace {

TEST(TerminalPalette, ChoiceFollowsTheTerminalAndTheSetting) {
  struct Case {
    int colors;
    bool direct;
    const char* setting;
    Palette expected;
  } cases[] = {
      {16, false, "", Palette::Ansi16},
      {88, false, "", Palette::Ansi16},
      {256, false, "", Palette::Cube256},
      {256, true, "", Palette::Cube256},  // a direct flag without 24-bit colour numbers
      {0x1000000, true, "", Palette::Direct},
      {0x1000000, false, "", Palette::Cube256},
      {256, false, "terminal", Palette::Ansi16},
      {0x1000000, true, "terminal", Palette::Ansi16},
      {256, false, "vga", Palette::Cube256},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choosePalette(c.colors, c.direct, c.setting), c.expected) << c.colors << " " << c.setting;
}

TEST(TerminalPalette, ColourNumbersOfEachPalette) {
  struct Case {
    int pc;
    int ansi, cube;
    int direct;
  } cases[] = {
      {0, 0, 0, 0x000000},     {1, 4, 19, 0x0000AA},    {2, 2, 34, 0x00AA00},    {3, 6, 37, 0x00AAAA},
      {4, 1, 124, 0xAA0000},   {5, 5, 127, 0xAA00AA},   {6, 3, 130, 0xAA5500},   {7, 7, 248, 0xAAAAAA},
      {8, 8, 240, 0x555555},   {9, 12, 63, 0x5555FF},   {10, 10, 83, 0x55FF55},  {11, 14, 87, 0x55FFFF},
      {12, 9, 203, 0xFF5555},  {13, 13, 207, 0xFF55FF}, {14, 11, 227, 0xFFFF55}, {15, 15, 15, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalColor(c.pc, Palette::Ansi16), c.ansi) << c.pc;
    EXPECT_EQ(terminalColor(c.pc, Palette::Cube256), c.cube) << c.pc;
    EXPECT_EQ(terminalColor(c.pc, Palette::Direct), c.direct) << c.pc;
  }
  // Blink bits and backgrounds above 15 wrap to the 16 colours.
  EXPECT_EQ(terminalColor(16 + 7, Palette::Cube256), 248);
}

}  // namespace
}  // namespace vuex
