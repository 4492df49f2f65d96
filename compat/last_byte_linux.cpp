// Linux: the C library's memrchr (the BSDs have it too; macOS has not).
#include "compat/last_byte.h"

#include <cstring>

namespace vuex {

const char* lastByte(const char* data, char byte, size_t size) {
  return static_cast<const char*>(memrchr(data, static_cast<unsigned char>(byte), size));
}

}  // namespace vuex
