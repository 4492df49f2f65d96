// Glyphs to line-drawing letters: box pieces by the arms they have, then a
// few blocks and symbols the line-drawing set also holds.
#include "viewer/line_drawing.h"

namespace vuex {
namespace {

enum Arm { Up = 1, Down = 2, Left = 4, Right = 8 };

// The arms of each box-drawing glyph from U+2500 to U+256C that code page 437
// has (light, double and mixed); 0 for the ones it has not.
int armsOf(char32_t glyph) {
  struct Piece {
    char32_t glyph;
    int arms;
  };
  static constexpr Piece kPieces[] = {
      {0x2500, Left | Right}, {0x2502, Up | Down}, {0x250C, Down | Right}, {0x2510, Down | Left},
      {0x2514, Up | Right}, {0x2518, Up | Left}, {0x251C, Up | Down | Right}, {0x2524, Up | Down | Left},
      {0x252C, Down | Left | Right}, {0x2534, Up | Left | Right}, {0x253C, Up | Down | Left | Right},
      {0x2550, Left | Right}, {0x2551, Up | Down}, {0x2552, Down | Right}, {0x2553, Down | Right},
      {0x2554, Down | Right}, {0x2555, Down | Left}, {0x2556, Down | Left}, {0x2557, Down | Left},
      {0x2558, Up | Right}, {0x2559, Up | Right}, {0x255A, Up | Right}, {0x255B, Up | Left},
      {0x255C, Up | Left}, {0x255D, Up | Left}, {0x255E, Up | Down | Right}, {0x255F, Up | Down | Right},
      {0x2560, Up | Down | Right}, {0x2561, Up | Down | Left}, {0x2562, Up | Down | Left},
      {0x2563, Up | Down | Left}, {0x2564, Down | Left | Right}, {0x2565, Down | Left | Right},
      {0x2566, Down | Left | Right}, {0x2567, Up | Left | Right}, {0x2568, Up | Left | Right},
      {0x2569, Up | Left | Right}, {0x256A, Up | Down | Left | Right}, {0x256B, Up | Down | Left | Right},
      {0x256C, Up | Down | Left | Right},
  };
  for (const Piece& p : kPieces)
    if (p.glyph == glyph) return p.arms;
  return 0;
}

}  // namespace

std::optional<char> lineDrawingLetter(char32_t glyph) {
  switch (armsOf(glyph)) {
    case Left | Right: return 'q';
    case Up | Down: return 'x';
    case Down | Right: return 'l';
    case Down | Left: return 'k';
    case Up | Right: return 'm';
    case Up | Left: return 'j';
    case Up | Down | Right: return 't';
    case Up | Down | Left: return 'u';
    case Up | Left | Right: return 'v';
    case Down | Left | Right: return 'w';
    case Up | Down | Left | Right: return 'n';
    default: break;
  }
  switch (glyph) {
    case 0x2591: return 'h';  // light shade: board of squares
    case 0x2592:
    case 0x2593: return 'a';  // medium and dark shade: checker board
    case 0x2588:
    case 0x25A0: return '0';  // full block, black square
    case 0x25C6:
    case 0x2666: return '`';  // diamond
    case 0x00B0: return 'f';  // degree
    case 0x00B1: return 'g';  // plus or minus
    case 0x00B7:
    case 0x2219: return '~';  // bullet
    case 0x2190: return ',';  // arrows
    case 0x2192: return '+';
    case 0x2191: return '-';
    case 0x2193: return '.';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x03C0: return '{';
    case 0x00A3: return '}';
    default: return std::nullopt;
  }
}

char lineDrawingStandIn(char letter) {
  switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case '0': case 'h': case 'g': return '#';
    case 'a': return ':';
    case ',': return '<';
    case '+': return '>';
    case '-': return '^';
    case '.': return 'v';
    case 'f': return '\'';
    case '~': return 'o';
    case 'y': return '<';
    case 'z': return '>';
    case '{': return '*';
    case '}': return 'f';
    default: return '+';  // corners, tees, the crossing, the diamond
  }
}

std::string lineDrawingOutput(char letter, std::string_view acsc, std::string_view enter, std::string_view exit) {
  for (size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter && !enter.empty()) return std::string(enter) + acsc[i + 1] + std::string(exit);
  return std::string(1, lineDrawingStandIn(letter));
}

}  // namespace vuex
