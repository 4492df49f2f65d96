// Host paths as bytes, as POSIX has them and the web page's memory file
// system takes them: listing, joining and splitting them, and asking for a
// folder.
#include "document/host_file.h"

#include <dirent.h>
#include <sys/stat.h>

namespace vuex {

std::filesystem::path hostFilePath(const std::string& hostPath) { return std::filesystem::path(hostPath); }

std::vector<std::string> hostDirectoryEntries(const std::string& hostDirectory) {
  std::vector<std::string> entries;
  DIR* dir = opendir(hostDirectory.c_str());
  if (dir == nullptr) return entries;
  while (dirent* entry = readdir(dir)) {
    std::string entryName = entry->d_name;
    if (entryName != "." && entryName != "..") entries.push_back(entryName);
  }
  closedir(dir);
  return entries;
}

std::string joinHostPath(const std::string& directory, const std::string& entry) {
  return directory == "/" ? "/" + entry : directory + "/" + entry;
}

std::string hostFolderOf(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool isHostDirectory(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace vuex
