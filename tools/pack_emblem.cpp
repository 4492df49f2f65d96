// Logo blocks in the EMBLEM.ADD format: the project's own emblem, blocks made
// from a text drawing, and the check of a block file given to the builder.
#include "tools/pack_emblem.h"

#include <charconv>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "document/program_file.h"
#include "tools/pack_error.h"

namespace vuex::pack {
namespace {

// The logo block's layout is the program file's (document/program_file.h).
constexpr int kMaxGlyphs = kMaxLogoGlyphs;
constexpr int kGlyphRows = 16;
constexpr int kGlyphColumns = 8;
constexpr size_t kBlockHead = kLogoHeadLength;
constexpr size_t kGlyphRecord = kGlyphRecordLength;
static_assert(kGlyphRecord == 1 + kGlyphRows, "a glyph record is its code and its rows");

// A stylised eye across the three cells 221, 222 and 224, framed by blanks.
// Each of its glyphs is a top half of eight like rows over a bottom half of
// eight like rows.
struct EmblemGlyph {
  int code;
  std::string_view top, bottom;
};
constexpr EmblemGlyph kEmblemGlyphs[] = {
    {221, "####....", "....####"},
    {222, "....####", "####...."},
    {224, "########", "########"},
};

std::string emblemDrawing() {
  std::string drawing =
      "; The VUEX emblem: a V and a block cursor, drawn in quarter\n"
      "; cells so that terminals show it exactly with block elements.\n";
  for (const EmblemGlyph& glyph : kEmblemGlyphs) {
    drawing += "code " + std::to_string(glyph.code) + "\n";
    for (int row = 0; row < kGlyphRows; ++row) drawing.append(row < kGlyphRows / 2 ? glyph.top : glyph.bottom) += '\n';
  }
  return drawing + "text 32 221 222 224 32\n";
}

struct Glyph {
  int code = 0;
  std::string bitmap;  // 16 bytes, top row first, bit 7 leftmost
};

[[noreturn]] void drawingError(size_t line, const std::string& what) {
  throw PackError("line " + std::to_string(line) + ": " + what);
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> result;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    size_t end = std::min(line.find_first_of(" \t", at), line.size());
    result.push_back(line.substr(at, end - at));
    at = end;
  }
  return result;
}

// A glyph that the next keyword or the end of the drawing cuts short.
[[noreturn]] void unfinishedGlyph(const Glyph& glyph, size_t glyphStart) {
  drawingError(glyphStart, "the glyph for code " + std::to_string(glyph.code) + " has " +
                               std::to_string(glyph.bitmap.size()) + " rows; " + std::to_string(kGlyphRows) +
                               " expected");
}

int characterCode(std::string_view word, size_t line) {
  int value = -1;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size() || value < 0 || value > 255)
    drawingError(line, std::string("\"").append(word).append("\" is not a character code from 0 to 255"));
  return value;
}

char bitmapRow(std::string_view row, size_t line) {
  if (row.size() != static_cast<size_t>(kGlyphColumns))
    drawingError(line, "a glyph row has " + std::to_string(row.size()) + " characters; " +
                           std::to_string(kGlyphColumns) + " expected");
  unsigned bits = 0;
  for (char c : row) {
    if (c != '#' && c != '.' && c != ' ')
      drawingError(line, std::string("\"") + c + "\" in a glyph row; use \"#\" for a set pixel, \".\" for an unset one");
    bits = (bits << 1) | (c == '#' ? 1u : 0u);
  }
  return static_cast<char>(bits);
}

bool startsWithWord(std::string_view line, std::string_view word) {
  std::vector<std::string_view> parts = words(line);
  return !parts.empty() && parts[0] == word;
}

std::string block(const std::vector<Glyph>& glyphs, const std::string& text) {
  LogoBlock logo{{}, text};
  for (const Glyph& glyph : glyphs) logo.glyphs.push_back({static_cast<uint8_t>(glyph.code), glyph.bitmap});
  return encodeLogoBlock(logo);
}

}  // namespace

std::string defaultEmblemDrawing() { return emblemDrawing(); }

std::string defaultLogoBlock() { return logoBlockFromDrawing(emblemDrawing()); }

std::string logoBlockFromDrawing(std::string_view drawing) {
  std::vector<Glyph> glyphs;
  std::set<int> codes;
  std::optional<std::string> text;
  size_t lineNumber = 0;
  size_t glyphStart = 0;
  std::istringstream in{std::string(drawing)};
  for (std::string raw; std::getline(in, raw);) {
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string_view line = raw;
    if (line.empty() || line.front() == ';') continue;
    bool inGlyph = !glyphs.empty() && glyphs.back().bitmap.size() < static_cast<size_t>(kGlyphRows);
    if (inGlyph && !startsWithWord(line, "code") && !startsWithWord(line, "text")) {
      glyphs.back().bitmap.push_back(bitmapRow(line, lineNumber));
      continue;
    }
    if (inGlyph) unfinishedGlyph(glyphs.back(), glyphStart);
    std::vector<std::string_view> parts = words(line);
    if (parts.empty()) continue;
    if (parts[0] == "code") {
      if (parts.size() != 2) drawingError(lineNumber, "\"code\" takes one character code");
      if (glyphs.size() == static_cast<size_t>(kMaxGlyphs))
        drawingError(lineNumber, "more than " + std::to_string(kMaxGlyphs) + " glyphs");
      int code = characterCode(parts[1], lineNumber);
      if (!codes.insert(code).second) drawingError(lineNumber, "code " + std::to_string(code) + " is drawn twice");
      glyphs.push_back({code, {}});
      glyphStart = lineNumber;
    } else if (parts[0] == "text") {
      if (text) drawingError(lineNumber, "a second \"text\" line");
      if (parts.size() < 2 || parts.size() > 256)
        drawingError(lineNumber, "\"text\" takes 1 to 255 character codes");
      text.emplace();
      for (size_t i = 1; i < parts.size(); ++i) text->push_back(static_cast<char>(characterCode(parts[i], lineNumber)));
    } else {
      drawingError(lineNumber, "expected \"code N\" or \"text N ...\"");
    }
  }
  if (!glyphs.empty() && glyphs.back().bitmap.size() < static_cast<size_t>(kGlyphRows))
    unfinishedGlyph(glyphs.back(), glyphStart);
  if (!text) throw PackError("the drawing has no \"text\" line");
  return block(glyphs, *text);
}

void checkLogoBlock(std::string_view bytes) {
  if (bytes.size() < kBlockHead)
    throw PackError("a logo block has at least " + std::to_string(kBlockHead) + " bytes; this one has " +
                    std::to_string(bytes.size()));
  uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[i]);
  size_t textLength = static_cast<unsigned char>(bytes[4]);
  size_t glyphCount = static_cast<unsigned char>(bytes[5]);
  size_t expected = kBlockHead + kGlyphRecord * glyphCount + textLength;
  if (length != expected || bytes.size() != expected)
    throw PackError("not a logo block: its length field says " + std::to_string(length) + ", its " +
                    std::to_string(glyphCount) + " glyphs and " + std::to_string(textLength) +
                    " text bytes make " + std::to_string(expected) + ", and the file has " +
                    std::to_string(bytes.size()) + " bytes");
  if (glyphCount > static_cast<size_t>(kMaxGlyphs))
    throw PackError("the logo block has " + std::to_string(glyphCount) + " glyphs; at most " +
                    std::to_string(kMaxGlyphs) + " are loaded");
}

}  // namespace vuex::pack
