// The layout of the program file: little-endian numbers, the defaults block,
// the image end of ELF and MZ files, the logo and document blocks.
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

constexpr int64_t kMzPage = 512;
constexpr uint32_t kSectionNoBits = 8;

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

uint64_t bigOrLittle(std::string_view bytes, size_t offset, int count, bool little) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    int at = little ? count - 1 - i : i;
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + at]);
  }
  return value;
}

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

// The ELF header fields that locate the two header tables.
struct ElfLayout {
  bool is64 = false;
  bool little = true;
  uint64_t phoff = 0, shoff = 0;
  uint64_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
};

std::optional<ElfLayout> elfLayout(std::string_view h) {
  ElfLayout elf;
  if (h.size() < 52 || (h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return std::nullopt;
  elf.is64 = h[4] == 2;
  elf.little = h[5] == 1;
  if (elf.is64 && h.size() < 64) return std::nullopt;
  int w = elf.is64 ? 8 : 4;
  size_t base = elf.is64 ? 32 : 28;
  elf.phoff = bigOrLittle(h, base, w, elf.little);
  elf.shoff = bigOrLittle(h, base + w, w, elf.little);
  size_t sizes = base + 2 * w + 6;  // behind e_flags and e_ehsize
  elf.phentsize = bigOrLittle(h, sizes, 2, elf.little);
  elf.phnum = bigOrLittle(h, sizes + 2, 2, elf.little);
  elf.shentsize = bigOrLittle(h, sizes + 4, 2, elf.little);
  elf.shnum = bigOrLittle(h, sizes + 6, 2, elf.little);
  return elf;
}

// A whole header table, or nothing when it does not fit in the file.
std::optional<std::string> readTable(const ByteReader& read, int64_t fileSize, uint64_t offset, uint64_t entsize,
                                     uint64_t count) {
  uint64_t size = static_cast<uint64_t>(fileSize);
  if (entsize == 0 || offset > size || count > (size - offset) / entsize) return std::nullopt;
  std::string table = read(static_cast<int64_t>(offset), static_cast<int64_t>(entsize * count));
  if (table.size() != entsize * count) return std::nullopt;
  return table;
}

// The furthest byte that the ELF headers account for: the two header tables
// and the file extent of every section and segment.
std::optional<int64_t> elfImageEnd(const ByteReader& read, int64_t fileSize, std::string_view header) {
  std::optional<ElfLayout> elf = elfLayout(header);
  if (!elf) return std::nullopt;
  int w = elf->is64 ? 8 : 4;
  uint64_t end = elf->is64 ? 64 : 52;
  if (elf->phnum > 0) {
    if (elf->phentsize < (elf->is64 ? 56u : 32u)) return std::nullopt;
    std::optional<std::string> table = readTable(read, fileSize, elf->phoff, elf->phentsize, elf->phnum);
    if (!table) return std::nullopt;
    end = std::max(end, elf->phoff + elf->phentsize * elf->phnum);
    for (uint64_t i = 0; i < elf->phnum; ++i) {
      size_t at = i * elf->phentsize;
      uint64_t offset = bigOrLittle(*table, at + (elf->is64 ? 8 : 4), w, elf->little);
      uint64_t filesz = bigOrLittle(*table, at + (elf->is64 ? 32 : 16), w, elf->little);
      if (filesz > 0) end = std::max(end, offset + filesz);
    }
  }
  if (elf->shoff != 0) {
    if (elf->shentsize < (elf->is64 ? 64u : 40u)) return std::nullopt;
    uint64_t count = elf->shnum;
    if (count == 0) {  // more sections than the header can count: section 0 holds the number
      std::optional<std::string> first = readTable(read, fileSize, elf->shoff, elf->shentsize, 1);
      if (!first) return std::nullopt;
      count = bigOrLittle(*first, elf->is64 ? 32 : 20, w, elf->little);
    }
    std::optional<std::string> table = readTable(read, fileSize, elf->shoff, elf->shentsize, count);
    if (!table) return std::nullopt;
    end = std::max(end, elf->shoff + elf->shentsize * count);
    for (uint64_t i = 0; i < count; ++i) {
      size_t at = i * elf->shentsize;
      uint64_t type = bigOrLittle(*table, at + 4, 4, elf->little);
      uint64_t offset = bigOrLittle(*table, at + (elf->is64 ? 24 : 16), w, elf->little);
      uint64_t size = bigOrLittle(*table, at + (elf->is64 ? 32 : 20), w, elf->little);
      if (type != kSectionNoBits && size > 0) end = std::max(end, offset + size);
    }
  }
  if (end > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(end);
}

constexpr uint64_t kLoadSegment = 1;

// The file offset of a virtual address, through the loadable segment whose
// file bytes hold it.
std::optional<int64_t> elfFileOffset(const ByteReader& read, int64_t fileSize, std::string_view header,
                                     uint64_t address) {
  std::optional<ElfLayout> elf = elfLayout(header);
  if (!elf || elf->phnum == 0 || elf->phentsize < (elf->is64 ? 56u : 32u)) return std::nullopt;
  std::optional<std::string> table = readTable(read, fileSize, elf->phoff, elf->phentsize, elf->phnum);
  if (!table) return std::nullopt;
  int w = elf->is64 ? 8 : 4;
  for (uint64_t i = 0; i < elf->phnum; ++i) {
    size_t at = i * elf->phentsize;
    if (bigOrLittle(*table, at, 4, elf->little) != kLoadSegment) continue;
    uint64_t offset = bigOrLittle(*table, at + (elf->is64 ? 8 : 4), w, elf->little);
    uint64_t vaddr = bigOrLittle(*table, at + (elf->is64 ? 16 : 8), w, elf->little);
    uint64_t filesz = bigOrLittle(*table, at + (elf->is64 ? 32 : 16), w, elf->little);
    if (address < vaddr || address - vaddr >= filesz) continue;
    uint64_t found = offset + (address - vaddr);
    if (found >= static_cast<uint64_t>(fileSize)) return std::nullopt;
    return static_cast<int64_t>(found);
  }
  return std::nullopt;
}

// Exactly count bytes at offset, or nothing when they are not all in the file.
std::optional<std::string> readWhole(const ByteReader& read, int64_t fileSize, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0 || offset > fileSize || count > fileSize - offset) return std::nullopt;
  std::string bytes = read(offset, count);
  if (static_cast<int64_t>(bytes.size()) != count) return std::nullopt;
  return bytes;
}

constexpr int64_t kCoffHeaderSize = 20;
constexpr int64_t kPeSectionEntrySize = 40;
constexpr int64_t kCoffSymbolSize = 18;
constexpr int64_t kSizeOfHeadersAt = 60;  // in the optional header, PE32 and PE32+ alike

// The PE header that an MZ header names (e_lfanew at 0x3C), when "PE\0\0" stands there.
std::optional<int64_t> peHeaderOffset(const ByteReader& read, int64_t fileSize, std::string_view header) {
  if (header.size() < 64) return std::nullopt;
  int64_t offset = static_cast<int64_t>(readLittle(header, 0x3C, 4));
  std::optional<std::string> signature = readWhole(read, fileSize, offset, 4);
  if (!signature || *signature != std::string_view("PE\0\0", 4)) return std::nullopt;
  return offset;
}

// The COFF header fields that locate the optional header, the section table
// and the symbol table of a PE image.
struct PeLayout {
  int64_t sectionCount = 0;
  int64_t symbolTable = 0, symbolCount = 0;
  int64_t optionalStart = 0, optionalSize = 0;
  int64_t sectionTable() const { return optionalStart + optionalSize; }
};

// The layout of the PE header at peOffset, when its COFF header is in the file.
std::optional<PeLayout> peLayout(const ByteReader& read, int64_t fileSize, int64_t peOffset) {
  std::optional<std::string> coff = readWhole(read, fileSize, peOffset + 4, kCoffHeaderSize);
  if (!coff) return std::nullopt;
  PeLayout pe;
  pe.sectionCount = static_cast<int64_t>(readLittle(*coff, 2, 2));
  pe.symbolTable = static_cast<int64_t>(readLittle(*coff, 8, 4));
  pe.symbolCount = static_cast<int64_t>(readLittle(*coff, 12, 4));
  pe.optionalStart = peOffset + 4 + kCoffHeaderSize;
  pe.optionalSize = static_cast<int64_t>(readLittle(*coff, 16, 2));
  return pe;
}

// The whole section table, or nothing when it does not fit in the file.
std::optional<std::string> peSectionTable(const ByteReader& read, int64_t fileSize, const PeLayout& pe) {
  return readWhole(read, fileSize, pe.sectionTable(), pe.sectionCount * kPeSectionEntrySize);
}

// The end of a PE image: the furthest of the headers (SizeOfHeaders), the
// section table, every section's raw data and, when present, the COFF symbol
// table with its string table. (The MZ page counts describe only the DOS stub.)
std::optional<int64_t> peImageEnd(const ByteReader& read, int64_t fileSize, int64_t peOffset) {
  std::optional<PeLayout> pe = peLayout(read, fileSize, peOffset);
  if (!pe) return std::nullopt;
  int64_t end = pe->sectionTable() + pe->sectionCount * kPeSectionEntrySize;
  if (pe->optionalSize >= kSizeOfHeadersAt + 4) {
    std::optional<std::string> sizeOfHeaders = readWhole(read, fileSize, pe->optionalStart + kSizeOfHeadersAt, 4);
    if (!sizeOfHeaders) return std::nullopt;
    end = std::max(end, static_cast<int64_t>(readLittle(*sizeOfHeaders, 0, 4)));
  }
  std::optional<std::string> sections = peSectionTable(read, fileSize, *pe);
  if (!sections) return std::nullopt;
  for (int64_t i = 0; i < pe->sectionCount; ++i) {
    size_t at = static_cast<size_t>(i * kPeSectionEntrySize);
    int64_t rawSize = static_cast<int64_t>(readLittle(*sections, at + 16, 4));
    int64_t rawOffset = static_cast<int64_t>(readLittle(*sections, at + 20, 4));
    if (rawSize > 0) end = std::max(end, rawOffset + rawSize);
  }
  if (pe->symbolTable != 0) {
    int64_t stringTable = pe->symbolTable + pe->symbolCount * kCoffSymbolSize;
    std::optional<std::string> stringSize = readWhole(read, fileSize, stringTable, 4);
    if (!stringSize) return std::nullopt;
    end = std::max(end, stringTable + std::max<int64_t>(4, static_cast<int64_t>(readLittle(*stringSize, 0, 4))));
  }
  return end;
}

// The file offset of an address relative to the image base, through the
// section whose raw data holds it.
std::optional<int64_t> peFileOffset(const ByteReader& read, int64_t fileSize, int64_t peOffset, uint64_t address) {
  std::optional<PeLayout> pe = peLayout(read, fileSize, peOffset);
  if (!pe) return std::nullopt;
  std::optional<std::string> sections = peSectionTable(read, fileSize, *pe);
  if (!sections) return std::nullopt;
  for (int64_t i = 0; i < pe->sectionCount; ++i) {
    size_t at = static_cast<size_t>(i * kPeSectionEntrySize);
    uint64_t virtualAddress = readLittle(*sections, at + 12, 4);
    uint64_t rawSize = readLittle(*sections, at + 16, 4);
    uint64_t rawOffset = readLittle(*sections, at + 20, 4);
    if (address < virtualAddress || address - virtualAddress >= rawSize) continue;
    uint64_t found = rawOffset + (address - virtualAddress);
    if (found >= static_cast<uint64_t>(fileSize)) return std::nullopt;
    return static_cast<int64_t>(found);
  }
  return std::nullopt;
}

constexpr int64_t kChecksumAt = 64;  // in the optional header, PE32 and PE32+ alike
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr int64_t kPe32DirectoriesAt = 96;
constexpr int64_t kPe32PlusDirectoriesAt = 112;
constexpr int64_t kDirectoryEntrySize = 8;
constexpr int64_t kCertificateDirectory = 4;

// Where the checksum and the certificate table's entry stand in the optional
// header of the PE header at peOffset, and what that entry says.
std::optional<PeSignatureFields> signatureFieldsAt(const ByteReader& read, int64_t fileSize, int64_t peOffset) {
  std::optional<PeLayout> pe = peLayout(read, fileSize, peOffset);
  if (!pe || pe->optionalSize < kChecksumAt + 4) return std::nullopt;
  std::optional<std::string> optional = readWhole(read, fileSize, pe->optionalStart, pe->optionalSize);
  if (!optional) return std::nullopt;
  uint16_t magic = static_cast<uint16_t>(readLittle(*optional, 0, 2));
  if (magic != kPe32Magic && magic != kPe32PlusMagic) return std::nullopt;
  PeSignatureFields fields;
  fields.checksumOffset = static_cast<size_t>(pe->optionalStart + kChecksumAt);
  int64_t directories = magic == kPe32Magic ? kPe32DirectoriesAt : kPe32PlusDirectoriesAt;
  int64_t entry = directories + kCertificateDirectory * kDirectoryEntrySize;
  if (entry + kDirectoryEntrySize > pe->optionalSize) return fields;
  if (readLittle(*optional, static_cast<size_t>(directories - 4), 4) <= static_cast<uint64_t>(kCertificateDirectory))
    return fields;
  fields.certificateEntryOffset = static_cast<size_t>(pe->optionalStart + entry);
  fields.certificateOffset = static_cast<int64_t>(readLittle(*optional, static_cast<size_t>(entry), 4));
  fields.certificateSize = static_cast<int64_t>(readLittle(*optional, static_cast<size_t>(entry + 4), 4));
  return fields;
}

// An MZ file: a PE image when its header names a PE header, else an MS-DOS
// image of the header's page counts.
std::optional<int64_t> mzHeaderImageEnd(const ByteReader& read, int64_t fileSize, std::string_view header) {
  if (header.size() < 6) return std::nullopt;
  if (std::optional<int64_t> pe = peHeaderOffset(read, fileSize, header)) return peImageEnd(read, fileSize, *pe);
  return mzImageEnd(static_cast<uint16_t>(readLittle(header, 2, 2)), static_cast<uint16_t>(readLittle(header, 4, 2)));
}

// An MZ file's offset of an image address: only a PE image maps addresses.
std::optional<int64_t> mzHeaderFileOffset(const ByteReader& read, int64_t fileSize, std::string_view header,
                                          uint64_t address) {
  if (std::optional<int64_t> pe = peHeaderOffset(read, fileSize, header))
    return peFileOffset(read, fileSize, *pe, address);
  return std::nullopt;
}

// The executable formats a program file can have, told apart by signature
// and tried in order. The MZ form comes last and takes any file: its
// signature is not examined.
struct ImageFormat {
  std::string_view signature;
  std::optional<int64_t> (*end)(const ByteReader& read, int64_t fileSize, std::string_view header);
  std::optional<int64_t> (*offsetOf)(const ByteReader& read, int64_t fileSize, std::string_view header,
                                     uint64_t address);
};
constexpr ImageFormat kImageFormats[] = {
    {"\x7f" "ELF", elfImageEnd, elfFileOffset},
    {"", mzHeaderImageEnd, mzHeaderFileOffset},
};

constexpr size_t kImageHeaderLength = 64;

// Reads from bytes held in memory.
ByteReader bytesReader(std::string_view fileBytes) {
  return [fileBytes](int64_t offset, int64_t count) {
    if (offset < 0 || static_cast<uint64_t>(offset) >= fileBytes.size()) return std::string();
    return std::string(fileBytes.substr(static_cast<size_t>(offset), static_cast<size_t>(count)));
  };
}

}  // namespace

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

int64_t mzImageEnd(uint16_t lastPageBytes, uint16_t pageCount) {
  if (lastPageBytes == 0) return pageCount * kMzPage;
  return (pageCount - int64_t{1}) * kMzPage + lastPageBytes;
}

std::optional<int64_t> imageEnd(const ByteReader& read, int64_t fileSize) {
  std::string header = read(0, kImageHeaderLength);
  for (const ImageFormat& format : kImageFormats) {
    if (std::string_view(header).starts_with(format.signature)) return format.end(read, fileSize, header);
  }
  return std::nullopt;
}

std::optional<int64_t> imageFileOffset(const ByteReader& read, int64_t fileSize, uint64_t address) {
  std::string header = read(0, kImageHeaderLength);
  for (const ImageFormat& format : kImageFormats) {
    if (std::string_view(header).starts_with(format.signature))
      return format.offsetOf(read, fileSize, header, address);
  }
  return std::nullopt;
}

std::optional<int64_t> imageEnd(std::string_view fileBytes) {
  return imageEnd(bytesReader(fileBytes), static_cast<int64_t>(fileBytes.size()));
}

std::optional<int64_t> imageFileOffset(std::string_view fileBytes, uint64_t address) {
  return imageFileOffset(bytesReader(fileBytes), static_cast<int64_t>(fileBytes.size()), address);
}

std::optional<PeSignatureFields> peSignatureFields(const ByteReader& read, int64_t fileSize) {
  std::string header = read(0, kImageHeaderLength);
  if (!std::string_view(header).starts_with("MZ")) return std::nullopt;
  std::optional<int64_t> pe = peHeaderOffset(read, fileSize, header);
  if (!pe) return std::nullopt;
  return signatureFieldsAt(read, fileSize, *pe);
}

std::optional<PeSignatureFields> peSignatureFields(std::string_view fileBytes) {
  return peSignatureFields(bytesReader(fileBytes), static_cast<int64_t>(fileBytes.size()));
}

void PeChecksum::add(std::string_view bytes) {
  for (unsigned char byte : bytes) {
    uint64_t at = length_++;
    if (at >= checksumOffset_ && at < checksumOffset_ + 4) continue;  // the checksum field itself
    sum_ += (at % 2 == 0) ? byte : uint64_t{byte} << 8;
  }
}

uint32_t PeChecksum::value() const {
  uint64_t sum = sum_;
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + length_);
}

uint32_t peChecksum(std::string_view fileBytes, size_t checksumOffset) {
  PeChecksum checksum(checksumOffset);
  checksum.add(fileBytes);
  return checksum.value();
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
