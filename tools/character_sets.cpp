// POSIX: other character sets are read into UTF-8 by the C library's iconv.
#include "tools/character_sets.h"

#include <errno.h>
#include <iconv.h>

namespace vuex::pack {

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
