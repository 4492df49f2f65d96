// Where vuex-pack finds its viewer: the installed path, then beside itself.
#include "tools/viewer_lookup.h"

#include <gtest/gtest.h>

#include "tests/fixtures/program_files.h"
#include "tools/pack.h"

namespace vuex::pack {
namespace {

using testing::TempDir;
using testing::writeBytes;

TEST(ViewerLookup, InstalledPathThenBesideItself) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "lib");
  std::filesystem::create_directories(dir.path() / "bin");
  std::filesystem::create_directories(dir.path() / "alone");
  std::string installed = dir.file("lib/vuex"), beside = dir.file("bin/vuex");
  writeBytes(installed, "installed");
  writeBytes(beside, "beside");
  struct Case {
    std::string installedPath, selfPath, found;
  } cases[] = {
      {installed, dir.file("bin/vuex-pack"), installed},
      {dir.file("lib/missing"), dir.file("bin/vuex-pack"), beside},
      {"", dir.file("bin/vuex-pack"), beside},
      {installed, dir.file("alone/vuex-pack"), installed},
      {dir.file("lib"), dir.file("bin/vuex-pack"), beside},  // a directory is no viewer
  };
  for (const Case& c : cases) EXPECT_EQ(findViewer(c.installedPath, c.selfPath), c.found) << c.installedPath;
}

TEST(ViewerLookup, NoViewerNamesThePlacesLookedAt) {
  TempDir dir;
  try {
    findViewer(dir.file("usr/bin/vuex"), dir.file("bin/vuex-pack"));
    ADD_FAILURE() << "no error";
  } catch (const PackError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot find the viewer (no " + dir.file("usr/bin/vuex") + " or " +
                                             dir.file("bin/vuex") + "); name it with --viewer FILE");
  }
}

}  // namespace
}  // namespace vuex::pack
