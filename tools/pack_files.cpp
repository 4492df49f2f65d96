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
#include "tools/pack_error.h"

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

void ignoreWriteSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
}

// A terminal takes the UTF-8 bytes as they are.
void writeConsolesAsText() {}

void binaryStandardOutput() {}

}  // namespace vuex::pack
