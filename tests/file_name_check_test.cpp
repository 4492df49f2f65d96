// File name checking against real directories: drive C is a temporary
// directory with \WORK (holding SUB) as its current directory, drive A another.
#include "document/file_name_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "document/file_services.h"

namespace fs = std::filesystem;

namespace vuex {
namespace {

struct QualifyTest : ::testing::Test {
  QualifyTest() {
    std::string stem = "vuex-qualify-" + std::to_string(::getpid());
    driveC = fs::temp_directory_path() / (stem + "-c");
    driveA = fs::temp_directory_path() / (stem + "-a");
    fs::create_directories(driveC / "WORK" / "SUB");
    fs::create_directories(driveA);
    files.setDrive('C', driveC.string());
    files.selectDrive("C");  // the host's current drive may be another
    files.setDrive('A', driveA.string());
    files.setCurrentDirectory('C', "\\WORK");
  }
  ~QualifyTest() override {
    fs::remove_all(driveC);
    fs::remove_all(driveA);
  }
  fs::path driveC;
  fs::path driveA;
  FileServices files;
};

TEST_F(QualifyTest, EdgeCaseTable) {
  struct Case {
    std::string name;
    std::string qualified;
    int status;
  } cases[] = {
      {"out", "C:\\WORK\\OUT.", 0},
      {"report.text", "C:\\WORK\\REPORT.TEX", 0},
      {"verylongname.txt", "C:\\WORK\\VERYLONG.TXT", 0},
      {"x/y.txt", "C:\\WORK\\X\\Y.TXT", 2},
      {"..\\x.txt", "C:\\X.TXT", 0},
      {"c:\\..\\x", "C:\\", -1},
      {"a.b.c", "C:\\WORK\\A.B.C", -1},
      {"x\\\\y", "C:\\WORK\\X\\", -1},
      {"c:", "C:\\WORK\\*.*", 0},
      {"c:\\", "C:\\*.*", 0},
      {"\\", "C:\\*.*", 0},
      {".", "C:\\WORK\\*.*", 0},
      {"sub", "C:\\WORK\\SUB\\*.*", 0},
      {"*.txt", "C:\\WORK\\*.TXT", 0},
      {"", "", -1},
      {"a|b", "", -1},
      {"a\"b", "", -1},
      {"tab\there", "", -1},
      {"x\x7fy", "", -1},
      {"a+b", "", -1},
      {"ab:c", ":\\", -1},
      {":x", ":\\", -1},
      {"a:b:c", "A:\\", -1},
      {"q:x.txt", "Q:\\X.TXT", 1},
      // Beyond the table: neighbouring paths of the same steps.
      {"q:", "Q:\\*.*", 1},
      {"q:sub\\", "Q:\\SUB\\*.*", 2},
      {"sub\\deeper.txt", "C:\\WORK\\SUB\\DEEPER.TXT", 0},
      {"..\\work\\sub\\..\\f", "C:\\WORK\\F.", 0},
      {"longdirectoryname.extension\\f", "C:\\WORK\\LONGDIRE.EXT\\F.", 2},
      {"a:\\x", "A:\\X.", 0},
      {"my file", "C:\\WORK\\MY FILE.", 0},
  };
  for (const Case& c : cases) {
    QualifiedName result = qualifyFileName(files, c.name, "");
    EXPECT_EQ(result.name, c.qualified) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(files.currentDrive(), "C") << c.name;
  }
}

TEST_F(QualifyTest, DefaultExtensionIsAddedToANameWithoutOne) {
  struct Case {
    std::string name;
    std::string extension;
    std::string qualified;
  } cases[] = {
      {"out", "txt", "C:\\WORK\\OUT.TXT"},
      {"out", ".lst", "C:\\WORK\\OUT.LST"},
      {"out", "longer", "C:\\WORK\\OUT.LON"},
      {"out.doc", "txt", "C:\\WORK\\OUT.DOC"},
      {"q:out", "txt", "Q:\\OUT.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(qualifyFileName(files, c.name, c.extension).name, c.qualified) << c.name;
}

TEST_F(QualifyTest, AnExistingDirectoryMakesTheStatusZero) {
  EXPECT_EQ(qualifyFileName(files, "x/y.txt", "").status, 2);
  fs::create_directory(driveC / "WORK" / "x");
  QualifiedName result = qualifyFileName(files, "x/y.txt", "");
  EXPECT_EQ(result.name, "C:\\WORK\\X\\Y.TXT");
  EXPECT_EQ(result.status, 0);
}

TEST_F(QualifyTest, CodePage850LettersAreUpperCased) {
  QualifiedName result = qualifyFileName(files, "\x84" "bc", "");  // a-umlaut
  EXPECT_EQ(result.name, "C:\\WORK\\\x8e" "BC.");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace vuex
