// Windows paths: the UTF-8 host path becomes UTF-16 for the wide API.
#include "document/host_file.h"

#include "document/wide_text_windows.h"

namespace vuex {

std::filesystem::path hostFilePath(const std::string& hostPath) { return std::filesystem::path(widen(hostPath)); }

std::FILE* openHostFile(const std::string& hostPath, const char* mode) {
  return _wfopen(widen(hostPath).c_str(), widen(mode).c_str());
}

}  // namespace vuex
