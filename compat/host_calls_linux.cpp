// Linux: the host calls over /proc, pipe2, O_TMPFILE and renameat2.
#include "compat/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace vuex::host {

std::string runningProgramPath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

int closeOnExecPipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0 ? 0 : errno; }

int anonymousFile(const std::string& directory) {
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = directory + "/.vuex-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

int renameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without it: a second name fails as well when the name is taken.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

bool processGroupRuns(pid_t group) {
  if (kill(-group, 0) != 0) return false;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return true;
  bool runs = false;
  while (dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t end = text.rfind(')');
    char state = 0;
    long parent = 0, processGroup = 0;
    if (end == std::string::npos ||
        std::sscanf(text.c_str() + end + 1, " %c %ld %ld", &state, &parent, &processGroup) != 3)
      continue;
    if (processGroup == group && state != 'Z') {
      runs = true;
      break;
    }
  }
  closedir(processes);
  return runs;
}

}  // namespace vuex::host
