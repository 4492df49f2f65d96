// The builder's atomic file on POSIX: written under a temporary name beside
// its final path and renamed over it, or written into a FIFO or a device.
#include "tools/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "output/replacement_file.h"
#include "tools/pack_error.h"

namespace vuex::pack {

namespace fs = std::filesystem;

namespace {
std::string systemError() { return std::strerror(errno); }
}  // namespace

namespace {

// How a write reaches the output name. A regular file or a new name is
// replaced whole (a link to a file, or to nothing, is itself replaced, its
// target left alone); a FIFO or a character device, named or linked to, is
// written into as it is, the way cp does; anything else is refused.
enum class OutputWay { replace, writeInto, refuse };

bool writtenInto(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

OutputWay outputWay(const std::string& path, std::string& refusal) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return OutputWay::replace;
  if (S_ISREG(status.st_mode)) return OutputWay::replace;
  if (writtenInto(status.st_mode)) return OutputWay::writeInto;
  refusal = S_ISDIR(status.st_mode)    ? "it is a directory"
            : S_ISBLK(status.st_mode)  ? "it is a block device"
            : S_ISSOCK(status.st_mode) ? "it is a socket"
                                       : "it is not a file";
  return OutputWay::refuse;
}

// The FIFO or device at path, opened for writing; -1 with errno set when it
// cannot be. A name that became a file of another kind since it was looked at
// is not written over from its start.
int openInPlace(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fd;
  struct stat status;
  if (::fstat(fd, &status) == 0 && writtenInto(status.st_mode)) return fd;
  ::close(fd);
  throw PackError("cannot write " + path + ": it became another kind of file while it was opened");
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : path_(path) {
  std::string refusal;
  switch (outputWay(path, refusal)) {
    case OutputWay::refuse:
      throw PackError("cannot write " + path + ": " + refusal);
    case OutputWay::writeInto:
      handle_ = openInPlace(path);
      break;
    case OutputWay::replace:
      handle_ = createBeside(path, "." + fs::path(path).filename().string() + ".", temporary_);
      break;
  }
  if (handle_ < 0) fail();
}

AtomicFile::~AtomicFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void AtomicFile::commit(unsigned mode) {
  flush();
  int fd = static_cast<int>(handle_);
  handle_ = -1;
  if (temporary_.empty()) {
    // A FIFO or a device keeps its own permissions; closing it is the last write.
    if (::close(fd) != 0) fail();
    committed_ = true;
    return;
  }
  if (::fchmod(fd, mode) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    fail();
  }
  if (int error = renameIntoPlace(fd, temporary_, path_); error != 0) {
    errno = error;
    fail();
  }
  committed_ = true;
}

void AtomicFile::fail() { throw PackError("cannot write " + path_ + ": " + systemError()); }

void AtomicFile::writeAll(std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail();
    done += static_cast<size_t>(n);
  }
}

}  // namespace vuex::pack
