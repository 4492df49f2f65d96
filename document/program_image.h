// The executable image at the start of a program file, read from its
// headers: where an ELF, PE, MZ or wasm image ends (the appended data begins
// there), the file offset of an image address, and a PE file's checksum and
// certificate entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vuex {

// ---- The image end: where the appended data begins.

// Reads up to count bytes at offset (fewer at the end of the file).
using ByteReader = std::function<std::string(int64_t offset, int64_t count)>;
// The image end of a file of fileSize bytes, computed from its headers: for
// ELF the furthest byte that its header tables account for, for PE (an MZ
// header naming a PE header) the end of its headers, sections and symbols,
// for a wasm module the end of its custom section named vuex-image-end (the
// name and nothing after it), for any other file the MZ header's page
// counts. Empty when the headers are damaged or too short, and for a wasm
// module without that section.
std::optional<int64_t> imageEnd(const ByteReader& read, int64_t fileSize);
std::optional<int64_t> imageEnd(std::string_view fileBytes);
int64_t mzImageEnd(uint16_t lastPageBytes, uint16_t pageCount);

// The file offset of the byte that the image holds at an image address: for
// ELF a virtual address, through the loadable segment that holds it; for PE an
// address relative to the image base, through the section that holds it; for
// wasm a memory address, through the data segment placed there.
// Empty when no segment or section holds it in the file's bytes, for an
// MS-DOS image, and when the headers are damaged.
std::optional<int64_t> imageFileOffset(const ByteReader& read, int64_t fileSize, uint64_t address);
std::optional<int64_t> imageFileOffset(std::string_view fileBytes, uint64_t address);

// ---- PE files: the checksum and the code signature.

// Where a PE file keeps its checksum and the directory entry of its
// certificate table (an Authenticode signature), and the table that entry
// names: a file offset and a size, both 0 in an unsigned file.
struct PeSignatureFields {
  size_t checksumOffset = 0;
  std::optional<size_t> certificateEntryOffset;  // empty when the optional header has no such entry
  int64_t certificateOffset = 0;
  int64_t certificateSize = 0;
  bool isSigned() const { return certificateOffset != 0 || certificateSize != 0; }
};
// The fields of a PE file; empty for any other file.
std::optional<PeSignatureFields> peSignatureFields(const ByteReader& read, int64_t fileSize);
std::optional<PeSignatureFields> peSignatureFields(std::string_view fileBytes);

// The PE checksum of a file given in pieces, in order: its 16-bit
// little-endian words summed in one's complement (the 4 bytes of the
// checksum field counted as zero), plus the file's length.
class PeChecksum {
 public:
  explicit PeChecksum(size_t checksumOffset) : checksumOffset_(checksumOffset) {}
  void add(std::string_view bytes);
  uint32_t value() const;  // of the bytes added so far

 private:
  uint64_t checksumOffset_;
  uint64_t length_ = 0;
  uint64_t sum_ = 0;
};
uint32_t peChecksum(std::string_view fileBytes, size_t checksumOffset);

}  // namespace vuex
