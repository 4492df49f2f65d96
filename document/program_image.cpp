// The executable image a program file begins with: where an ELF, PE, MZ or
// wasm image ends, the file offset of an image address, and the PE checksum and
// certificate entry.
#include "document/program_image.h"

#include <algorithm>
#include <string>

#include "document/program_file.h"

namespace vuex {
namespace {

constexpr int64_t kMzPage = 512;
constexpr uint32_t kSectionNoBits = 8;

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

// ---- wasm: a module's sections follow its 8-byte header, each an id byte,
// its size as an unsigned LEB128 number and its contents. The image ends
// after the custom section named vuex-image-end, which the web build appends.

constexpr int64_t kWasmHeaderLength = 8;
constexpr int64_t kMaxLeb32Length = 5;
constexpr uint8_t kWasmCustomSection = 0;
constexpr uint8_t kWasmDataSection = 11;
constexpr std::string_view kImageEndSectionName = "vuex-image-end";

// A LEB128 number of at most 32 bits at `at` in bytes, unsigned or signed
// (its bits then as an unsigned 32-bit number); at moves past it.
std::optional<uint32_t> readLeb32(std::string_view bytes, size_t& at, bool isSigned = false) {
  uint64_t value = 0;
  for (int shift = 0; shift < 7 * kMaxLeb32Length; shift += 7) {
    if (at >= bytes.size()) return std::nullopt;
    uint8_t byte = static_cast<uint8_t>(bytes[at++]);
    value |= uint64_t{byte & 0x7Fu} << shift;
    if (byte & 0x80) continue;
    if (isSigned && (byte & 0x40) && shift + 7 < 64) value |= ~uint64_t{0} << (shift + 7);
    if (!isSigned && value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
  }
  return std::nullopt;
}

struct WasmSection {
  uint8_t id = 0;
  int64_t contents = 0;  // file offset of its contents
  int64_t size = 0;
  int64_t end() const { return contents + size; }
};

// What a walk does after a section: go on, stop there, or give up on damage.
enum class WalkStep { next, stop, damaged };

// Walks the sections from the header on, until step says stop: returns that
// section. Empty when a section is damaged or runs past the file, and when
// the file ends before step stops.
template <typename Step>
std::optional<WasmSection> walkWasmSections(const ByteReader& read, int64_t fileSize, Step step) {
  for (int64_t at = kWasmHeaderLength; at < fileSize;) {
    std::string head = read(at, 1 + kMaxLeb32Length);
    size_t pos = 1;
    std::optional<uint32_t> size = readLeb32(head, pos);
    if (!size) return std::nullopt;
    WasmSection section{static_cast<uint8_t>(head[0]), at + static_cast<int64_t>(pos), *size};
    if (section.size > fileSize - section.contents) return std::nullopt;
    WalkStep next = step(section);
    if (next == WalkStep::stop) return section;
    if (next == WalkStep::damaged) return std::nullopt;
    at = section.end();
  }
  return std::nullopt;
}

// Whether a section is the image end's marker: a custom section that holds
// its name and nothing after it. Damaged when a custom section's name runs
// past the section.
WalkStep imageEndMarkerStep(const ByteReader& read, const WasmSection& section) {
  if (section.id != kWasmCustomSection) return WalkStep::next;
  std::string head = read(section.contents, std::min<int64_t>(section.size, kMaxLeb32Length + 32));
  size_t pos = 0;
  std::optional<uint32_t> nameLength = readLeb32(head, pos);
  if (!nameLength || *nameLength > section.size - static_cast<int64_t>(pos)) return WalkStep::damaged;
  bool marker = *nameLength == kImageEndSectionName.size() &&
                static_cast<int64_t>(pos + *nameLength) == section.size &&
                std::string_view(head).substr(pos, kImageEndSectionName.size()) == kImageEndSectionName;
  return marker ? WalkStep::stop : WalkStep::next;
}

std::optional<int64_t> wasmImageEnd(const ByteReader& read, int64_t fileSize, std::string_view header) {
  if (header.size() < kWasmHeaderLength || header.substr(4, 4) != std::string_view("\1\0\0\0", 4)) return std::nullopt;
  std::optional<WasmSection> marker =
      walkWasmSections(read, fileSize, [&](const WasmSection& s) { return imageEndMarkerStep(read, s); });
  if (!marker) return std::nullopt;
  return marker->end();
}

constexpr uint8_t kI32Const = 0x41;
constexpr uint8_t kEndOfExpression = 0x0B;
constexpr uint32_t kPassiveSegment = 1;
constexpr uint32_t kActiveSegmentWithMemory = 2;

// The file offset of a memory address in the data section: through the
// active segment of memory 0, placed by a constant, whose bytes hold it.
// Segments placed otherwise (a global's value) have no address to read.
std::optional<int64_t> dataSegmentOffset(const ByteReader& read, const WasmSection& data, uint64_t address) {
  constexpr int64_t kSegmentHeadLength = 4 * kMaxLeb32Length + 3;
  std::string head = read(data.contents, std::min<int64_t>(data.size, kMaxLeb32Length));
  size_t pos = 0;
  std::optional<uint32_t> count = readLeb32(head, pos);
  if (!count) return std::nullopt;
  int64_t at = data.contents + static_cast<int64_t>(pos);
  for (uint32_t i = 0; i < *count && at < data.end(); ++i) {
    std::string segment = read(at, std::min(kSegmentHeadLength, data.end() - at));
    pos = 0;
    std::optional<uint32_t> flags = readLeb32(segment, pos);
    if (!flags || *flags > kActiveSegmentWithMemory) return std::nullopt;
    std::optional<uint32_t> memory = uint32_t{0};
    if (*flags == kActiveSegmentWithMemory) memory = readLeb32(segment, pos);
    std::optional<uint32_t> placedAt;
    bool active = *flags != kPassiveSegment;
    if (active && pos < segment.size() && static_cast<uint8_t>(segment[pos]) == kI32Const) {
      ++pos;
      placedAt = readLeb32(segment, pos, true);
      if (pos >= segment.size() || static_cast<uint8_t>(segment[pos++]) != kEndOfExpression) return std::nullopt;
    } else if (active) {
      return std::nullopt;  // an expression of another kind: its length is not known here
    }
    std::optional<uint32_t> size = readLeb32(segment, pos);
    if (!memory || !size) return std::nullopt;
    int64_t bytes = at + static_cast<int64_t>(pos);
    if (*size > data.end() - bytes) return std::nullopt;
    if (placedAt && *memory == 0 && address >= *placedAt && address - *placedAt < *size)
      return bytes + static_cast<int64_t>(address - *placedAt);
    at = bytes + *size;
  }
  return std::nullopt;
}

std::optional<int64_t> wasmFileOffset(const ByteReader& read, int64_t fileSize, std::string_view header,
                                      uint64_t address) {
  if (header.size() < kWasmHeaderLength) return std::nullopt;
  std::optional<WasmSection> data = walkWasmSections(read, fileSize, [&](const WasmSection& s) {
    if (s.id == kWasmDataSection) return WalkStep::stop;
    WalkStep marker = imageEndMarkerStep(read, s);
    return marker == WalkStep::stop ? WalkStep::damaged : marker;  // no data section in the image
  });
  if (!data) return std::nullopt;
  return dataSegmentOffset(read, *data, address);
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
    {std::string_view("\0asm", 4), wasmImageEnd, wasmFileOffset},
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

}  // namespace vuex
