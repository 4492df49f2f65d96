// PC colours as terminal colour numbers: ANSI order for 8 and 16 colours, the
// VGA palette's values or their nearest 256-colour entries otherwise.
#include "viewer/terminal_palette.h"

#include <array>

namespace vuex {
namespace {

constexpr std::array<uint32_t, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// PC colours 0-7 in ANSI order (the PC has blue where ANSI has red).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The value of entry n (16-255) of the standard 256-colour palette.
constexpr uint32_t paletteEntry(int n) {
  if (n >= 232) {
    uint32_t grey = 8 + 10 * static_cast<uint32_t>(n - 232);
    return grey << 16 | grey << 8 | grey;
  }
  constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  int i = n - 16;
  return kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6];
}

constexpr long distance(uint32_t a, uint32_t b) {
  long d = 0;
  for (int shift : {16, 8, 0}) {
    long x = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
    d += x * x;
  }
  return d;
}

constexpr int nearestEntry(uint32_t rgb) {
  int best = 16;
  long bestDistance = distance(paletteEntry(best), rgb);
  for (int n = 17; n < 256; ++n) {
    long d = distance(paletteEntry(n), rgb);
    if (d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

// The terminal's own colours render the bright half as a lighter shade of the
// dark half (xterm: bright white 255 on grey 229), and with 8 colours as the
// dark colour in bold. So a foreground that is the bright form of the
// background's colour lands on it; with 16 colours bright black is a grey
// apart from black.
bool landsOnBackground(int fg, int bg, Palette palette) {
  if (palette == Palette::Ansi8) return fg == bg + 8;
  return palette == Palette::Ansi16 && bg != 0 && fg == bg + 8;
}

// Green, cyan, brown (the terminal's yellow) and grey are the light
// backgrounds: black reads on them; white reads on the others.
int contrastingForeground(int bg) {
  constexpr int kBlack = 0, kBrightWhite = 15;
  return bg == 2 || bg == 3 || bg == 6 || bg == 7 ? kBlack : kBrightWhite;
}

// The nearest entry to each VGA colour, found by the compiler.
constexpr std::array<int, 16> kCubeEntries = [] {
  std::array<int, 16> found{};
  for (size_t pc = 0; pc < found.size(); ++pc) found[pc] = nearestEntry(kVga[pc]);
  return found;
}();

int cubeEntryOf(int pcColor) { return kCubeEntries[static_cast<size_t>(pcColor)]; }

}  // namespace

Palette choosePalette(int colors, bool direct, std::string_view setting) {
  if (colors < 16) return Palette::Ansi8;
  if (setting == "terminal" || colors < 256) return Palette::Ansi16;
  if (direct && colors >= 0x1000000) return Palette::Direct;
  return Palette::Cube256;
}

uint32_t vgaColor(int pcColor) { return kVga[static_cast<size_t>(pcColor & 15)]; }

int terminalColor(int pcColor, Palette palette) {
  pcColor &= 15;
  switch (palette) {
    case Palette::Ansi8: return kAnsiOfPc[static_cast<size_t>(pcColor & 7)];
    case Palette::Ansi16: break;
    case Palette::Direct: return static_cast<int>(vgaColor(pcColor));
    case Palette::Cube256:
      // Black and bright white are entries 0 and 15 themselves, which are
      // short to send and exact in the standard palette.
      if (pcColor == 0 || pcColor == 15) break;
      return cubeEntryOf(pcColor);
  }
  return kAnsiOfPc[static_cast<size_t>(pcColor & 7)] + (pcColor & 8);
}

TerminalPair terminalPair(int pcForeground, int pcBackground, Palette palette) {
  int fg = pcForeground & 15, bg = pcBackground & 7;
  if (landsOnBackground(fg, bg, palette)) fg = contrastingForeground(bg);
  return {terminalColor(fg, palette), terminalColor(bg, palette), palette == Palette::Ansi8 && (fg & 8) != 0};
}

}  // namespace vuex
