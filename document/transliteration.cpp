// The transliteration table's look-up, and host text on its way to the PC screen.
#include "document/transliteration.h"

#include <algorithm>

#include "document/text_utilities.h"
#include "viewer/cp437.h"

namespace vuex {

// In document/transliterations.cpp, generated.
extern const TransliterationEntry kTransliterations[];
extern const size_t kTransliterationCount;
extern const char kUnicodeVersion[];

std::span<const TransliterationEntry> transliterationTable() { return {kTransliterations, kTransliterationCount}; }

std::string_view transliterationUnicodeVersion() { return kUnicodeVersion; }

std::optional<std::string_view> transliteration(char32_t codePoint) {
  std::span<const TransliterationEntry> table = transliterationTable();
  auto found = std::lower_bound(table.begin(), table.end(), codePoint,
                                [](const TransliterationEntry& entry, char32_t cp) { return entry.codePoint < cp; });
  if (found == table.end() || found->codePoint != codePoint) return std::nullopt;
  return std::string_view(found->form);
}

std::optional<char32_t> decodeUtf8(std::string_view bytes, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || at + extra >= bytes.size()) return std::nullopt;
  char32_t cp = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  at += extra + 1;
  return cp;
}

namespace {

// Host text in code page 437; with upper, the characters that were UTF-8
// upper-cased too.
std::string inCodePage437(std::string_view text, bool upper) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t start = at;
    std::optional<char32_t> cp = decodeUtf8(text, at);
    if (!cp || *cp < 0x80) {
      out.push_back(text[start]);
      at = start + 1;
      continue;
    }
    std::optional<uint8_t> byte = unicodeToCp437(*cp);
    std::string form = byte ? std::string(1, static_cast<char>(*byte)) : std::string(transliteration(*cp).value_or("?"));
    out += upper ? upperCase(form) : form;
  }
  return out;
}

}  // namespace

std::string hostTextToCp437(std::string_view text) { return inCodePage437(text, false); }

std::string hostNameForScreen(std::string_view path) { return inCodePage437(path, true); }

}  // namespace vuex
