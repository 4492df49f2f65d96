// The rule behind the hint, made from real texts: licences, changelogs, news
// files and translated manual pages, each turned into code page 437 and into
// Windows-1252. A byte from 0x80 to 0x9F is read between its two neighbours
// (a line's edge counts as a blank). Where it stands as punctuation stands
// (a quote at a word's edge, a dash between blanks or digits, an apostrophe
// after a letter, a bullet after blanks) it is a vote for Windows-1252; where
// it stands as a letter stands (inside a word) a vote for code page 437; some
// places fit both (a final a-grave or an ellipsis, German and Swedish quotes
// against an initial a- or o-umlaut) and do not vote. The text reads as
// Windows-1252 when at least two bytes vote for it and at least four times as
// many as vote against it.
#include "tools/encoding_hint.h"

namespace vuex::pack {
namespace {

enum class Reading { windows1252, cp437, either };

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
// A byte from 0xA0 up is a letter in either set (or a sign that stands where
// letters stand), as ASCII letters are.
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xA0; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlnum(unsigned char c) { return isLetter(c) || isDigit(c); }
bool isLineEnd(unsigned char c) { return c == '\r' || c == '\n'; }

// Code page 437's line and block characters; three in a row are box drawing.
bool isBoxByte(unsigned char c) { return c >= 0xB0 && c <= 0xDF; }
// Its two vertical lines, which box drawing also puts alone between blanks.
bool isVerticalLine(unsigned char c) { return c == 0xB3 || c == 0xBA; }
// The bytes that Windows-1252 leaves undefined.
bool isUndefinedIn1252(unsigned char c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

// How a byte from 0x80 to 0x9F reads between its neighbours.
Reading readingOf(unsigned char b, unsigned char before, unsigned char after) {
  switch (b) {
    case 0x83: case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F:
      return Reading::either;  // a letter in both
    case 0x96: case 0x97:  // en and em dash; u-circumflex and u-grave
      if (isLetter(before) && isLetter(after)) return b == 0x96 ? Reading::cp437 : Reading::windows1252;
      if (isLetter(before) && !isAlnum(after)) return Reading::either;  // a final u, or a dash after a word
      return Reading::windows1252;
    case 0x91: case 0x93:  // opening quotes; ae and o-circumflex
      if (!isAlnum(before) && !isBlank(after)) return Reading::windows1252;
      if (b == 0x93 && !isBlank(before) && !isAlnum(after)) return Reading::either;  // a German closing quote
      return Reading::cp437;
    case 0x92: case 0x94:  // closing quotes and the apostrophe; AE and o-umlaut
      if (!isBlank(before) && (!isAlnum(after) || b == 0x92)) return Reading::windows1252;
      if (b == 0x94 && !isAlnum(before) && !isBlank(after)) return Reading::either;  // a Swedish opening quote
      return Reading::cp437;
    case 0x95:  // bullet; o-grave
      return !isAlnum(before) && isBlank(after) ? Reading::windows1252 : Reading::cp437;
    case 0x85:  // ellipsis; a-grave
      if (!isAlnum(after)) return Reading::either;
      return isDigit(before) && isDigit(after) ? Reading::windows1252 : Reading::cp437;
    case 0x84:  // German opening quote; a-umlaut
      return isAlnum(before) ? Reading::cp437 : Reading::either;
    default:
      return Reading::cp437;
  }
}

}  // namespace

std::optional<size_t> windows1252Telltale(std::string_view text) {
  auto byteAt = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  // The neighbour of a byte; a line's edge reads as a blank.
  auto neighbour = [&](size_t at, bool before) -> unsigned char {
    if (before ? at == 0 : at + 1 >= text.size()) return ' ';
    unsigned char c = byteAt(before ? at - 1 : at + 1);
    return isLineEnd(c) ? ' ' : c;
  };
  size_t for1252 = 0, against = 0, boxRun = 0;
  std::optional<size_t> first;
  for (size_t at = 0; at < text.size(); ++at) {
    unsigned char b = byteAt(at);
    boxRun = isBoxByte(b) ? boxRun + 1 : 0;
    if (b < 0x80) continue;
    unsigned char before = neighbour(at, true), after = neighbour(at, false);
    if (boxRun == 3 || (isVerticalLine(b) && isBlank(before) && isBlank(after)) || isUndefinedIn1252(b))
      return std::nullopt;
    if (b > 0x9F) continue;
    Reading reading = readingOf(b, before, after);
    if (reading == Reading::windows1252) {
      ++for1252;
      if (!first) first = at;
    } else if (reading == Reading::cp437) {
      ++against;
    }
  }
  if (for1252 >= 2 && for1252 >= 4 * against) return first;
  return std::nullopt;
}

}  // namespace vuex::pack
