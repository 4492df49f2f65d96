// One character of UTF-8 in its nearest code page 437 form, as the host's
// character conversion gives it (curly quotes as straight ones, and so on),
// and a text in another character set read into UTF-8 by the same converter.
// One file per platform beside this one.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vuex::pack {

class Transliterator {
 public:
  Transliterator();
  ~Transliterator();
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  // The code page 437 form of one character; "?" when it has none.
  std::string convert(std::string_view utf8);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A transliteration must not make line ends or byte 26: those become "?".
std::string withoutLineBytes(std::string converted);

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
