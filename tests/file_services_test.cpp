// File services: drives, directories and names answered from a temporary
// directory that stands for drive C, with \WORK as its current directory.
#include "document/file_services.h"

#include "document/file_name_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace vuex {
namespace {

struct TempDrive {
  TempDrive() {
    root = fs::temp_directory_path() / ("vuex-files-" + std::to_string(::getpid()) + "-" + std::to_string(++serial()));
    fs::create_directories(root / "WORK" / "SUB");
    touch("WORK/report.text");
    touch("WORK/verylongname.txt");
    touch("WORK/out");
    touch("WORK/Mixed.Case");
  }
  ~TempDrive() { fs::remove_all(root); }
  void touch(const std::string& relative) const { std::ofstream(root / relative) << "x"; }
  std::string host(const std::string& relative) const { return (root / relative).string(); }
  static int& serial() {
    static int n = 0;
    return n;
  }
  fs::path root;
};

struct FileServicesTest : ::testing::Test {
  FileServicesTest() {
    files.setDrive('C', drive.root.string());
    files.setCurrentDirectory('C', "\\WORK");
  }
  TempDrive drive;
  FileServices files;
};

TEST(FileServicesDefaults, DriveCIsTheHostRootWithTheWorkingDirectory) {
  FileServices files;
  std::string expected = fs::current_path().string();
  for (char& c : expected) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  EXPECT_EQ(files.currentDrive(), "C");
  EXPECT_EQ(files.currentDirectory(""), expected);
  EXPECT_EQ(files.hostPath("C:\\"), "/");
  EXPECT_EQ(files.directoryExists("D:"), 0);
}

TEST(FileServicesDefaults, ProgramPathIsTheOwnFileInDosForm) {
  FileServices files;
  std::string own = fs::read_symlink("/proc/self/exe").string();
  ASSERT_EQ(files.programHostPath(), own);
  std::string path = files.programPath();
  ASSERT_EQ(path.size(), own.size() + 2);
  EXPECT_EQ(path.substr(0, 3), "C:\\");
  EXPECT_EQ(path.find('/'), std::string::npos);
  EXPECT_EQ(files.hostPath(path), own);  // the name opens exactly that file

  files.setProgramHostPath("/tools/prog.exe");
  EXPECT_EQ(files.programPath(), "C:\\TOOLS\\PROG.EXE");
  EXPECT_EQ(files.programPath().size(), 17u);
}

TEST_F(FileServicesTest, FileExists) {
  struct Case {
    std::string name;
    int answer;
  } cases[] = {
      {"", 0},
      {"report.text", -1},
      {"REPORT.TEXT", -1},
      {"C:\\WORK\\REPORT.TEX", 0},  // never reached through an 8.3 cut
      {"..\\work\\out", -1},
      {"c:/work/out", -1},
      {"sub", 0},  // a directory
      {"*.text", 0},
      {"report.tex?", 0},
      {"missing.txt", 0},
      {"q:report.text", 0},
      {"C:\\WORK\\NOPE\\out", 0},
      {"C:\\WORK\\out\\", 0},
      {std::string("out\0junk", 8), -1},  // the name ends at a byte 0
  };
  for (const Case& c : cases) EXPECT_EQ(files.fileExists(c.name), c.answer) << c.name;
}

TEST_F(FileServicesTest, LongNamesAreLookedUpWhole) {
  std::string dir = "WORK/" + std::string(40, 'd') + "/" + std::string(40, 'e');
  std::filesystem::create_directories(drive.host(dir));
  drive.touch(dir + "/OUT.TXT");
  std::string dosDir = "C:\\WORK\\" + std::string(40, 'D') + "\\" + std::string(40, 'E');
  EXPECT_GT(dosDir.size(), 79u);
  EXPECT_EQ(files.fileExists(dosDir + "\\OUT.TXT"), -1);
  EXPECT_EQ(files.fileExists(dosDir + "\\OUT.TXTX"), 0);
  EXPECT_EQ(files.directoryExists(dosDir), -1);
}

TEST_F(FileServicesTest, DirectoryExists) {
  files.setDrive('D', drive.host("WORK/SUB"));
  struct Case {
    std::string name;
    int answer;
  } cases[] = {
      {"", 0},
      {"\\", -1},
      {"C:", -1},
      {"c:\\", -1},
      {"D:", -1},
      {"d:\\", -1},
      {"Q:", 0},
      {"Q:\\", 0},
      {"C:\\WORK", -1},
      {"c:\\work\\sub", -1},
      {"C:\\WORK\\", 0},  // a trailing backslash finds nothing
      {"C:\\WORK\\*", 0},
      {"C:\\W?RK", 0},
      {"SUB", -1},
      {".", -1},
      {"report.text", 0},  // a file
      {"C:\\WORK\\NOPE", 0},
      {"Q:\\WORK", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(files.directoryExists(c.name), c.answer) << c.name;
  EXPECT_EQ(files.currentDrive(), "C");
}

TEST_F(FileServicesTest, CurrentDirectoryAndSelectDrive) {
  files.setDrive('d', drive.host("WORK/SUB"));
  EXPECT_EQ(files.currentDirectory(""), "\\WORK");
  EXPECT_EQ(files.currentDirectory("c"), "\\WORK");
  EXPECT_EQ(files.currentDirectory("D"), "\\");
  EXPECT_EQ(files.currentDirectory("Q"), "");

  files.selectDrive("Q");
  EXPECT_EQ(files.currentDrive(), "C");
  files.selectDrive("");
  EXPECT_EQ(files.currentDrive(), "C");
  files.selectDrive("d");
  EXPECT_EQ(files.currentDrive(), "D");
  EXPECT_EQ(files.currentDirectory(""), "\\");
  files.removeDrive('D');
  EXPECT_EQ(files.currentDirectory("D"), "");
}

TEST_F(FileServicesTest, HostPathMatchesFilesByCaseAndFoldersAlsoByTheirCut) {
  fs::create_directories(drive.host("WORK/Long Folder Name.d"));
  fs::create_directories(drive.host("WORK/twofolders.one"));
  fs::create_directories(drive.host("WORK/twofolders.two"));
  fs::create_directories(drive.host("WORK/Pd"));
  drive.touch("WORK/notes.txt.bak");
  struct Case {
    std::string dosName;
    std::string host;  // relative to the drive; "-" for no answer
  } cases[] = {
      {"C:\\WORK\\REPORT.TEX", "WORK/REPORT.TEX"},  // a new file, not report.text
      {"C:\\WORK\\VERYLONG.TXT", "WORK/VERYLONG.TXT"},
      {"C:\\WORK\\NOTES.TXT", "WORK/NOTES.TXT"},  // not notes.txt.bak
      {"C:\\WORK\\REPORT.TEXT", "WORK/report.text"},
      {"C:\\WORK\\MIXED.CASE", "WORK/Mixed.Case"},
      {"C:\\WORK\\OUT.", "WORK/out"},  // "OUT." is the file OUT
      {"C:\\WORK\\NEW.", "WORK/NEW"},  // a new name loses its bare "."
      {"C:\\WORK\\NEW.TXT", "WORK/NEW.TXT"},
      {"SUB\\X.TXT", "WORK/SUB/X.TXT"},
      {"..\\X.TXT", "X.TXT"},
      {"\\WORK\\SUB", "WORK/SUB"},
      {"LONG FOL.D\\X.TXT", "WORK/Long Folder Name.d/X.TXT"},  // a folder through its cut
      {"PD\\X.TXT", "WORK/Pd/X.TXT"},
      {"TWOFOLDE.ONE\\X.TXT", "WORK/twofolders.one/X.TXT"},
      {"TWOFOLDE\\X.TXT", "-"},  // no folder cuts to this
      {"NOTES.TXT\\X.TXT", "-"},  // notes.txt.bak is a file, and cuts to NOTES.TXT only as a folder would
      {"C:\\NOPE\\X.TXT", "-"},
      {"C:\\WORK\\OUT\\X.TXT", "-"},  // a file is no directory
      {"Q:\\X.TXT", "-"},
      {"C:\\..\\X", "-"},
      {"C:\\WORK\\\\X", "-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(files.hostPath(c.dosName), c.host == "-" ? "" : drive.host(c.host)) << c.dosName;
}

TEST_F(FileServicesTest, AFolderCutThatTwoFoldersShareIsInvalid) {
  fs::create_directories(drive.host("WORK/documents.old"));
  fs::create_directories(drive.host("WORK/documents.older"));
  EXPECT_EQ(files.hostPath("DOCUMENT.OLD\\X.TXT"), "");
  EXPECT_EQ(files.directoryExists("DOCUMENT.OLD"), 0);
  fs::create_directories(drive.host("WORK/Pd"));
  fs::create_directories(drive.host("WORK/PD"));
  EXPECT_EQ(files.hostPath("PD\\X.TXT"), "");  // case twins among folders: no guess
}

TEST_F(FileServicesTest, FilesEqualIgnoringCaseAreNamedNotGuessed) {
  drive.touch("WORK/Report.Text");
  drive.touch("WORK/REPORT.TEXT");
  for (const char* name : {"C:\\WORK\\REPORT.TEXT", "C:\\WORK\\report.text", "report.text"}) {
    HostName resolved = files.resolveName(name);
    EXPECT_EQ(resolved.path, "") << name;
    std::vector<std::string> rivals = resolved.rivals;
    std::sort(rivals.begin(), rivals.end());
    EXPECT_EQ(rivals, (std::vector<std::string>{"REPORT.TEXT", "Report.Text", "report.text"})) << name;
    EXPECT_EQ(files.fileExists(name), 0) << name;
  }
  EXPECT_TRUE(files.resolveName("C:\\WORK\\OUT").rivals.empty());
}

// The program's own folder is taken by its host path, never looked up again
// by its MS-DOS form, which its case twins share; only the name in it is matched.
TEST_F(FileServicesTest, NamesInTheProgramFolderStartFromItsHostPath) {
  for (const char* sibling : {"Pd", "PD", "pd"}) fs::create_directories(drive.host(std::string("WORK/run/") + sibling));
  drive.touch("WORK/run/PD/VUEX.INI");
  drive.touch("WORK/run/pd/VUEX.INI");
  files.setProgramHostPath(drive.host("WORK/run/Pd/VIEWER"));
  struct Case {
    std::vector<std::string> inOwnFolder;
    std::string host;  // relative to the drive
    std::vector<std::string> rivals;
  } cases[] = {
      {{}, "WORK/run/Pd/VUEX.INI", {}},  // not there: the name as written, not a sibling's file
      {{"vuex.ini"}, "WORK/run/Pd/vuex.ini", {}},
      {{"VUEX.INI~", "vuex.ini.disabled", "vuex.initial", "vuex.ini.bak"}, "WORK/run/Pd/VUEX.INI", {}},
      {{"Vuex.Ini", "vuex.ini"}, "", {"Vuex.Ini", "vuex.ini"}},
  };
  for (const Case& c : cases) {
    for (const std::string& name : c.inOwnFolder) drive.touch("WORK/run/Pd/" + name);
    HostName resolved = files.resolveInProgramFolder("VUEX.INI");
    std::string label = c.inOwnFolder.empty() ? "none" : c.inOwnFolder.front();
    EXPECT_EQ(resolved.path, c.host.empty() ? "" : drive.host(c.host)) << label;
    std::sort(resolved.rivals.begin(), resolved.rivals.end());
    EXPECT_EQ(resolved.rivals, c.rivals) << label;
    for (const std::string& name : c.inOwnFolder) fs::remove(drive.host("WORK/run/Pd/" + name));
  }
  files.setProgramHostPath("");
  EXPECT_EQ(files.resolveInProgramFolder("VUEX.INI").path, "");
}

TEST_F(FileServicesTest, DeviceTableAndSpooler) {
  EXPECT_EQ(files.deviceHostPath("nul:"), "/dev/null");
  EXPECT_EQ(files.deviceHostPath("LPT2:"), "/dev/lp1");
  EXPECT_EQ(files.deviceHostPath("COM4:"), "/dev/ttyS3");
  EXPECT_EQ(files.deviceHostPath("AUX:"), "");
  files.setDeviceHostPath("lpt1:", "/dev/full");
  EXPECT_EQ(files.deviceHostPath("LPT1:"), "/dev/full");
  files.setPrintSpooler("");
  EXPECT_EQ(files.printSpooler(), "");
}

}  // namespace
}  // namespace vuex

namespace vuex {
namespace {

// The print spooler is found on PATH, as the shell would find it, when it is
// first asked for (only printing needs it), and then kept.
TEST(PrintSpooler, FoundOnThePathAtFirstUse) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vuex-lp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", ("relative/bin:" + dir.string() + ":" + oldPath).c_str(), 1);
  FileServices files;
  FileServices preset;
  preset.setPrintSpooler("/opt/spool/lp");
  std::ofstream(dir / "lp") << "#!/bin/sh\ncat >/dev/null\n";  // put there after the start
  std::filesystem::permissions(dir / "lp", std::filesystem::perms::owner_all);
  EXPECT_EQ(files.printSpooler(), (dir / "lp").string());
  EXPECT_EQ(preset.printSpooler(), "/opt/spool/lp") << "a spooler that was set is not looked for";
  std::filesystem::remove_all(dir);
  EXPECT_EQ(files.printSpooler(), (dir / "lp").string()) << "the spooler found first is kept";
  setenv("PATH", oldPath.c_str(), 1);
}

// ---- the working directory as the host has it ----

// Runs the test from a directory of its own and goes back afterwards.
struct InWorkingDirectory : ::testing::Test {
  InWorkingDirectory() { fs::create_directories(drive.root); }
  ~InWorkingDirectory() override { fs::current_path(home); }
  fs::path home = fs::current_path();
  TempDrive drive;
};

// A sibling that differs only in case is another directory: relative copies,
// the existence question and the write stay in the working directory.
TEST_F(InWorkingDirectory, KeepsItsHostSpelling) {
  for (const char* spelling : {"Work", "work", "WORK"}) {
    fs::path here = drive.root / "cases" / spelling;
    for (const char* sibling : {"Work", "work", "WORK"}) fs::create_directories(drive.root / "cases" / sibling);
    fs::current_path(here);
    FileServices files;
    QualifiedName out = qualifyFileName(files, "out.txt", "");
    ASSERT_EQ(out.status, 0) << spelling;
    EXPECT_EQ(files.hostPath(out.name), (here / "OUT.TXT").string()) << spelling;
    EXPECT_EQ(files.hostPath("OUT.TXT"), (here / "OUT.TXT").string()) << spelling;
    std::ofstream(drive.root / "cases" / (spelling == std::string("WORK") ? "Work" : "WORK") / "OUT.TXT") << "x";
    EXPECT_EQ(files.fileExists(out.name), 0) << spelling;
    std::ofstream(here / "OUT.TXT") << "x";
    EXPECT_EQ(files.fileExists(out.name), -1) << spelling;
    fs::current_path(home);
    fs::remove_all(drive.root / "cases");
  }
}

// A working directory that is gone makes relative names invalid, never the
// root; absolute names still reach their files.
TEST_F(InWorkingDirectory, ARemovedOneLeavesRelativeNamesNowhere) {
  for (bool removedFirst : {true, false}) {
    fs::path gone = drive.root / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    std::optional<FileServices> files;
    if (!removedFirst) files.emplace();
    fs::remove(gone);
    if (removedFirst) files.emplace();
    EXPECT_EQ(files->currentDirectory("C"), "") << removedFirst;
    EXPECT_EQ(qualifyFileName(*files, "out", "").status, -1) << removedFirst;
    EXPECT_EQ(files->hostPath("OUT"), "") << removedFirst;
    EXPECT_EQ(files->fileExists("OUT"), 0) << removedFirst;
    std::string absolute = drive.root.string() + "/WORK/out";
    for (char& c : absolute) c = c == '/' ? '\\' : c;
    EXPECT_EQ(files->fileExists(absolute), -1) << removedFirst;
    files->setCurrentDirectory('C', drive.root.string() + "/WORK");  // a directory set by hand counts again
    EXPECT_EQ(qualifyFileName(*files, "out", "").status, 0) << removedFirst;
    EXPECT_EQ(files->fileExists("OUT"), -1) << removedFirst;
    fs::current_path(home);
  }
}

}  // namespace
}  // namespace vuex
