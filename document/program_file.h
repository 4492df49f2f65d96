// The program file as the viewer and the builder both see it: the defaults
// block inside the image, and the blocks appended behind the image (the logo
// block, then the document block). Where the image ends is program_image.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/program_image.h"

namespace vuex {

// Numbers of 1 to 8 bytes, little- or big-endian.
uint64_t bigOrLittle(std::string_view bytes, size_t offset, int count, bool little);
// Little-endian numbers of 1 to 8 bytes.
uint64_t readLittle(std::string_view bytes, size_t offset, int count);
int32_t readInt32(std::string_view bytes, size_t offset);
// Signed 32-bit numbers from the start of bytes into out: as many as out
// holds, fewer when bytes end first (the rest of out is left as it was).
void readInt32s(std::string_view bytes, std::span<int32_t> out);
void putLittle(std::string& out, uint64_t value, int count);

// ---- The defaults block: four marked, fixed-width fields, one byte apart.

struct DefaultsField {
  size_t openingLength;  // marker before the value
  size_t width;          // value characters
  size_t closingLength;  // marker after the value
  constexpr size_t length() const { return openingLength + width + closingLength; }
};
inline constexpr DefaultsField kDefaultsFields[4] = {
    {6, 8, 2},    // build name
    {6, 30, 2},   // title
    {6, 14, 2},   // date text
    {4, 25, 4},   // default options
};
// A NUL byte stands between two fields, so that no field's markers run into
// the next field's. Program files built before that hold the fields back to
// back (gap 0); the builder still finds and patches them.
inline constexpr size_t kDefaultsFieldGap = 1;
inline constexpr size_t kDefaultsBlockLength = 16 + 38 + 22 + 33 + 3 * kDefaultsFieldGap;
constexpr size_t defaultsBlockLength(size_t gap) { return 16 + 38 + 22 + 33 + 3 * gap; }

// Offset of field f inside the block, and of its value.
size_t defaultsFieldOffset(int field, size_t gap = kDefaultsFieldGap);
size_t defaultsValueOffset(int field, size_t gap = kDefaultsFieldGap);
// The field's markers, taken from the block compiled into this program: the
// markers are stored there alone, nowhere else in the program file.
std::string defaultsOpening(int field);
std::string defaultsClosing(int field);
// The compiled block's bytes.
std::string compiledDefaultsBytes();
// Where the compiled block stands in this program's memory.
const volatile char* compiledDefaultsLocation();
// The offset of the first block in fileBytes whose markers all stand in place.
std::optional<size_t> findDefaultsBlock(std::string_view fileBytes, size_t gap = kDefaultsFieldGap);

// ---- The logo block: length, text length T, glyph count G, G records of a
// code byte and 16 bitmap bytes, then T text bytes.

inline constexpr int64_t kLogoHeadLength = 6;
inline constexpr int64_t kGlyphRecordLength = 17;
inline constexpr int kMaxLogoGlyphs = 5;

struct LogoGlyph {
  uint8_t code = 0;
  std::string bitmap;  // 16 rows, top row first
};
struct LogoBlock {
  std::vector<LogoGlyph> glyphs;
  std::string text;
};
std::string encodeLogoBlock(const LogoBlock& block);
// The body length that a block head (its first 6 bytes) announces.
int64_t logoBodyLength(std::string_view head);
// The block from its head and body; every record is read, none dropped.
LogoBlock decodeLogoBlock(std::string_view head, std::string_view body);

// ---- The document block: header (headerLength, lineCount, longestLine), the
// line table lineEnds[0..N], the lines each followed by CR LF, then byte 26.

inline constexpr int64_t kDocumentHeadLength = 10;
inline constexpr char kEndOfText = 26;

struct DocumentHead {
  int32_t headerLength = 0;
  int lineCount = 0;  // stored as a signed 16-bit number
  int32_t longestLine = 0;
};
DocumentHead decodeDocumentHead(std::string_view head);
// The header and line table of a document whose lines are lineLengths long.
std::string encodeDocumentHead(const std::vector<uint32_t>& lineLengths);

}  // namespace vuex
