// Where vuex-pack finds its viewer: the installed path, then beside itself;
// another platform's viewer for --target; the warnings about a Windows
// program named without .exe and a page without .html.
#include "tools/viewer_lookup.h"

#include <gtest/gtest.h>

#include "tests/fixtures/pack_run.h"
#include "tests/fixtures/program_files.h"
#include "tests/fixtures/program_pages.h"
#include "tools/pack.h"

namespace vuex::pack {
namespace {

using testing::TempDir;
using testing::pack;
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

// The same lookup whichever platform the test runs on: the host is a parameter.
TEST(ViewerLookup, TargetViewerOfEitherPlatform) {
  TempDir dir;
  for (const char* folder : {"build/bin", "build-win/bin", "lib", "win", "linux"})
    std::filesystem::create_directories(dir.path() / folder);
  for (const char* file : {"build/bin/vuex", "build-win/bin/vuex.exe", "lib/vuex", "lib/vuex.exe", "win/vuex.exe",
                           "linux/vuex"})
    writeBytes(dir.file(file), file);
  struct Case {
    const char* what;
    std::string target, host, installedPath, selfPath, found;
  } cases[] = {
      {"the host's own: the default viewer", "linux", "linux", "", dir.file("build/bin/vuex-pack"),
       dir.file("build/bin/vuex")},
      {"the host's own on Windows", "windows", "windows", "", dir.file("win/vuex-pack.exe"), dir.file("win/vuex.exe")},
      {"the host's own prefers the installed one", "linux", "linux", dir.file("lib/vuex"),
       dir.file("build/bin/vuex-pack"), dir.file("lib/vuex")},
      {"Windows from the Linux build tree", "windows", "linux", "", dir.file("build/bin/vuex-pack"),
       dir.file("build-win/bin/vuex.exe")},
      {"Linux from the Windows build tree", "linux", "windows", "", dir.file("build-win/bin/vuex-pack.exe"),
       dir.file("build/bin/vuex")},
      {"Linux beside vuex-pack.exe", "linux", "windows", "", dir.file("linux/vuex-pack.exe"), dir.file("linux/vuex")},
      {"Windows beside vuex-pack", "windows", "linux", "", dir.file("win/vuex-pack"), dir.file("win/vuex.exe")},
      {"Windows beside the installed viewer", "windows", "linux", dir.file("lib/vuex"), dir.file("linux/vuex-pack"),
       dir.file("lib/vuex.exe")},
      {"Linux beside the installed viewer", "linux", "windows", dir.file("lib/vuex.exe"),
       dir.file("win/vuex-pack.exe"), dir.file("lib/vuex")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findTargetViewer(c.target, c.host, c.installedPath, c.selfPath), c.found) << c.what;
}

// The web's viewer is a page: beside vuex-pack, where it is installed among
// the data files, or in the web build beside the build tree of either platform.
TEST(ViewerLookup, TheWebViewerPage) {
  TempDir dir;
  for (const char* folder : {"build/bin", "build-win/bin", "build-web/bin", "share/vuex", "bin", "zip"})
    std::filesystem::create_directories(dir.path() / folder);
  for (const char* file : {"build/bin/vuex", "build-web/bin/vuex.html", "share/vuex/vuex.html", "bin/vuex",
                           "zip/vuex.html"})
    writeBytes(dir.file(file), file);
  const std::string installedWeb = dir.file("share/vuex/vuex.html");
  struct Case {
    const char* what;
    std::string host, installedPath, selfPath, installedWebPath, found;
  } cases[] = {
      {"from the Linux build tree", "linux", "", dir.file("build/bin/vuex-pack"), "", dir.file("build-web/bin/vuex.html")},
      {"from the Windows build tree", "windows", "", dir.file("build-win/bin/vuex-pack.exe"), "",
       dir.file("build-web/bin/vuex.html")},
      {"installed", "linux", dir.file("bin/vuex"), dir.file("bin/vuex-pack"), installedWeb, installedWeb},
      {"beside vuex-pack.exe", "windows", "", dir.file("zip/vuex-pack.exe"), "", dir.file("zip/vuex.html")},
      {"beside vuex-pack before the installed one", "linux", "", dir.file("zip/vuex-pack"), installedWeb,
       dir.file("zip/vuex.html")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findTargetViewer("web", c.host, c.installedPath, c.selfPath, c.installedWebPath), c.found) << c.what;
  TempDir empty;
  try {
    findTargetViewer("web", "linux", empty.file("usr/bin/vuex"), empty.file("usr/bin/vuex-pack"),
                     empty.file("usr/share/vuex/vuex.html"));
    ADD_FAILURE() << "no error";
  } catch (const PackError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot find the web viewer vuex.html (no " + empty.file("usr/bin/vuex.html") + ", " +
                  empty.file("usr/share/vuex/vuex.html") + ", " + empty.file("build-web/bin/vuex.html") +
                  "; make web builds it); name it with --viewer FILE");
  }
}

TEST(ViewerLookup, NoTargetViewerNamesThePlacesAndTheWayOut) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "w/bin");
  writeBytes(dir.file("w/bin/vuex.exe"), "the Windows viewer, no Linux one");
  struct Case {
    std::string target, host, selfPath, message;
  } cases[] = {
      {"linux", "windows", dir.file("w/bin/vuex-pack.exe"),
       "cannot find the Linux viewer vuex (no " + dir.file("w/bin/vuex") + ", " + dir.file("build/bin/vuex") +
           "; make builds it); name it with --viewer FILE"},
      {"windows", "linux", dir.file("l/bin/vuex-pack"),
       "cannot find the Windows viewer vuex.exe (no " + dir.file("l/bin/vuex.exe") + ", " +
           dir.file("build-win/bin/vuex.exe") + "; make windows builds it); name it with --viewer FILE"},
  };
  for (const Case& c : cases) {
    try {
      std::string found = findTargetViewer(c.target, c.host, "", c.selfPath);
      ADD_FAILURE() << c.target << ": found " << found;
    } catch (const PackError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  EXPECT_THROW(findTargetViewer("dos", "linux", "", dir.file("w/bin/vuex-pack")), UsageError);
}

// This vuex-pack's own platform: what --target takes without a viewer of another.
TEST(ViewerLookup, HostTargetIsThisPlatform) {
#ifdef _WIN32
  EXPECT_STREQ(kHostTarget, "windows");
#else
  EXPECT_STREQ(kHostTarget, "linux");
#endif
}

std::string windowsViewer() {
  return testing::peImage({.size = 8192, .sections = {{1024, 4096}}});
}

TEST(ProgramNameWarning, WindowsProgramsWithoutExe) {
  const std::string windows = windowsViewer();
  const std::string elf = testing::elf64(4096, 64, {{0, 4096}}, 0, {});
  const std::string dos = testing::mzImage(0, 4);  // an MZ file that names no PE header
  const std::string page = testing::pageCarrying(testing::wasmViewer());
  auto pageWarning = [](const std::string& name) {
    return "vuex-pack: warning: " + name +
           " is a web page, and its name does not end in .html or .htm: a browser may show it as text instead of "
           "opening it as a page\n";
  };
  const std::string warning = "vuex-pack: warning: notes is a Windows program, and its name does not end in .exe: "
                              "cmd.exe does not run it by that name\n";
  struct Case {
    std::string output;
    const std::string& program;
    std::string warning;
  } cases[] = {
      {"notes", windows, warning},
      {"notes.exe", windows, ""},
      {"NOTES.EXE", windows, ""},
      {"dir/Notes.Exe", windows, ""},
      {"notes.exe.txt", windows, "vuex-pack: warning: notes.exe.txt is a Windows program, and its name does not end "
                                 "in .exe: cmd.exe does not run it by that name\n"},
      {"notes", elf, ""},
      {"notes.txt", elf, ""},
      {"Notes.HTML", elf, "vuex-pack: warning: Notes.HTML is a Linux program, not a web page: --target web makes a page\n"},
      {"notes.htm", elf, "vuex-pack: warning: notes.htm is a Linux program, not a web page: --target web makes a page\n"},
      {"notes.exe", elf, "vuex-pack: warning: notes.exe is a Linux program, not a Windows one: --target windows "
                         "makes a Windows program\n"},
      {"notes", dos, ""},
      {"NOTES.EXE", dos, ""},
      {"notes.html", dos, ""},
      {"notes.html", page, ""},
      {"NOTES.HTM", page, ""},
      {"notes.exe", page, pageWarning("notes.exe")},
      {"notes", page, pageWarning("notes")},
      {"notes.htm.txt", page, pageWarning("notes.htm.txt")},
      {"notes.html", windows, "vuex-pack: warning: notes.html is a Windows program, and its name does not end in "
                              ".exe: cmd.exe does not run it by that name\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(programNameWarning(c.output, c.program), c.warning) << c.output;
}

// A build into a Windows viewer warns, and still writes the program.
TEST(ProgramNameWarning, BuildWarns) {
  TempDir dir;
  writeBytes(dir.file("vuex.exe"), windowsViewer());
  writeBytes(dir.file("notes.txt"), "one line\n");
  for (const char* output : {"notes", "NOTES.EXE"}) {
    testing::PackRun build = pack({"build", dir.file("notes.txt"), "-o", dir.file(output), "--viewer",
                                   dir.file("vuex.exe"), "--title", "t", "--date", "d"});
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(build.err, programNameWarning(dir.file(output), windowsViewer())) << output;
    EXPECT_TRUE(std::filesystem::exists(dir.file(output))) << output;
  }
}

}  // namespace
}  // namespace vuex::pack
