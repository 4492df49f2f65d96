// The built-in defaults block: the compiled copy of the four marked fields,
// and the reading of the fields from a program file's own bytes.
#include "app/defaults_block.h"

#include <algorithm>

#include "document/builtin_document.h"
#include "document/host_file.h"
#include "document/line_index.h"
#include "document/text_utilities.h"

namespace vuex {

std::string fieldValue(int field, std::string_view stored) {
  if (field < 0 || field > 3) return {};
  const DefaultsField& layout = kDefaultsFields[field];
  if (stored.size() <= layout.openingLength) return {};
  return std::string(stored.substr(layout.openingLength, layout.width));
}

std::string DefaultsBlock::buildName() const { return std::string(trimBlanks(fieldValue(0, fields[0]))); }

std::string DefaultsBlock::defaultOptions() const { return fieldValue(3, fields[3]); }

DefaultsBlock compiledDefaults() { return parseDefaultsBlock(compiledDefaultsBytes()); }

DefaultsBlock parseDefaultsBlock(std::string_view blockBytes, size_t gap) {
  DefaultsBlock block;
  for (int f = 0; f < 4; ++f) {
    size_t at = defaultsFieldOffset(f, gap);
    if (at < blockBytes.size()) block.fields[f] = std::string(blockBytes.substr(at, kDefaultsFields[f].length()));
  }
  return block;
}

uint64_t compiledDefaultsAddress() { return imageAddress(compiledDefaultsLocation()); }

namespace {

// The block at the offset the headers give its address, when it stands there.
std::optional<DefaultsBlock> blockAtAddress(SourceFile& file, uint64_t blockAddress) {
  ByteReader read = [&file](int64_t offset, int64_t count) { return file.readAt(offset, count); };
  std::optional<int64_t> at = imageFileOffset(read, file.size(), blockAddress);
  if (!at) return std::nullopt;
  std::string bytes = file.readAt(*at, kDefaultsBlockLength);
  if (findDefaultsBlock(bytes) != size_t{0}) return std::nullopt;
  return parseDefaultsBlock(bytes);
}

// The first block in the load image (the appended document may quote the
// block), read in chunks that overlap by a block's length.
std::optional<DefaultsBlock> searchedBlock(SourceFile& file) {
  constexpr int64_t kChunk = 64 * 1024;
  std::optional<int64_t> end = imageEnd(file);
  int64_t limit = end && *end > 0 && *end <= file.size() ? *end : file.size();
  for (int64_t at = 0; at < limit; at += kChunk) {
    int64_t count = std::min<int64_t>(kChunk + kDefaultsBlockLength - 1, limit - at);
    std::string bytes = file.readAt(at, count);
    if (std::optional<size_t> found = findDefaultsBlock(bytes))
      return parseDefaultsBlock(std::string_view(bytes).substr(*found, kDefaultsBlockLength));
  }
  return std::nullopt;
}

}  // namespace

DefaultsBlock readDefaultsBlock(const std::string& hostPath, uint64_t blockAddress) {
  SourceFile file;
  if (!file.open(hostPath)) return compiledDefaults();
  if (std::optional<DefaultsBlock> block = blockAtAddress(file, blockAddress)) return *block;
  if (std::optional<DefaultsBlock> block = searchedBlock(file)) return *block;
  return compiledDefaults();
}

}  // namespace vuex
