// The PC's 16 colours on a terminal: which colour numbers stand for them.
// Pure, so that every terminal layer chooses them the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuex {

enum class Palette {
  Ansi8,    // the terminal's own 8 colours, bright foregrounds as bold
  Ansi16,   // the terminal's own 16 colours
  Cube256,  // the nearest of the 256-colour palette to each VGA colour
  Direct,   // the VGA colours themselves, as 24-bit values
};

// colors: how many colours the terminal has; direct: it takes 24-bit colour
// values as colour numbers; setting: VUEX_PALETTE ("terminal" keeps the
// terminal's own 16 colours).
Palette choosePalette(int colors, bool direct, std::string_view setting);

// The VGA palette's colour for a PC colour (0-15), as 0xRRGGBB.
uint32_t vgaColor(int pcColor);

// The colour number a terminal in that palette shows for a PC colour (0-15);
// with 8 colours that of its dark half, the bright half being bold.
int terminalColor(int pcColor, Palette palette);

// What a terminal is told to show for one PC pair.
struct TerminalPair {
  int foreground = 0;  // colour numbers, as setaf and setab take them
  int background = 0;
  bool bold = false;   // with 8 colours: the foreground's bright half
};

// The terminal colours for a PC foreground (0-15) on a PC background (0-7).
// In the terminal's own colours a foreground that would land on the
// background's colour (PC 15 on 7 as bold grey on grey, or as the terminal's
// bright white on its grey) is replaced by black on the light backgrounds and
// bright white on the dark ones. A foreground equal to the background stays,
// as on the PC. 256 and direct colour show the VGA values exactly.
TerminalPair terminalPair(int pcForeground, int pcBackground, Palette palette);

}  // namespace vuex
