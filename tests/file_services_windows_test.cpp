// File services on Windows: the real drive letters and current directory,
// the program's path, the MS-DOS matching on top of the host's names, and the
// reserved device names, which are no files.
#include "document/file_services.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fixtures/program_files.h"
#include "viewer/console_services.h"

namespace fs = std::filesystem;

namespace vuex {
namespace {

using testing::TempDir;
using testing::writeBytes;

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

TEST(WindowsFileServices, TheHostsDrivesAndCurrentDirectory) {
  FileServices files;
  DWORD drives = GetLogicalDrives();
  for (int n = 0; n < 26; ++n) {
    std::string root = std::string(1, static_cast<char>('A' + n)) + ":\\";
    EXPECT_EQ(files.directoryExists(root), (drives & (1u << n)) ? -1 : 0) << root;
  }
  wchar_t cwd[MAX_PATH];
  DWORD length = GetCurrentDirectoryW(MAX_PATH, cwd);
  ASSERT_GT(length, 2u);
  std::string here = upperAscii(fs::path(std::wstring(cwd, length)).string());
  EXPECT_EQ(files.currentDrive(), here.substr(0, 1));
  std::string directory = here.substr(2);
  if (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  EXPECT_EQ(files.currentDirectory(""), directory);
}

TEST(WindowsFileServices, ProgramPathIsTheModuleFile) {
  FileServices files;
  wchar_t module[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::string expected = upperAscii(fs::path(std::wstring(module, length)).string());
  EXPECT_EQ(files.programPath(), expected);
  EXPECT_EQ(files.fileExists(files.programPath()), -1);
}

TEST(WindowsFileServices, MsDosNamesOverTheHostsNames) {
  TempDir dir;
  fs::create_directory(dir.path() / "LongDirectoryName.extension");
  writeBytes(dir.file("LongDirectoryName.extension\\Report.text"), "x");
  writeBytes(dir.file("readme.txt"), "x");
  FileServices files;
  files.setDrive('Q', dir.path().string());
  std::string root = dir.path().string();
  struct Case {
    const char* name;
    std::string hostPath;
    int fileExists;
  } cases[] = {
      {"Q:\\README.TXT", root + "\\readme.txt", -1},
      {"Q:\\LONGDIRE.EXT\\REPORT.TEXT", root + "\\LongDirectoryName.extension\\Report.text", -1},
      // a file is never reached through the cut of a longer name: a new file
      {"Q:\\LONGDIRE.EXT\\REPORT.TEX", root + "\\LongDirectoryName.extension\\REPORT.TEX", 0},
      {"Q:\\LongDirectoryName.extension\\.\\..\\readme.txt", root + "\\readme.txt", -1},
      {"Q:\\NEW.TXT", root + "\\NEW.TXT", 0},
      {"Q:\\LongDirectoryName.extension", root + "\\LongDirectoryName.extension", 0},  // a folder is no file
      {"Q:\\MISSING\\X", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.hostPath(c.name), c.hostPath) << c.name;
    EXPECT_EQ(files.fileExists(c.name), c.fileExists) << c.name;
  }
  EXPECT_EQ(files.directoryExists("Q:\\LONGDIRE.EXT"), -1);  // a folder, by its cut
  EXPECT_EQ(files.resolveName("Q:\\LONGDIRE.EXT", true).path, root + "\\LongDirectoryName.extension");
}

TEST(WindowsFileServices, ReservedDeviceNamesAreNoFiles) {
  TempDir dir;
  FileServices files;
  files.setDrive('Q', dir.path().string());
  for (const char* name : {"Q:\\NUL", "Q:\\nul.txt", "Q:\\CON", "Q:\\AUX", "Q:\\COM1", "Q:\\LPT1.PRN", "Q:\\PRN"})
    EXPECT_EQ(files.fileExists(name), 0) << name;
}

}  // namespace
}  // namespace vuex
