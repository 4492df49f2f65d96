// Windows: the system's best-fit conversion into code page 437.
#include "tools/transliterator.h"

#include <windows.h>

#include "document/wide_text_windows.h"

namespace vuex::pack {

struct Transliterator::State {};

std::string withoutLineBytes(std::string converted) {
  return converted.find_first_of("\r\n\x1a") == std::string::npos ? converted : "?";
}

Transliterator::Transliterator() : state_(std::make_unique<State>()) {}
Transliterator::~Transliterator() = default;

std::string Transliterator::convert(std::string_view utf8) {
  std::wstring wide = widen(utf8);
  if (wide.empty()) return "?";
  char out[32];
  BOOL usedDefault = FALSE;
  int length = WideCharToMultiByte(437, 0, wide.data(), static_cast<int>(wide.size()), out, sizeof out, "?",
                                   &usedDefault);
  if (length <= 0 || usedDefault) return "?";
  return withoutLineBytes(std::string(out, static_cast<size_t>(length)));
}

}  // namespace vuex::pack
