// POSIX: the C library's iconv transliteration into code page 437, under the
// C.UTF-8 locale whatever the user's locale is.
#include "tools/transliterator.h"

#include <iconv.h>
#include <locale.h>

namespace vuex::pack {

struct Transliterator::State {
  locale_t locale = static_cast<locale_t>(0);
  locale_t previous = static_cast<locale_t>(0);
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
};

std::string withoutLineBytes(std::string converted) {
  return converted.find_first_of("\r\n\x1a") == std::string::npos ? converted : "?";
}

Transliterator::Transliterator() : state_(std::make_unique<State>()) {
  state_->locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (state_->locale != static_cast<locale_t>(0)) state_->previous = uselocale(state_->locale);
  state_->converter = iconv_open("CP437//TRANSLIT", "UTF-8");
}

Transliterator::~Transliterator() {
  if (state_->converter != reinterpret_cast<iconv_t>(-1)) iconv_close(state_->converter);
  if (state_->locale != static_cast<locale_t>(0)) {
    uselocale(state_->previous);
    freelocale(state_->locale);
  }
}

std::string Transliterator::convert(std::string_view utf8) {
  if (state_->converter == reinterpret_cast<iconv_t>(-1)) return "?";
  char out[32];
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* to = out;
  size_t outLeft = sizeof out;
  size_t result = iconv(state_->converter, &in, &inLeft, &to, &outLeft);
  iconv(state_->converter, nullptr, nullptr, nullptr, nullptr);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return "?";
  return withoutLineBytes(std::string(out, to));
}

}  // namespace vuex::pack
