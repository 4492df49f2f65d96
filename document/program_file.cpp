// The blocks of the program file: numbers in either byte order, the defaults
// block, the logo and document blocks.
#include "document/program_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The defaults block as it is stored in the program file, in one array, so
// that a patch utility finds and rewrites the fields in place. A NUL byte
// stands between two fields. `used` and `volatile` keep the compiler from
// dropping the array or folding its reads; the markers are read from here
// and are written nowhere else.
extern "C" __attribute__((used)) const volatile char vuexDefaultsBlock[vuex::kDefaultsBlockLength + 1] =
    "<0>=<<NEWSDOC1>>\0"
    "<1>=<<Text file viewer             >>>\0"
    "<2>=<<10/31/19 19:39>>\0"
    ">>>>/-MONO /PLPT1: /DOS . ***<<<<";

namespace vuex {
namespace {

static_assert(sizeof(vuexDefaultsBlock) == kDefaultsBlockLength + 1);

constexpr std::array<size_t, 4> fieldOffsets(size_t gap) {
  std::array<size_t, 4> offsets{};
  size_t at = 0;
  for (int f = 0; f < 4; ++f) {
    offsets[f] = at;
    at += kDefaultsFields[f].length() + gap;
  }
  return offsets;
}
constexpr std::array<size_t, 4> kFieldOffsets = fieldOffsets(kDefaultsFieldGap);
static_assert(kFieldOffsets[3] + kDefaultsFields[3].length() == kDefaultsBlockLength);

std::string compiledBytes(size_t offset, size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = vuexDefaultsBlock[offset + i];
  return bytes;
}

// True when every marker of the block stands at its place from `at`.
bool markersAt(std::string_view bytes, size_t at, size_t gap, const std::array<std::string, 8>& markers) {
  if (bytes.size() - at < defaultsBlockLength(gap)) return false;
  for (int f = 0; f < 4; ++f) {
    size_t start = at + defaultsFieldOffset(f, gap);
    if (bytes.substr(start, markers[2 * f].size()) != markers[2 * f]) return false;
    size_t closing = start + kDefaultsFields[f].openingLength + kDefaultsFields[f].width;
    if (bytes.substr(closing, markers[2 * f + 1].size()) != markers[2 * f + 1]) return false;
  }
  return true;
}

}  // namespace

uint64_t bigOrLittle(std::string_view bytes, size_t offset, int count, bool little) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    int at = little ? count - 1 - i : i;
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + at]);
  }
  return value;
}

uint64_t readLittle(std::string_view bytes, size_t offset, int count) {
  return bigOrLittle(bytes, offset, count, true);
}

// Spelled out, as the line table has up to 16001 of them to read at start.
int32_t readInt32(std::string_view bytes, size_t offset) {
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])); };
  return static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
}

void readInt32s(std::string_view bytes, std::span<int32_t> out) {
  size_t count = std::min(out.size(), bytes.size() / 4);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data(), bytes.data(), 4 * count);  // the stored form is the host's own
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = readInt32(bytes, 4 * i);
  }
}

void putLittle(std::string& out, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

size_t defaultsFieldOffset(int field, size_t gap) { return fieldOffsets(gap)[field]; }

size_t defaultsValueOffset(int field, size_t gap) {
  return defaultsFieldOffset(field, gap) + kDefaultsFields[field].openingLength;
}

std::string defaultsOpening(int field) {
  return compiledBytes(kFieldOffsets[field], kDefaultsFields[field].openingLength);
}

std::string defaultsClosing(int field) {
  const DefaultsField& layout = kDefaultsFields[field];
  return compiledBytes(kFieldOffsets[field] + layout.openingLength + layout.width, layout.closingLength);
}

std::string compiledDefaultsBytes() { return compiledBytes(0, kDefaultsBlockLength); }

const volatile char* compiledDefaultsLocation() { return vuexDefaultsBlock; }

std::optional<size_t> findDefaultsBlock(std::string_view fileBytes, size_t gap) {
  std::array<std::string, 8> markers;
  for (int f = 0; f < 4; ++f) {
    markers[2 * f] = defaultsOpening(f);
    markers[2 * f + 1] = defaultsClosing(f);
  }
  const std::string& first = markers[0];
  for (size_t at = fileBytes.find(first); at != std::string_view::npos; at = fileBytes.find(first, at + 1)) {
    if (markersAt(fileBytes, at, gap, markers)) return at;
  }
  return std::nullopt;
}

std::string encodeLogoBlock(const LogoBlock& block) {
  std::string out;
  int64_t length = kLogoHeadLength + kGlyphRecordLength * static_cast<int64_t>(block.glyphs.size()) +
                   static_cast<int64_t>(block.text.size());
  putLittle(out, static_cast<uint64_t>(length), 4);
  out.push_back(static_cast<char>(block.text.size()));
  out.push_back(static_cast<char>(block.glyphs.size()));
  for (const LogoGlyph& glyph : block.glyphs) {
    out.push_back(static_cast<char>(glyph.code));
    std::string rows = glyph.bitmap;
    rows.resize(kGlyphRecordLength - 1, '\0');
    out += rows;
  }
  return out + block.text;
}

int64_t logoBodyLength(std::string_view head) {
  int64_t textLength = static_cast<uint8_t>(head[4]);
  int64_t glyphCount = static_cast<uint8_t>(head[5]);
  return kGlyphRecordLength * glyphCount + textLength;
}

LogoBlock decodeLogoBlock(std::string_view head, std::string_view body) {
  LogoBlock block;
  int glyphCount = static_cast<uint8_t>(head[5]);
  for (int g = 0; g < glyphCount; ++g) {
    std::string_view record = body.substr(g * kGlyphRecordLength, kGlyphRecordLength);
    block.glyphs.push_back({static_cast<uint8_t>(record[0]), std::string(record.substr(1))});
  }
  block.text = std::string(body.substr(kGlyphRecordLength * glyphCount));
  return block;
}

DocumentHead decodeDocumentHead(std::string_view head) {
  DocumentHead doc;
  doc.headerLength = readInt32(head, 0);
  doc.lineCount = static_cast<int16_t>(readLittle(head, 4, 2));
  doc.longestLine = readInt32(head, 6);
  return doc;
}

std::string encodeDocumentHead(const std::vector<uint32_t>& lineLengths) {
  size_t count = lineLengths.size();
  uint32_t longest = 0;
  for (uint32_t length : lineLengths) longest = std::max(longest, length);
  std::string out;
  out.reserve(kDocumentHeadLength + 4 * (count + 1));
  putLittle(out, kDocumentHeadLength + 4 * (count + 1), 4);
  putLittle(out, count, 2);
  putLittle(out, longest, 4);
  int64_t end = -1;
  putLittle(out, static_cast<uint32_t>(end), 4);
  for (uint32_t length : lineLengths) {
    end += int64_t{length} + 2;
    putLittle(out, static_cast<uint32_t>(end), 4);
  }
  return out;
}

}  // namespace vuex
