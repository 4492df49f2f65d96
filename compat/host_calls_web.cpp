// The web page: the program runs alone in the page, over emscripten's
// in-memory file system, with no other process; the calls take their
// portable forms.
#include "compat/host_calls.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The path the page's loader wrote the program file to (web/loader.js), as
// a C string that the caller frees; null before the loader has run.
// clang-format off
EM_JS(char*, loadedProgramPath, (), {
  if (typeof vuexLoadedProgramPath !== "string" || vuexLoadedProgramPath === "") return 0;
  const size = lengthBytesUTF8(vuexLoadedProgramPath) + 1;
  const text = _malloc(size);
  stringToUTF8(vuexLoadedProgramPath, text, size);
  return text;
});
// clang-format on

}  // namespace

namespace vuex::host {

std::string runningProgramPath() {
  char* path = loadedProgramPath();
  if (path == nullptr) return {};
  std::string text = path;
  std::free(path);
  return text;
}

int closeOnExecPipe(int ends[2]) {
  if (pipe(ends) != 0) return errno;
  for (int n = 0; n < 2; ++n) fcntl(ends[n], F_SETFD, FD_CLOEXEC);
  return 0;
}

int anonymousFile(const std::string& directory) {
  std::string name = directory + "/.vuex-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// No other program shares the page's files, so nothing can take the name
// between the look and the rename.
int renameNoReplace(const std::string& from, const std::string& to) {
  struct stat info {};
  if (lstat(to.c_str(), &info) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The page starts no processes.
bool processGroupRuns(pid_t) { return false; }

}  // namespace vuex::host
