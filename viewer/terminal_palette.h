// The PC's 16 colours on a terminal: which colour numbers stand for them.
// Pure, so that every terminal layer chooses them the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace vuex {

enum class Palette {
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

// The colour number a terminal in that palette shows for a PC colour (0-15).
int terminalColor(int pcColor, Palette palette);

}  // namespace vuex
