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
      {8, false, "", Palette::Ansi8},
      {8, false, "terminal", Palette::Ansi8},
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
    EXPECT_EQ(terminalColor(c.pc, Palette::Ansi8), c.ansi & 7) << c.pc;
    EXPECT_EQ(terminalColor(c.pc, Palette::Cube256), c.cube) << c.pc;
    EXPECT_EQ(terminalColor(c.pc, Palette::Direct), c.direct) << c.pc;
  }
  // Blink bits and backgrounds above 15 wrap to the 16 colours.
  EXPECT_EQ(terminalColor(16 + 7, Palette::Cube256), 248);
}

const char* nameOf(Palette palette) {
  switch (palette) {
    case Palette::Ansi8: return "8 colours";
    case Palette::Ansi16: return "16 colours";
    case Palette::Cube256: return "256 colours";
    case Palette::Direct: return "direct colour";
  }
  return "?";
}

// The pairs a terminal's own colours cannot tell apart, and what shows instead:
// black on the light backgrounds, bright white on the dark ones.
TEST(TerminalPalette, PairsThatWouldLandOnOneColourTakeAContrastingForeground) {
  struct Case {
    Palette palette;
    int fg, bg;
    TerminalPair shown;
  } cases[] = {
      // 8 colours: the bright half is the dark colour in bold.
      {Palette::Ansi8, 8, 0, {7, 0, true}},  // dark grey on black: bold black on black
      {Palette::Ansi8, 9, 1, {7, 4, true}},
      {Palette::Ansi8, 10, 2, {0, 2, false}},
      {Palette::Ansi8, 11, 3, {0, 6, false}},
      {Palette::Ansi8, 12, 4, {7, 1, true}},
      {Palette::Ansi8, 13, 5, {7, 5, true}},
      {Palette::Ansi8, 14, 6, {0, 3, false}},
      {Palette::Ansi8, 15, 7, {0, 7, false}},  // the marked lines: bold grey on grey
      // 16 colours: the bright colour is a lighter shade of the dark one.
      {Palette::Ansi16, 9, 1, {15, 4, false}},
      {Palette::Ansi16, 10, 2, {0, 2, false}},
      {Palette::Ansi16, 11, 3, {0, 6, false}},
      {Palette::Ansi16, 12, 4, {15, 1, false}},
      {Palette::Ansi16, 13, 5, {15, 5, false}},
      {Palette::Ansi16, 14, 6, {0, 3, false}},
      {Palette::Ansi16, 15, 7, {0, 7, false}},  // xterm: bright white 255 on grey 229
  };
  for (const Case& c : cases) {
    TerminalPair shown = terminalPair(c.fg, c.bg, c.palette);
    SCOPED_TRACE(testing::Message() << nameOf(c.palette) << ": " << c.fg << " on " << c.bg);
    EXPECT_EQ(shown.foreground, c.shown.foreground);
    EXPECT_EQ(shown.background, c.shown.background);
    EXPECT_EQ(shown.bold, c.shown.bold);
  }
}

// Every PC pair on every palette: below 256 colours no two different PC
// colours land on one terminal colour and every other pair shows as it is;
// 256 and direct colour show the exact VGA values.
TEST(TerminalPalette, EveryPairOnEveryPalette) {
  for (Palette palette : {Palette::Ansi8, Palette::Ansi16, Palette::Cube256, Palette::Direct})
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        SCOPED_TRACE(testing::Message() << nameOf(palette) << ": " << fg << " on " << bg);
        TerminalPair shown = terminalPair(fg, bg, palette);
        EXPECT_EQ(shown.background, terminalColor(bg, palette));
        bool exact =
            shown.foreground == terminalColor(fg, palette) && shown.bold == (palette == Palette::Ansi8 && fg >= 8);
        if (palette == Palette::Direct) {
          EXPECT_EQ(shown.foreground, static_cast<int>(vgaColor(fg)));
          EXPECT_EQ(shown.background, static_cast<int>(vgaColor(bg)));
        }
        if (palette == Palette::Cube256 || palette == Palette::Direct) {
          EXPECT_TRUE(exact);
          continue;
        }
        // The colour the terminal shows up to its brightness: with 8 colours
        // bold is no other colour, with 16 the bright half is a shade of the
        // dark one, apart from bright black, a grey.
        int hue = palette == Palette::Ansi16 && shown.foreground == 8 ? 8 : shown.foreground & 7;
        if (fg != bg) {
          EXPECT_NE(hue, shown.background) << "lands on its background";
        }
        bool collapses = palette == Palette::Ansi8 ? fg == bg + 8 : bg != 0 && fg == bg + 8;
        EXPECT_EQ(exact, !collapses);
      }
  // A foreground equal to its background stays so, as on the PC; blink bits
  // and higher backgrounds wrap.
  EXPECT_EQ(terminalPair(7, 7, Palette::Ansi8).foreground, 7);
  EXPECT_EQ(terminalPair(16 + 15, 8 + 7, Palette::Ansi8).foreground, 0);
}

}  // namespace
}  // namespace vuex
