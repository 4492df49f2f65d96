// Host paths as the file services hand them out (UTF-8 text), opened by the
// standard library and C streams: the platform layer turns them into the
// host's own path form.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace vuex {

std::filesystem::path hostFilePath(const std::string& hostPath);
std::FILE* openHostFile(const std::string& hostPath, const char* mode);

}  // namespace vuex
