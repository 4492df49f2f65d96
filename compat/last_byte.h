// The last place of a byte in a block of memory, as fast as the host's C
// library finds it: memrchr where there is one (last_byte_linux.cpp), a
// backward scan elsewhere (last_byte.cpp: Windows, macOS).
#pragma once

#include <cstddef>

namespace vuex {

const char* lastByte(const char* data, char byte, size_t size);

}  // namespace vuex
