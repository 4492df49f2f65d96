// POSIX paths are bytes: they go to the host as they are.
#include "document/host_file.h"

namespace vuex {

std::filesystem::path hostFilePath(const std::string& hostPath) { return std::filesystem::path(hostPath); }

std::FILE* openHostFile(const std::string& hostPath, const char* mode) { return std::fopen(hostPath.c_str(), mode); }

}  // namespace vuex
