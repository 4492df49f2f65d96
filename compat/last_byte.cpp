// For a C library without memrchr (Windows, macOS): a backward scan.
#include "compat/last_byte.h"

namespace vuex {

const char* lastByte(const char* data, char byte, size_t size) {
  for (size_t at = size; at > 0; --at)
    if (data[at - 1] == byte) return data + at - 1;
  return nullptr;
}

}  // namespace vuex
