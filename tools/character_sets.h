// A text in another character set read into UTF-8 by the host's converter
// (iconv on POSIX, the Windows code pages on Windows). One file per platform
// beside this one. What code page 437 lacks is transliterated by one table
// on every platform (document/transliteration.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vuex::pack {

// Whether the host's converter knows the character set of that name.
bool knowsCharacterSet(const std::string& name);
// A text in the named character set as UTF-8. When a byte does not belong to
// the set, badOffset is where it stands (and utf8 holds what came before it).
struct DecodedText {
  std::string utf8;
  std::optional<size_t> badOffset;
};
DecodedText decodeCharacterSet(std::string_view bytes, const std::string& name);

}  // namespace vuex::pack
