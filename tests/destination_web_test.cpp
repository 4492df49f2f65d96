// The web page's destinations: a copy is a file of the page's files and a
// download of its whole bytes; a print on a printer port is the browser's
// print of the lines, without the printer control strings.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/copy_print.h"
#include "output/destination.h"
#include "output/printer_control.h"
#include "tests/fixtures/viewer_fixture.h"

namespace fs = std::filesystem;

namespace vuex {
namespace {

// What tests/web_page_side.js kept of the page's side.
// clang-format off
EM_JS(int, downloadCount, (), { return vuexTestPage.downloads.length; });
EM_JS(char*, downloadField, (int index, int bytes), {
  const entry = vuexTestPage.downloads[index];
  const text = bytes ? entry.bytes : entry.name;
  const size = text.length + 1;
  const out = _malloc(size);
  for (let i = 0; i < text.length; ++i) HEAPU8[out + i] = text.charCodeAt(i);  // latin1: one byte each
  HEAPU8[out + text.length] = 0;
  return out;
});
EM_JS(int, printedCount, (), { return vuexTestPage.printed.length; });
EM_JS(char*, printedText, (int index), {
  const text = vuexTestPage.printed[index];
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(void, forgetPageSide, (), { vuexTestPage.downloads = []; vuexTestPage.printed = []; });
// clang-format on

std::string taken(char* text) {
  std::string copy = text;
  free(text);
  return copy;
}

struct Download {
  std::string name;
  std::string bytes;
  bool operator==(const Download&) const = default;
};

std::vector<Download> downloads() {
  std::vector<Download> all;
  for (int i = 0; i < downloadCount(); ++i) all.push_back({taken(downloadField(i, 0)), taken(downloadField(i, 1))});
  return all;
}

std::vector<std::string> printed() {
  std::vector<std::string> all;
  for (int i = 0; i < printedCount(); ++i) all.push_back(taken(printedText(i)));
  return all;
}

void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

const std::vector<std::string> kLines = {"First line", "Box \xb3 and block \xdb", "Third\tline"};
// Lines 1-3 as a copy writes them: CR LF between, CR after the last.
const std::string kCut = "First line\r\nBox \xb3 and block \xdb\r\nThird\tline\r";

struct WebDestinationTest : ::testing::Test {
  WebDestinationTest() {
    root = fs::temp_directory_path() / ("vuex-web-" + std::to_string(::getpid()) + "-" + std::to_string(++serial()));
    fs::create_directories(root / "WORK");
    v.files.setDrive('C', root.string());
    v.files.selectDrive("C");
    v.files.setCurrentDirectory('C', "\\WORK");
    v.files.setProgramHostPath((root / "WORK" / "NOTES.HTM").string());
    writeAll(root / "WORK" / "NOTES.HTM", "the page's program file");
    v.load(kLines);
    forgetPageSide();
  }
  ~WebDestinationTest() override { fs::remove_all(root); }
  static int& serial() {
    static int n = 0;
    return n;
  }

  // Copies lines 1-3 to name as the copy's question leaves it.
  std::string copyTo(const std::string& name, char fileMode) {
    DestinationFile file = findDestinationFile(v.program, name);
    return writeLineRange(v.program, 1, 3, name, fileMode, &file);
  }
  std::string printTo(const std::string& port) {
    v.program.settings.printerPort = port;
    return writeLineRange(v.program, 1, 3, port, 'A', nullptr);
  }
  // Nothing is left beside the files: every file written beside one is gone.
  std::vector<std::string> workFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "WORK")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root;
  testing::ViewerFixture v;
};

TEST_F(WebDestinationTest, ACopyIsTheFileAndADownloadOfAllItsBytes) {
  struct Case {
    const char* label;
    const char* old;  // the file's bytes before, or null for no file
    char mode;
    std::string expected;
  } cases[] = {
      {"a new file", nullptr, 'O', kCut},
      {"a new file appended to", nullptr, 'A', kCut},
      {"an old file replaced", "OLD BYTES\r\n", 'O', kCut},
      {"an old file appended to", "OLD BYTES\r\n", 'A', "OLD BYTES\r\n" + kCut},
      {"an empty file appended to", "", 'A', kCut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(root / "WORK" / "OUT.TXT");
    if (c.old != nullptr) writeAll(root / "WORK" / "OUT.TXT", c.old);
    forgetPageSide();
    EXPECT_EQ(copyTo("OUT.TXT", c.mode), "");
    EXPECT_EQ(testing::readAll(root / "WORK" / "OUT.TXT"), c.expected);
    EXPECT_EQ(downloads(), (std::vector<Download>{{"OUT.TXT", c.expected}}));
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"NOTES.HTM", "OUT.TXT"}));
  }
}

TEST_F(WebDestinationTest, AFileKeepsTheHostSpellingOfItsNameInTheDownload) {
  writeAll(root / "WORK" / "Notes.txt", "old\r\n");
  EXPECT_EQ(copyTo("NOTES.TXT", 'A'), "");
  ASSERT_EQ(downloads().size(), 1u);
  EXPECT_EQ(downloads()[0].name, "Notes.txt");
  EXPECT_EQ(downloads()[0].bytes, "old\r\n" + kCut);
}

TEST_F(WebDestinationTest, RefusedFilesChangeNothingAndOfferNothing) {
  fs::create_directories(root / "WORK" / "SUB");
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {"NOTES.HTM", "Cannot write NOTES.HTM - it is this program's own file"},
      {"SUB", "Cannot write SUB - Is a directory"},
      {"COM1:", "Cannot write COM1: - No such device"},
      {"AUX:", "Cannot write AUX: - No such device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(copyTo(c.name, 'O'), c.message);
  }
  EXPECT_EQ(testing::readAll(root / "WORK" / "NOTES.HTM"), "the page's program file");
  EXPECT_TRUE(downloads().empty());
  EXPECT_EQ(workFiles(), (std::vector<std::string>{"NOTES.HTM", "SUB"}));
}

TEST_F(WebDestinationTest, NulTakesTheBytesAndOffersNothing) {
  EXPECT_EQ(copyTo("NUL:", 'O'), "");
  EXPECT_TRUE(downloads().empty());
  EXPECT_TRUE(printed().empty());
}

// The control strings are for a real printer; the browser prints the lines,
// each byte as its code page 437 glyph, the line ends as line feeds.
TEST_F(WebDestinationTest, APrinterPortPrintsTheLinesWithoutControlStrings) {
  v.program.settings.initNarrow = "\033E";
  v.program.settings.afterFile = "\f\033@";
  const std::string text = "First line\nBox \u2502 and block \u2588\nThird\tline";
  for (const char* port : {"LPT1:", "LPT2:", "LPT3:", "PRN:", "lpt1:"}) {
    SCOPED_TRACE(port);
    forgetPageSide();
    EXPECT_EQ(printTo(port), "");
    EXPECT_EQ(printed(), std::vector<std::string>{text});
    EXPECT_TRUE(downloads().empty());
  }
}

TEST_F(WebDestinationTest, AFormFeedInTheLinesStaysForANewPage) {
  v.load({"Page one", "\fPage two"});
  v.program.settings.printerPort = "LPT1:";
  EXPECT_EQ(writeLineRange(v.program, 1, 2, "LPT1:", 'A', nullptr), "");
  EXPECT_EQ(printed(), std::vector<std::string>{"Page one\n\fPage two"});
}

// A printer port set to a file name is a file: it takes the strings as on
// the other platforms, and is offered as a download.
TEST_F(WebDestinationTest, APrinterPortThatIsAFileTakesTheControlStrings) {
  v.program.settings.initNarrow = "\033E";
  EXPECT_EQ(printTo("PORT.TXT"), "");
  std::string expected = "\033E" + kCut + "\f";
  EXPECT_EQ(testing::readAll(root / "WORK" / "PORT.TXT"), expected);
  EXPECT_EQ(downloads(), (std::vector<Download>{{"PORT.TXT", expected}}));
  EXPECT_TRUE(printed().empty());
}

TEST_F(WebDestinationTest, APageEjectPrintsNothing) {
  v.program.settings.printerPort = "LPT1:";
  ejectPage(v.program);
  EXPECT_TRUE(printed().empty());
  EXPECT_EQ(v.terminal.beeps, 0);
  EXPECT_EQ(v.row(25).substr(0, 12), std::string(12, ' ')) << "no failure on the status row";
}

TEST_F(WebDestinationTest, AnAbandonedPrintIsNotPrinted) {
  Destination port = openDestination(v.program, "LPT1:", 'A');
  EXPECT_TRUE(writeDestination(port, "half a job\r\n"));
  abandonDestination(port);
  EXPECT_TRUE(printed().empty());
}

TEST_F(WebDestinationTest, AnAbandonedCopyLeavesTheOldFileAndOffersNothing) {
  writeAll(root / "WORK" / "OUT.TXT", "OLD\r\n");
  for (char mode : {'O', 'A'}) {
    SCOPED_TRACE(mode);
    DestinationFile file = findDestinationFile(v.program, "OUT.TXT");
    Destination copy = openDestination(v.program, "OUT.TXT", mode, &file);
    EXPECT_TRUE(writeDestination(copy, "NEW BYTES"));
    abandonDestination(copy);
    EXPECT_EQ(testing::readAll(root / "WORK" / "OUT.TXT"), "OLD\r\n");
    EXPECT_TRUE(downloads().empty());
    EXPECT_EQ(workFiles(), (std::vector<std::string>{"NOTES.HTM", "OUT.TXT"}));
  }
}

}  // namespace
}  // namespace vuex
