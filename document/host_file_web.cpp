// The web page: files of the page's memory file system, whose paths are
// bytes as on POSIX (host_paths.cpp). No other user shares the page's
// files, so nothing is distrusted, and the program's objects stand at their
// own addresses in the module's memory.
#include "document/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vuex {

std::FILE* openHostFileForReading(const std::string& hostPath) { return std::fopen(hostPath.c_str(), "rb"); }

HostFileContents readPlainHostFile(const std::string& hostPath, size_t limit) {
  HostFileContents file;
  int fd = open(hostPath.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return file;
  file.opened = true;
  struct stat info {};
  bool known = fstat(fd, &info) == 0;
  file.directory = known && S_ISDIR(info.st_mode);
  file.plainFile = known && S_ISREG(info.st_mode);
  if (file.plainFile) {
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

uint64_t imageAddress(const volatile void* object) { return reinterpret_cast<uintptr_t>(object); }

}  // namespace vuex
