// Whether a text that is read as code page 437 reads far better as
// Windows-1252: its bytes 0x80 to 0x9F standing as quotes, dashes, bullets
// and apostrophes do, and not as the accented letters of code page 437.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vuex::pack {

// The offset of the first byte that reads as Windows-1252 punctuation when
// the text as a whole does; nothing when code page 437 explains it as well.
// A text with box drawing or with a byte that Windows-1252 leaves undefined
// never does.
std::optional<size_t> windows1252Telltale(std::string_view text);

}  // namespace vuex::pack
