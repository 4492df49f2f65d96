// The builder's host file operations on POSIX.
#include "tools/pack_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "compat/host_calls.h"
#include "output/replacement_file.h"
#include "tools/pack.h"
#include "tools/progress_line.h"

namespace vuex::pack {

namespace fs = std::filesystem;

namespace {
std::string systemError() { return std::strerror(errno); }
}  // namespace

std::string runningProgramPath() { return host::runningProgramPath(); }

std::vector<std::string> commandArguments(int argc, char** argv) { return {argv, argv + argc}; }

unsigned lessUmask(unsigned mode) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mode & ~static_cast<unsigned>(mask);
}

// The device and inode of a file, when it exists.
std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat status;
  int result = path == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(path.c_str(), &status);
  if (result != 0) return std::nullopt;
  return FileIdentity(status.st_dev, status.st_ino);
}

std::optional<std::time_t> modificationTime(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mtime;
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string reserveTemporaryFile(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw PackError("cannot make a temporary file " + pattern + ": " + systemError());
  ::close(fd);
  return pattern;
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::string readFile(const std::string& path) {
  bool fromStdin = path == "-";
  std::string name = fromStdin ? std::string("standard input") : path;
  int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PackError("cannot read " + name + ": " + systemError());
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    if (!fromStdin) ::close(fd);
    throw PackError("cannot read " + name + ": it is a directory");
  }
  // A regular file is read into one buffer of its size (one byte more, to
  // see the end); other input grows by half each time it fills.
  std::string bytes(S_ISREG(status.st_mode) ? static_cast<size_t>(status.st_size) + 1 : 65536, '\0');
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() + std::max<size_t>(65536, bytes.size() / 2));
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string message = "cannot read " + name + ": " + systemError();
      if (!fromStdin) ::close(fd);
      throw PackError(message);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (!fromStdin) ::close(fd);
  bytes.resize(done);
  return bytes;
}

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

void ignoreWriteSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

// A terminal takes the UTF-8 bytes as they are.
void writeConsolesAsText() {}

void binaryStandardOutput() {}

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
