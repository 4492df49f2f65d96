// The built-in defaults block: the compiled copy of the four marked fields,
// and the reading of the fields from a program file's own bytes.
#include "app/defaults_block.h"

#include <algorithm>
#include <array>

#include "document/builtin_document.h"
#include "document/line_index.h"

// The block as it is stored in the program file: 109 bytes in one array, so
// that a patch utility finds and rewrites the fields in place. `used` and
// `volatile` keep the compiler from dropping it or folding its reads.
extern "C" __attribute__((used)) const volatile char vuexDefaultsBlock[vuex::kDefaultsBlockLength + 1] =
    "<0>=<<NEWSDOC1>>"
    "<1>=<<Text file viewer             >>>"
    "<2>=<<10/31/19 19:39>>"
    ">>>>/-MONO /PLPT1: /DOS . ***<<<<";

namespace vuex {
namespace {

static_assert(sizeof(vuexDefaultsBlock) == kDefaultsBlockLength + 1, "the block is 109 bytes");
static_assert(kDefaultsBlockLength == 109);

// Offset of each field inside the block.
constexpr std::array<size_t, 4> fieldOffsets() {
  std::array<size_t, 4> offsets{};
  size_t at = 0;
  for (int f = 0; f < 4; ++f) {
    offsets[f] = at;
    const DefaultsField& field = kDefaultsFields[f];
    at += field.opening.size() + field.width + field.closing.size();
  }
  return offsets;
}
constexpr std::array<size_t, 4> kFieldOffsets = fieldOffsets();

std::string trimBlanks(std::string text, bool leading) {
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  if (leading) text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// True when every marker of the block stands at its place from `at`.
bool markersAt(std::string_view bytes, size_t at) {
  if (bytes.size() - at < kDefaultsBlockLength) return false;
  for (int f = 0; f < 4; ++f) {
    const DefaultsField& field = kDefaultsFields[f];
    size_t start = at + kFieldOffsets[f];
    if (bytes.substr(start, field.opening.size()) != field.opening) return false;
    if (bytes.substr(start + field.opening.size() + field.width, field.closing.size()) != field.closing)
      return false;
  }
  return true;
}

}  // namespace

std::string fieldValue(int field, std::string_view stored) {
  if (field < 0 || field > 3) return {};
  const DefaultsField& layout = kDefaultsFields[field];
  if (stored.size() <= layout.opening.size()) return {};
  return std::string(stored.substr(layout.opening.size(), layout.width));
}

std::string DefaultsBlock::buildName() const { return trimBlanks(fieldValue(0, fields[0]), true); }

std::string DefaultsBlock::defaultOptions() const { return fieldValue(3, fields[3]); }

DefaultsBlock compiledDefaults() {
  std::string bytes(kDefaultsBlockLength, ' ');
  for (size_t i = 0; i < kDefaultsBlockLength; ++i) bytes[i] = vuexDefaultsBlock[i];
  return parseDefaultsBlock(bytes);
}

std::optional<size_t> findDefaultsBlock(std::string_view fileBytes) {
  // The first marker is matched on its own; the others are checked at their
  // offsets, so no literal here holds the whole structure.
  std::string_view first = kDefaultsFields[0].opening;
  for (size_t at = fileBytes.find(first); at != std::string_view::npos; at = fileBytes.find(first, at + 1)) {
    if (markersAt(fileBytes, at)) return at;
  }
  return std::nullopt;
}

DefaultsBlock parseDefaultsBlock(std::string_view blockBytes) {
  DefaultsBlock block;
  for (int f = 0; f < 4; ++f) {
    if (kFieldOffsets[f] < blockBytes.size())
      block.fields[f] = std::string(blockBytes.substr(kFieldOffsets[f], kDefaultsFields[f].length()));
  }
  return block;
}

DefaultsBlock readDefaultsBlock(const std::string& hostPath) {
  // Only the load image is searched (the appended document may quote the
  // block), in chunks that overlap by a block's length, stopping at the
  // first match: the block stands early, before any debugging data.
  constexpr int64_t kChunk = 64 * 1024;
  SourceFile file;
  if (!file.open(hostPath)) return compiledDefaults();
  std::optional<int64_t> end = imageEnd(file);
  int64_t limit = end && *end > 0 && *end <= file.size() ? *end : file.size();
  for (int64_t at = 0; at < limit; at += kChunk) {
    int64_t count = std::min<int64_t>(kChunk + kDefaultsBlockLength - 1, limit - at);
    std::string bytes = file.readAt(at, count);
    if (std::optional<size_t> found = findDefaultsBlock(bytes))
      return parseDefaultsBlock(std::string_view(bytes).substr(*found, kDefaultsBlockLength));
  }
  return compiledDefaults();
}

}  // namespace vuex
