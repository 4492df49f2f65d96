// POSIX: paths are bytes and go to the host as they are.
#include "document/host_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

bool isHostDirectory(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::FILE* openHostFileForReading(const std::string& hostPath) { return std::fopen(hostPath.c_str(), "rbe"); }

HostFileContents readPlainHostFile(const std::string& hostPath, size_t limit) {
  HostFileContents file;
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return file;
  file.opened = true;
  struct stat info {};
  file.plainFile = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  file.trusted = (info.st_uid == geteuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  if (file.plainFile && file.trusted) {
    file.bytes.assign(limit + 1, '\0');
    size_t got = 0;
    while (got < file.bytes.size()) {
      ssize_t n = read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    file.tooLarge = got > limit;
    file.bytes.resize(std::min(got, limit));
  }
  close(fd);
  return file;
}

// The first object dl_iterate_phdr reports is the program itself.
uint64_t imageAddress(const volatile void* object) {
  uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        *static_cast<uintptr_t*>(data) = info->dlpi_addr;
        return 1;
      },
      &bias);
  return reinterpret_cast<uintptr_t>(object) - bias;
}

}  // namespace vuex
