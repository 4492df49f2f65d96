// The end of a PE image, from its COFF header, optional header and section table.
#include "document/pe_image.h"

#include <algorithm>
#include <string>

#include "document/line_index.h"

namespace vuex {
namespace {

constexpr int64_t kCoffHeaderSize = 20;
constexpr int64_t kSectionEntrySize = 40;
constexpr int64_t kSymbolEntrySize = 18;
constexpr int64_t kSizeOfHeadersAt = 60;  // in the optional header, PE32 and PE32+ alike

uint64_t little(std::string_view bytes, size_t offset, int n) {
  uint64_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

// Exactly count bytes at offset, or nothing when they are not all in the file.
std::optional<std::string> readWhole(SourceFile& file, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0 || offset > file.size() || count > file.size() - offset) return std::nullopt;
  std::string bytes = file.readAt(offset, count);
  if (static_cast<int64_t>(bytes.size()) != count) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<int64_t> peHeaderOffset(SourceFile& file, std::string_view mzHeader) {
  if (mzHeader.size() < 64) return std::nullopt;
  int64_t offset = static_cast<int64_t>(little(mzHeader, 0x3C, 4));
  std::optional<std::string> signature = readWhole(file, offset, 4);
  if (!signature || *signature != std::string("PE\0\0", 4)) return std::nullopt;
  return offset;
}

std::optional<int64_t> peImageEnd(SourceFile& file, int64_t peOffset) {
  std::optional<std::string> coff = readWhole(file, peOffset + 4, kCoffHeaderSize);
  if (!coff) return std::nullopt;
  int64_t sectionCount = static_cast<int64_t>(little(*coff, 2, 2));
  int64_t symbolTable = static_cast<int64_t>(little(*coff, 8, 4));
  int64_t symbolCount = static_cast<int64_t>(little(*coff, 12, 4));
  int64_t optionalSize = static_cast<int64_t>(little(*coff, 16, 2));
  int64_t optionalStart = peOffset + 4 + kCoffHeaderSize;
  int64_t sectionTable = optionalStart + optionalSize;
  int64_t end = sectionTable + sectionCount * kSectionEntrySize;
  if (optionalSize >= kSizeOfHeadersAt + 4) {
    std::optional<std::string> sizeOfHeaders = readWhole(file, optionalStart + kSizeOfHeadersAt, 4);
    if (!sizeOfHeaders) return std::nullopt;
    end = std::max(end, static_cast<int64_t>(little(*sizeOfHeaders, 0, 4)));
  }
  std::optional<std::string> sections = readWhole(file, sectionTable, sectionCount * kSectionEntrySize);
  if (!sections) return std::nullopt;
  for (int64_t i = 0; i < sectionCount; ++i) {
    size_t at = static_cast<size_t>(i * kSectionEntrySize);
    int64_t rawSize = static_cast<int64_t>(little(*sections, at + 16, 4));
    int64_t rawOffset = static_cast<int64_t>(little(*sections, at + 20, 4));
    if (rawSize > 0) end = std::max(end, rawOffset + rawSize);
  }
  if (symbolTable != 0) {
    int64_t stringTable = symbolTable + symbolCount * kSymbolEntrySize;
    std::optional<std::string> stringSize = readWhole(file, stringTable, 4);
    if (!stringSize) return std::nullopt;
    end = std::max(end, stringTable + std::max<int64_t>(4, static_cast<int64_t>(little(*stringSize, 0, 4))));
  }
  return end;
}

}  // namespace vuex
