// One character of UTF-8 in its nearest code page 437 form, as the host's
// character conversion gives it (curly quotes as straight ones, and so on).
// One file per platform beside this one.
#pragma once

#include <memory>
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

}  // namespace vuex::pack
