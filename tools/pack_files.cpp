// The builder's host file operations on POSIX: the running program's path and
// a file replaced whole through a synced temporary file and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/pack.h"

namespace vuex::pack {

namespace fs = std::filesystem;

std::string runningProgramPath() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  auto systemError = [] { return std::string(std::strerror(errno)); };
  fs::path target(path);
  fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temporary = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temporary.data());
  if (fd < 0) throw PackError("cannot write " + path + ": " + systemError());
  auto fail = [&](const std::string& what) {
    std::string message = "cannot write " + path + ": " + what;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    throw PackError(message);
  };
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(systemError());
    done += static_cast<size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) fail(systemError());
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) fail(systemError());
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail(systemError());
  int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace vuex::pack
