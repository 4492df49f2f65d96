// Windows: other character sets are read through their Windows code pages.
#include "tools/character_sets.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "document/wide_text_windows.h"

namespace vuex::pack {

namespace {

// The code page of a character set name as iconv spells it: cpN, windows-N,
// ibmN, iso-8859-N, latin1 to latin9 and the KOI8 sets; case, "-" and "_"
// do not count. 0 for a name this table does not know.
unsigned codePageOf(const std::string& name) {
  std::string key;
  for (unsigned char c : name)
    if (c != '-' && c != '_') key.push_back(static_cast<char>(std::tolower(c)));
  static constexpr std::pair<const char*, unsigned> kNamed[] = {
      {"latin1", 28591}, {"latin2", 28592}, {"latin3", 28593}, {"latin4", 28594}, {"latin5", 28599},
      {"latin7", 28603}, {"latin9", 28605}, {"koi8r", 20866},  {"koi8u", 21866},  {"ascii", 20127},
      {"usascii", 20127}, {"macintosh", 10000}, {"mac", 10000}, {"utf8", CP_UTF8}};
  for (const auto& [named, page] : kNamed)
    if (key == named) return page;
  auto number = [&](std::string_view prefix, unsigned base) -> unsigned {
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return 0;
    unsigned value = 0;
    const char* first = key.data() + prefix.size();
    const char* last = key.data() + key.size();
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? base + value : 0;
  };
  static constexpr std::pair<std::string_view, unsigned> kNumbered[] = {
      {"iso8859", 28590}, {"cp", 0}, {"windows", 0}, {"ibm", 0}};
  for (const auto& [prefix, base] : kNumbered)
    if (unsigned page = number(prefix, base)) return page;
  return 0;
}

}  // namespace

bool knowsCharacterSet(const std::string& name) {
  unsigned page = codePageOf(name);
  return page != 0 && IsValidCodePage(page);
}

DecodedText decodeCharacterSet(std::string_view bytes, const std::string& name) {
  DecodedText decoded;
  unsigned page = codePageOf(name);
  auto decode = [&](std::string_view part, std::wstring& wide) {
    if (part.empty()) return true;
    int size = static_cast<int>(part.size());
    int length = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, part.data(), size, nullptr, 0);
    if (length <= 0) return false;
    wide.resize(static_cast<size_t>(length));
    return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, part.data(), size, wide.data(), length) == length;
  };
  std::wstring wide;
  if (knowsCharacterSet(name) && decode(bytes, wide)) {
    decoded.utf8 = narrow(wide);
    return decoded;
  }
  // Find the first byte that is not in the set, one byte at a time where the
  // set has one byte a character; else the text as a whole is refused.
  CPINFO info{};
  size_t good = 0;
  if (knowsCharacterSet(name) && GetCPInfo(page, &info) && info.MaxCharSize == 1)
    while (good < bytes.size() && decode(bytes.substr(good, 1), wide)) ++good;
  decode(bytes.substr(0, good), wide);
  decoded.utf8 = good > 0 ? narrow(wide) : std::string();
  decoded.badOffset = good;
  return decoded;
}

}  // namespace vuex::pack
