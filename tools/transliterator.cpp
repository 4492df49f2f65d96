// POSIX: the C library's iconv transliteration into code page 437, under the
// C.UTF-8 locale whatever the user's locale is; other character sets are read
// into UTF-8 by iconv too.
#include "tools/transliterator.h"

#include <errno.h>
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

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// A converter from the named set into UTF-8. A name with a slash would ask
// iconv for more than a set ("//IGNORE"), so it names none.
iconv_t openDecoder(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return kNoConverter;
  return iconv_open("UTF-8", name.c_str());
}

}  // namespace

bool knowsCharacterSet(const std::string& name) {
  iconv_t converter = openDecoder(name);
  if (converter == kNoConverter) return false;
  iconv_close(converter);
  return true;
}

DecodedText decodeCharacterSet(std::string_view bytes, const std::string& name) {
  DecodedText decoded;
  iconv_t converter = openDecoder(name);
  if (converter == kNoConverter) {
    decoded.badOffset = 0;
    return decoded;
  }
  decoded.utf8.reserve(bytes.size() + bytes.size() / 2);
  std::string buffer(64 * 1024, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0 && !decoded.badOffset) {
    char* out = buffer.data();
    size_t outLeft = buffer.size();
    size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    decoded.utf8.append(buffer.data(), out);
    if (result == static_cast<size_t>(-1) && errno != E2BIG) decoded.badOffset = bytes.size() - inLeft;
  }
  char* out = buffer.data();
  size_t outLeft = buffer.size();
  if (!decoded.badOffset && iconv(converter, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1))
    decoded.utf8.append(buffer.data(), out);  // what ends a shift state, if anything
  iconv_close(converter);
  return decoded;
}

}  // namespace vuex::pack
