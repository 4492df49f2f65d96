// What a program file carries, as vuex-pack info prints it (tools/pack_info.cpp).
#pragma once

#include <string>

namespace vuex::pack {

// The `key: value` lines that `vuex-pack info` prints. Throws PackError.
std::string describeProgram(const std::string& path);

}  // namespace vuex::pack
