// The steps on an open file's descriptor that POSIX and the web page (whose
// memory file system takes the same calls) give the destinations' life
// cycle alike: to disk, close, remove, copy, size, cut back, empty.
#include "output/destination.h"
#include "output/destination_platform.h"
#include "output/destination_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vuex {

std::string reasonOf(int error) { return std::strerror(error); }

std::string syncToDisk(int fd) { return fsync(fd) == 0 ? "" : reasonOf(errno); }

void closeDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void removeFile(const std::string& hostPath) { unlink(hostPath.c_str()); }

bool copyAll(int from, int to) {
  if (lseek(from, 0, SEEK_SET) != 0 || lseek(to, 0, SEEK_SET) != 0) return false;
  std::vector<char> buffer(1 << 16);
  while (true) {
    ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

std::int64_t openFileSize(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? info.st_size : -1;
}

// An appended file back at its old size, or gone when this copy created it.
bool cutBackAppend(Destination& destination) {
  if (destination.created) {
    unlink(destination.finalPath.c_str());
    return true;
  }
  return ftruncate(destination.fd, destination.oldSize) == 0;
}

bool emptyFile(int fd) { return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0; }

}  // namespace vuex
