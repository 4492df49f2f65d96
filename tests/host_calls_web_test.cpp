// The web page's host calls: the program's own file is the one the page's
// loader names, and the file calls work in the page's files.
#include "compat/host_calls.h"

#include <emscripten.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "document/file_services.h"
#include "tests/fixtures/viewer_fixture.h"

namespace fs = std::filesystem;

// The tests name their temporary files by the process id; emscripten's is
// always 42, so two runs at once (two worktrees) would share them: node's own.
// clang-format off
EM_JS(int, nodeProcessId, (), { return process.pid; });
// clang-format on
extern "C" pid_t getpid(void) { return nodeProcessId(); }

namespace vuex {
namespace {

// Emscripten's umask starts at 0777, where a POSIX process inherits its
// user's, 022 as a rule; the tests of the builder's file modes run with that.
const mode_t kUsualMask [[maybe_unused]] = umask(022);

// clang-format off
EM_JS(void, nameLoadedProgram, (const char* path), { vuexLoadedProgramPath = UTF8ToString(path); });
EM_JS(char*, loadedProgram, (), {
  const size = lengthBytesUTF8(vuexLoadedProgramPath) + 1;
  const out = _malloc(size);
  stringToUTF8(vuexLoadedProgramPath, out, size);
  return out;
});
// clang-format on

struct LoaderPath {
  LoaderPath() {
    char* path = loadedProgram();
    saved = path;
    free(path);
  }
  ~LoaderPath() { nameLoadedProgram(saved.c_str()); }
  std::string saved;
};

TEST(WebHostCalls, TheRunningProgramIsTheFileTheLoaderNames) {
  LoaderPath keep;
  for (const char* path : {"/vuex/notes.html", "/vuex/Release notes 1994.html", ""}) {
    nameLoadedProgram(path);
    EXPECT_EQ(host::runningProgramPath(), path);
  }
  nameLoadedProgram("/vuex/notes.html");
  FileServices files;
  EXPECT_EQ(files.programHostPath(), "/vuex/notes.html");
  EXPECT_EQ(files.programPath(), "C:\\VUEX\\NOTES.HTML");
}

TEST(WebHostCalls, RenameNoReplaceKeepsAFileThatIsThere) {
  fs::path dir = fs::temp_directory_path() / ("vuex-web-calls-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "from") << "new";
  std::ofstream(dir / "taken") << "old";
  EXPECT_EQ(host::renameNoReplace((dir / "from").string(), (dir / "taken").string()), EEXIST);
  EXPECT_EQ(testing::readAll(dir / "taken"), "old");
  EXPECT_EQ(host::renameNoReplace((dir / "from").string(), (dir / "free").string()), 0);
  EXPECT_EQ(testing::readAll(dir / "free"), "new");
  EXPECT_FALSE(fs::exists(dir / "from"));
  EXPECT_EQ(host::renameNoReplace((dir / "gone").string(), (dir / "other").string()), ENOENT);
  fs::remove_all(dir);
}

TEST(WebHostCalls, AnAnonymousFileLeavesNoName) {
  fs::path dir = fs::temp_directory_path() / ("vuex-web-anon-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  int fd = host::anonymousFile(dir.string());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "kept", 4), 4);
  EXPECT_TRUE(fs::is_empty(dir));
  close(fd);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vuex
