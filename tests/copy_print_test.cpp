// Copy and print through the status row dialogue: ranges, byte-exact cuts,
// printer strings, the questions and keys, and every way a destination can fail.
#include "output/copy_print.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <pty.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "document/dos_names.h"
#include "document/fatal_error.h"
#include "output/destination.h"
#include "tests/fixtures/other_user.h"
#include "tests/fixtures/viewer_fixture.h"
#include "viewer/command_loop.h"

namespace fs = std::filesystem;

namespace vuex {
namespace {

using testing::readAll;
using testing::ViewerFixture;

void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string padded(const std::string& text) { return (text + std::string(80, ' ')).substr(0, 80); }

// Lines first..last as a copy writes them: CR LF between, CR after the last.
std::string cut(const std::vector<std::string>& lines, int first, int last) {
  std::string bytes;
  for (int k = first; k <= last; ++k) bytes += lines[k - 1] + (k < last ? "\r\n" : "\r");
  return bytes;
}

struct CopyTest : ::testing::Test {
  CopyTest() {
    root = fs::temp_directory_path() / ("vuex-copy-" + std::to_string(::getpid()) + "-" + std::to_string(++serial()));
    fs::create_directories(root / "WORK" / "SUB");
  }
  ~CopyTest() override { fs::remove_all(root); }

  void start(const std::vector<std::string>& documentLines, int rows = 25) {
    lines = documentLines;
    v = std::make_unique<ViewerFixture>(rows);
    v->files.setDrive('C', root.string());
    v->files.selectDrive("C");  // the host's current drive may be another
    v->files.setCurrentDirectory('C', "\\WORK");
    v->files.setPrintSpooler("");
    v->load(lines);
    if (rows == 50) {
      v->console.setScreenRows(50);
      v->program.view.pageStep = 45;
    }
  }
  Program& program() { return v->program; }
  MemoryTerminal& terminal() { return v->terminal; }
  fs::path work(const std::string& name) const { return root / "WORK" / name; }
  std::string statusRow() const { return v->row(v->program.view.pageStep + 5); }

  // Answers the questions of a copy: the range key, the name and Enter, then any further keys.
  void copy(const std::string& answer, const std::string& name, const std::string& more = "") {
    terminal().keys(answer);
    terminal().keys(name);
    terminal().key(13);
    terminal().keys(more);
    copyOrPrint(program(), "COPY");
    EXPECT_TRUE(terminal().scriptDone());
  }
  void print(const std::string& answer) {
    terminal().keys(answer);
    copyOrPrint(program(), "PRINT");
    EXPECT_TRUE(terminal().scriptDone());
  }
  // The attribute that cursor output has now.
  int currentAttribute() {
    v->console.moveCursor(1, 1);
    v->console.printText("x", false);
    return v->attr(1, 1);
  }
  int normalAttribute() const { return attributeOf(v->program.colors.normal.foreground, v->program.colors.normal.background); }
  // A stand-in spooler: a shell script of that name in the test's folder.
  fs::path spooler(const std::string& name, const std::string& script) const {
    fs::path path = root / name;
    writeAll(path, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  static int& serial() {
    static int n = 0;
    return n;
  }

  fs::path root;
  std::vector<std::string> lines;
  std::unique_ptr<ViewerFixture> v;
};

TEST_F(CopyTest, WholeDocumentIsAByteExactCut) {
  start({"first line", "", "  indented\tTab", "\x01\xb0\xff bytes", "last"});
  copy("f", "out.txt");
  std::string bytes = readAll(work("OUT.TXT"));
  EXPECT_EQ(bytes, cut(lines, 1, 5));
  const LineIndex& index = program().lineIndex;
  EXPECT_EQ(static_cast<int64_t>(bytes.size()), int64_t{index[5]} - index[0] - 1);
  std::string expected = "Copying " + std::to_string(bytes.size()) + " bytes to C:\\WORK\\OUT.TXT";
  EXPECT_EQ(statusRow(), padded(expected));
  EXPECT_EQ(currentAttribute(), normalAttribute());
}

TEST_F(CopyTest, RangesByAnswer) {
  struct Case {
    std::string answer;
    int rows;
    int topLine;
    int markFirst, markLast;
    int first, last;
  } cases[] = {
      {"m", 25, 1, 3, 7, 3, 7},
      {"M", 25, 1, 9, 9, 9, 9},
      {"s", 25, 10, 0, 0, 10, 32},
      {"S", 25, 90, 0, 0, 90, 100},  // near the end: stops at the last line
      {"s", 50, 1, 0, 0, 1, 23},     // 23 lines, not the whole text area
      {"s", 24, 10, 0, 0, 10, 31},   // the 22 lines a 24-row screen shows
      {"S", 24, 78, 0, 0, 78, 99},
  };
  for (const Case& c : cases) {
    start(ViewerFixture::numberedLines(100), c.rows);
    program().view.topLine = c.topLine;
    program().view.markFirst = c.markFirst;
    program().view.markLast = c.markLast;
    copy(c.answer, "range.txt");
    EXPECT_EQ(readAll(work("RANGE.TXT")), cut(lines, c.first, c.last)) << c.answer << " " << c.topLine;
    EXPECT_EQ(program().view.markFirst, c.markFirst);  // the marks stay
    fs::remove(work("RANGE.TXT"));
  }
}

TEST_F(CopyTest, SingleEmptyLineIsOneCarriageReturn) {
  start({"a", "", "b"});
  program().view.markFirst = program().view.markLast = 2;
  copy("m", "empty");
  EXPECT_EQ(readAll(work("EMPTY")), "\r");
}

TEST_F(CopyTest, QuestionsOnTheStatusRow) {
  struct Case {
    std::string verb;
    int markFirst;
    std::string question;
  } cases[] = {
      {"COPY", 0, "COPY <F>ile or <S>creen (F, S, or Esc)? "},
      {"PRINT", 0, "PRINT <F>ile or <S>creen (F, S, or Esc)? "},
      {"COPY", 4, "COPY <F>ile, <M>arked text, or <S>creen (F, M, S, or Esc)? "},
  };
  for (const Case& c : cases) {
    start(ViewerFixture::numberedLines(10));
    program().view.markFirst = c.markFirst;
    program().view.markLast = c.markFirst;
    program().settings.printerPort = "C:\\WORK\\PORT";
    terminal().key(27);
    copyOrPrint(program(), c.verb);
    EXPECT_EQ(statusRow(), padded(c.question));
    EXPECT_EQ(v->attr(25, 80), program().colors.status.attribute);
    EXPECT_EQ(terminal().beeps, 0);
    EXPECT_EQ(currentAttribute(), normalAttribute());
    EXPECT_TRUE(fs::is_empty(root / "WORK" / "SUB"));
    EXPECT_FALSE(fs::exists(work("PORT")));
  }
}

TEST_F(CopyTest, RefusedKeysBeepAndTheQuestionStays) {
  start(ViewerFixture::numberedLines(10));
  terminal().keys("xm");
  terminal().key(-59);  // F1
  terminal().key(-33);  // Alt-F
  terminal().keys("s");
  terminal().keys("screen.txt");
  terminal().key(13);
  copyOrPrint(program(), "COPY");
  EXPECT_EQ(terminal().beeps, 4);
  EXPECT_EQ(readAll(work("SCREEN.TXT")), cut(lines, 1, 10));
}

TEST_F(CopyTest, FileNameQuestionAndEscInTheField) {
  start(ViewerFixture::numberedLines(3));
  terminal().keys("f");
  terminal().keys("abc");
  terminal().key(27);
  copyOrPrint(program(), "COPY");
  EXPECT_EQ(statusRow(), padded("Invalid file name; try Alt-C again with new name"));
  EXPECT_EQ(terminal().beeps, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "WORK"), fs::directory_iterator()), 1);
  EXPECT_EQ(currentAttribute(), normalAttribute());
}

TEST_F(CopyTest, FileNamePromptIsShownWhileTyping) {
  start(ViewerFixture::numberedLines(3));
  terminal().keys("f");
  terminal().keys("ab");
  // Nothing more: the field waits, and the script ends there.
  EXPECT_THROW(copyOrPrint(program(), "COPY"), ScriptEnded);
  EXPECT_EQ(v->row(25, 1, 31), "Enter file name to write to? ab");
  EXPECT_EQ(v->attr(25, 1), program().colors.status.attribute);
}

TEST_F(CopyTest, ExistingFileAppendOverwriteOrStop) {
  start({"one", "two", "three"});
  program().view.markFirst = 2;
  program().view.markLast = 3;
  copy("f", "out");
  std::string first = cut(lines, 1, 3);
  ASSERT_EQ(readAll(work("OUT")), first);

  copy("m", "OUT", "xa");  // "x" is ignored without a beep
  EXPECT_EQ(readAll(work("OUT")), first + cut(lines, 2, 3));
  EXPECT_EQ(terminal().beeps, 0);

  terminal().keys("f");
  terminal().keys("out");
  terminal().key(13);
  terminal().key(27);
  copyOrPrint(program(), "COPY");
  EXPECT_EQ(statusRow(), padded("File already exists (A=append, O=overwrite, Esc=stop)? "));
  EXPECT_EQ(readAll(work("OUT")), first + cut(lines, 2, 3));

  copy("m", "out", "O");
  EXPECT_EQ(readAll(work("OUT")), cut(lines, 2, 3));
}

TEST_F(CopyTest, OverwriteKeepsTheFilePermissions) {
  start({"one"});
  writeAll(work("keep.txt"), "old");
  fs::permissions(work("keep.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  copy("f", "keep.txt", "o");
  EXPECT_EQ(readAll(work("keep.txt")), "one\r");
  EXPECT_EQ(fs::status(work("keep.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CopyTest, NamesThatNameNoSingleFileAreInvalid) {
  for (std::string name : {"*.txt", "sub", "c:", "\\", "out?.txt", "a|b", "x\\\\y", "q:x.txt", "nodir\\x.txt"}) {
    start(ViewerFixture::numberedLines(3));
    copy("f", name);
    EXPECT_EQ(statusRow(), padded("Invalid file name; try Alt-C again with new name")) << name;
    EXPECT_EQ(terminal().beeps, 1) << name;
    EXPECT_TRUE(fs::is_empty(root / "WORK" / "SUB")) << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "WORK"), fs::directory_iterator()), 1) << name;
  }
}

TEST_F(CopyTest, AnInvalidNameMessageEndsWithAKey) {
  start(ViewerFixture::numberedLines(3));
  copy("f", "a|b", "z");  // the key ends the wait and is taken
  EXPECT_EQ(statusRow(), padded("Invalid file name; try Alt-C again with new name"));
}

TEST_F(CopyTest, PrintWithDefaultStringsAppendsToAPortFile) {
  start(ViewerFixture::numberedLines(5));
  program().settings.printerPort = "printed.prn";
  writeAll(work("printed.prn"), "EARLIER");
  print("f");
  program().view.markFirst = 2;
  program().view.markLast = 3;
  print("m");
  EXPECT_EQ(readAll(work("printed.prn")), "EARLIER" + cut(lines, 1, 5) + "\f" + cut(lines, 2, 3) + "\f");
  EXPECT_EQ(statusRow(), padded("Copying " + std::to_string(cut(lines, 2, 3).size()) + " bytes to printed.prn"));
}

TEST_F(CopyTest, PrinterStringsByLongestLineAndRange) {
  struct Case {
    int32_t longestLine;
    std::string answer;
    int topLine;
    int markFirst, markLast;
    std::string before, after;
    int first, last;
  } cases[] = {
      {80, "f", 1, 0, 0, "<narrow>", "<file>", 1, 5},
      {81, "f", 1, 0, 0, "<wide>", "<file>", 1, 5},
      {79, "m", 1, 2, 4, "<narrow>", "<part>", 2, 4},
      {79, "m", 1, 1, 5, "<narrow>", "<file>", 1, 5},  // the marks cover the whole document
      {79, "s", 1, 0, 0, "<narrow>", "<part>", 1, 5},  // a short document: still a part
      {81, "s", 3, 0, 0, "<wide>", "<part>", 3, 5},
  };
  for (const Case& c : cases) {
    start(ViewerFixture::numberedLines(5));
    Settings& settings = program().settings;
    settings.printerPort = "C:\\WORK\\LPT.OUT";
    settings.initNarrow = "<narrow>";
    settings.initWide = "<wide>";
    settings.afterFile = "<file>";
    settings.afterPart = "<part>";
    program().document.longestLine = c.longestLine;
    program().view.topLine = c.topLine;
    program().view.markFirst = c.markFirst;
    program().view.markLast = c.markLast;
    print(c.answer);
    EXPECT_EQ(readAll(work("LPT.OUT")), c.before + cut(lines, c.first, c.last) + c.after)
        << c.answer << " " << c.longestLine;
    fs::remove(work("LPT.OUT"));
  }
}

TEST_F(CopyTest, EmptyPrinterStringsSendNothing) {
  start({"only"});
  program().settings.printerPort = "C:\\WORK\\P";
  program().settings.afterFile = "";
  print("f");
  EXPECT_EQ(readAll(work("P")), "only\r");
}

TEST_F(CopyTest, ACopyToThePrinterPortNameGetsThePrinterStrings) {
  start({"a", "b"});
  program().settings.printerPort = "C:\\WORK\\PRN.TXT";
  program().settings.initNarrow = "[";
  copy("f", "prn.txt");
  EXPECT_EQ(readAll(work("PRN.TXT")), "[" + cut(lines, 1, 2) + "\f");
  copy("f", "other.txt");
  EXPECT_EQ(readAll(work("OTHER.TXT")), cut(lines, 1, 2));
}

TEST_F(CopyTest, PrinterPortGoesRawToTheSpooler) {
  start({"to the printer", "second"});
  fs::path spooler = root / "lp";
  writeAll(spooler, "#!/bin/sh\necho \"$*\" > " + (root / "args").string() + "\ncat > " + (root / "job").string() + "\n");
  fs::permissions(spooler, fs::perms::owner_all);
  v->files.setPrintSpooler(spooler.string());
  print("f");
  EXPECT_EQ(readAll(root / "job"), cut(lines, 1, 2) + "\f");
  EXPECT_EQ(readAll(root / "args"), "-o raw\n");
  EXPECT_EQ(statusRow(), padded("Copying " + std::to_string(cut(lines, 1, 2).size()) + " bytes to LPT1:"));
}

TEST_F(CopyTest, DeviceWithoutSpoolerIsItsDeviceFile) {
  start({"to the device"});
  writeAll(root / "lp0", "");
  v->files.setDeviceHostPath("LPT1:", (root / "lp0").string());
  print("f");
  EXPECT_EQ(readAll(root / "lp0"), "to the device\r\f");
}

// Each failing destination: its message on the status row, the view as it was, nothing written.
TEST_F(CopyTest, FailingDestinationsAreReportedAndTheViewStays) {
  fs::path failingSpooler = root / "failing-lp";
  writeAll(failingSpooler, "#!/bin/sh\ncat > /dev/null\nexit 1\n");
  fs::permissions(failingSpooler, fs::perms::owner_all);
  struct Case {
    std::string port;
    std::string spooler;
    std::string lpt1Device;
    std::string message;
  } cases[] = {
      {"LPT1:", "", "nowhere/lp0", "Cannot write LPT1: - no print spooler (lp) and no nowhere/lp0"},
      {"lpt1:", "", "", "Cannot write lpt1: - no print spooler (lp) and no printer device"},
      {"LPT1:", "", ".", "Cannot write LPT1: - no print spooler (lp), and .: Is a directory"},
      {"XYZ:", "", "", "Cannot write XYZ: - No such device"},
      {"", "", "", "No printer port is set"},
      {"LPT1:", "", "/dev/full", "Cannot write LPT1: - No space left on device"},
      {"LPT1:", failingSpooler.string(), "", "Cannot write LPT1: - the print spooler refused the job"},
      {"C:\\NODIR\\X.PRN", "", "", "Cannot write C:\\NODIR\\X.PRN - No such drive or directory"},
      {"C:\\WORK\\SUB", "", "", "Cannot write C:\\WORK\\SUB - Is a directory"},
      {"C:\\WORK\\*.PRN", "", "", "Cannot write C:\\WORK\\*.PRN - not a single file name"},
  };
  for (const Case& c : cases) {
    start(ViewerFixture::numberedLines(40));
    program().settings.printerPort = c.port;
    v->files.setPrintSpooler(c.spooler);
    v->files.setDeviceHostPath("LPT1:", c.lpt1Device);
    program().view.topLine = 7;
    program().view.markFirst = 8;
    program().view.markLast = 9;
    print("f");
    EXPECT_EQ(statusRow(), padded(c.message)) << c.port;
    EXPECT_EQ(terminal().beeps, 1) << c.port;
    EXPECT_EQ(program().view.topLine, 7);
    EXPECT_EQ(program().view.markFirst, 8);
    EXPECT_EQ(program().view.markLast, 9);
    EXPECT_EQ(currentAttribute(), normalAttribute());
    EXPECT_TRUE(fs::is_empty(root / "WORK" / "SUB"));
  }
}

// Host names on the status row: a working directory named beyond ASCII
// shows in code page 437, upper-cased as MS-DOS does, in the message of a
// copy and in that of a failure.
TEST_F(CopyTest, AWorkingDirectoryBeyondAsciiShowsInCodePage437) {
  fs::path folder = root / "B\xC3\xA4r \xC3\x85\xC3\xB6";
  fs::create_directories(folder);
  struct WorkingDirectory {
    fs::path before = fs::current_path();
    ~WorkingDirectory() { fs::current_path(before); }
  } restore;
  fs::current_path(folder);
  lines = {"one", "two"};
  v = std::make_unique<ViewerFixture>(25);  // its file services follow the working directory
  v->files.setPrintSpooler("");
  v->load(lines);
  const std::string shown = "C:" + dos::asciiDosForm(root.string()) + "\\B\x8ER \x8F\x99";
  copy("f", "ro.txt");
  EXPECT_EQ(readAll(folder / "RO.TXT"), cut(lines, 1, 2));
  EXPECT_EQ(statusRow(), padded("Copying 9 bytes to " + shown + "\\RO.TXT"));
  ASSERT_EQ(mkfifo((folder / "PIPE").c_str(), 0600), 0);
  copy("f", "pipe", "o");
  EXPECT_EQ(statusRow(), padded("Cannot write " + shown + "\\PIPE. - no program reads from it"));
}

// Without a spooler each printer port goes to its own device file, and a
// missing one is named in the message: what was looked for and not found.
TEST_F(CopyTest, APortWithoutSpoolerOrDeviceSaysWhatWasLookedFor) {
  struct Case {
    const char* port;
    const char* device;
  } cases[] = {{"LPT1:", "/dev/lp0"}, {"LPT2:", "/dev/lp1"}, {"LPT3:", "/dev/lp2"},
               {"PRN:", "/dev/lp0"},  {"lpt2:", "/dev/lp1"}};
  for (const Case& c : cases) {
    if (fs::exists(c.device)) {
      std::cout << "skip " << c.port << ": this machine has " << c.device << "\n";
      continue;
    }
    start({"x"});
    program().settings.printerPort = c.port;
    print("f");
    std::string message = std::string("Cannot write ") + c.port + " - no print spooler (lp) and no " + c.device;
    EXPECT_EQ(statusRow(), padded(message));
  }
}

// A spooler that refuses the job: the message carries the first line it
// wrote to its standard error, cut to the row, whether it read the job
// first or left before reading it.
TEST_F(CopyTest, ARefusedJobSaysWhatTheSpoolerSaid) {
  const std::string job = (root / "job").string();
  const std::string refusal = "echo 'lp: No default destination' >&2\nexit 1\n";
  const std::string longLine = "lp: " + std::string(100, 'x');
  struct Case {
    const char* what;
    std::string script;
    int lines;
    std::string message;  // empty: the job was taken
  } cases[] = {
      {"reads the job, then refuses", "cat > /dev/null\n" + refusal, 3, "lp: No default destination"},
      {"refuses before reading", refusal, 3, "lp: No default destination"},
      {"refuses before reading a job larger than a pipe", refusal, 4000, "lp: No default destination"},
      {"blank lines, tabs and carriage returns",
       "printf '\\n \\r\\n \\tlp: Error - printer \"x\" is disabled\\r\\nsecond\\n' >&2\nexit 2\n", 3,
       "lp: Error - printer \"x\" is disabled"},
      {"a line too long for the row", "echo '" + longLine + "' >&2\nexit 1\n", 3, longLine},
      {"UTF-8 words, in code page 437 or transliterated",
       "printf 'lp: Drucker \\303\\244 aus \\342\\234\\223 \\342\\200\\234x\\342\\200\\235\\n' >&2\nexit 1\n", 3,
       "lp: Drucker \x84 aus v \"x\""},
      {"bytes that are no UTF-8", "printf 'lp: \\377\\204 \\303\\n' >&2\nexit 1\n", 3, "lp: ?? ?"},
      {"nothing said", "cat > /dev/null\nexit 1\n", 3, "the print spooler refused the job"},
      {"a warning, and the job taken", "echo 'lp: a warning' >&2\ncat > " + job + "\n", 3, ""},
  };
  for (const Case& c : cases) {
    start(ViewerFixture::numberedLines(c.lines, std::string(60, 'x')));
    v->files.setPrintSpooler(spooler("lp", c.script).string());
    program().view.topLine = 2;
    print("f");
    std::string expected = c.message.empty() ? "Copying " + std::to_string(cut(lines, 1, c.lines).size()) +
                                                   " bytes to LPT1:"
                                             : "Cannot write LPT1: - " + c.message;
    if (expected.size() > 80) expected = expected.substr(0, 77) + "...";
    EXPECT_EQ(statusRow(), padded(expected)) << c.what;
    EXPECT_EQ(terminal().beeps, c.message.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(program().view.topLine, 2) << c.what;
    if (c.message.empty()) {
      EXPECT_TRUE(readAll(job) == cut(lines, 1, c.lines) + "\f") << c.what;
    }
  }
}

// A spooler that writes much to its standard error, before or after it
// reads the job, is never held up by it: the job is taken whole.
TEST_F(CopyTest, ASpoolerThatSaysMuchIsNotHeldUp) {
  const std::string chatter = "yes 'lp: a line of chatter' | head -n 100000 >&2\n";  // far more than a pipe holds
  const std::string take = "cat > " + (root / "job").string() + "\n";
  for (const std::string& script : {chatter + take, take + chatter}) {
    start(ViewerFixture::numberedLines(2000, std::string(60, 'x')));
    v->files.setPrintSpooler(spooler("lp", script).string());
    EXPECT_EQ(writeLineRange(program(), 1, 2000, "LPT1:", 'A'), "") << script;
    EXPECT_TRUE(readAll(root / "job") == cut(lines, 1, 2000) + "\f") << script;
    fs::remove(root / "job");
  }
}

// While a slow spooler is waited for, the status row says so and that Esc
// stops it; the job is then taken whole.
TEST_F(CopyTest, AWaitForASlowSpoolerSaysEscStopsIt) {
  start({"one", "two", "three"});
  v->files.setPrintSpooler(spooler("lp", "sleep 2\ncat > " + (root / "job").string() + "\n").string());
  print("f");
  std::string copying = "Copying " + std::to_string(cut(lines, 1, 3).size()) + " bytes to LPT1:";
  const std::vector<std::string>& shown = terminal().presentedStatusRows;
  auto wasShown = [&](const std::string& text) {
    return std::find(shown.begin(), shown.end(), padded(text)) != shown.end();
  };
  EXPECT_TRUE(wasShown(copying));
  EXPECT_TRUE(wasShown(copying + " - waiting for the print spooler; Esc stops it"));
  EXPECT_EQ(readAll(root / "job"), cut(lines, 1, 3) + "\f");
}

TEST(WaitingText, FitsTheRow) {
  const std::string hint = " - waiting for the print spooler; Esc stops it";
  const std::string longName = "C:\\" + std::string(70, 'D') + "\\X.PRN";
  struct Case {
    std::string activity;
    std::string name;
    std::string waitedFor;
    std::string text;
  } cases[] = {
      {"Copying 12 bytes to LPT1:", "LPT1:", "the print spooler", "Copying 12 bytes to LPT1:" + hint},
      {"", "LPT2:", "the print spooler", "Writing to LPT2:" + hint},
      {"Copying 2147483647 bytes to LPT3:", "LPT3:", "the print spooler", "Copying 2147483647 bytes to LPT3:" + hint},
      {"", "C:\\DRUCK\xC3\xA9\xE2\x80\x94.PRN", "its reader",
       "Writing to C:\\DRUCK\x90--.PRN - waiting for its reader; Esc stops it"},
      {"Copying 5 bytes to " + longName, longName, "its reader",
       ("Copying 5 bytes to " + longName).substr(0, 38) + "... - waiting for its reader; Esc stops it"},
  };
  for (const Case& c : cases) {
    std::string text = waitingText(c.activity, c.name, c.waitedFor);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), 80u);
  }
}

// Keys typed while a slow spooler is waited for act after the job, in the
// order they were typed (Down then End ends at 80; End then Down would at 81).
TEST_F(CopyTest, KeysTypedWhileThePrintWaitsActAfterIt) {
  start(ViewerFixture::numberedLines(100));
  v->files.setPrintSpooler(spooler("lp", "sleep 2\ncat > " + (root / "job").string() + "\n").string());
  terminal().key(key::AltP);
  terminal().keys("f");
  terminal().key(key::Down);  // typed while the spooler is waited for
  terminal().key(key::End);
  terminal().keyAt(terminal().now() + 3600, key::Esc);  // leaves, long after the job
  v->drawPage();
  runCommandLoop(program());
  EXPECT_EQ(readAll(root / "job"), cut(lines, 1, 100) + "\f");
  EXPECT_EQ(program().view.topLine, 80);
  EXPECT_EQ(terminal().beeps, 0);
}

TEST_F(CopyTest, ALongDestinationNameKeepsTheReasonVisible) {
  start({"x"});
  std::string port = "C:\\NODIR\\" + std::string(70, 'D') + "\\X";
  program().settings.printerPort = port;
  print("f");
  std::string row = statusRow();
  EXPECT_EQ(row.substr(0, 16), "Cannot write ...");
  EXPECT_NE(row.find("- No such drive or directory"), std::string::npos);
}

TEST_F(CopyTest, NeverWritesTheProgramsOwnFile) {
  start({"a"});
  writeAll(work("vuex.exe"), "PROGRAM");
  v->files.setProgramHostPath(work("vuex.exe").string());
  fs::create_hard_link(work("vuex.exe"), work("alias.exe"));
  for (std::string keys : {"o", "a"}) {
    for (std::string name : {"vuex.exe", "alias.exe"}) {
      copy("f", name, keys);
      EXPECT_NE(statusRow().find("it is this program's own file"), std::string::npos) << name;
      EXPECT_EQ(readAll(work("vuex.exe")), "PROGRAM");
    }
  }
}

// Runs a copy in a child whose file size limit is a few bytes; the child's
// exit code is 0 when the copy reported its failure.
int copyWithTinyFileLimit(Program& program, char fileMode) {
  pid_t child = fork();
  if (child == 0) {
    struct rlimit limit {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string failure = writeLineRange(program, 1, program.document.lineCount, "C:\\WORK\\OLD.TXT", fileMode);
    _exit(failure.find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(CopyTest, AFailedCopyLeavesTheOldFileWhole) {
  start(ViewerFixture::numberedLines(50));
  writeAll(work("OLD.TXT"), "old contents");
  EXPECT_EQ(copyWithTinyFileLimit(program(), 'O'), 0);
  EXPECT_EQ(readAll(work("OLD.TXT")), "old contents");
  EXPECT_EQ(copyWithTinyFileLimit(program(), 'A'), 0);
  EXPECT_EQ(readAll(work("OLD.TXT")), "old contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "WORK"), fs::directory_iterator()), 2);  // no temporary left
  fs::remove(work("OLD.TXT"));
  EXPECT_EQ(copyWithTinyFileLimit(program(), 'A'), 0);
  EXPECT_FALSE(fs::exists(work("OLD.TXT")));
}

TEST_F(CopyTest, TheMessageSaysTheFileIsUnchanged) {
  start(ViewerFixture::numberedLines(50));
  writeAll(work("OLD.TXT"), "old");
  pid_t child = fork();
  if (child == 0) {
    struct rlimit limit {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string failure = writeLineRange(program(), 1, 50, "C:\\WORK\\OLD.TXT", 'O');
    _exit(failure == "Cannot write C:\\WORK\\OLD.TXT - File too large, file unchanged" ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(CopyTest, ADocumentCutShortEndsTheProgramAndKeepsTheOldFile) {
  start(ViewerFixture::numberedLines(50));
  writeAll(work("OLD.TXT"), "old contents");
  fs::resize_file(v->path, static_cast<uintmax_t>(program().lineIndex[25]));
  program().document.source.open(v->path.string());
  EXPECT_THROW(writeLineRange(program(), 1, 50, "C:\\WORK\\OLD.TXT", 'O'), FatalError);
  EXPECT_EQ(readAll(work("OLD.TXT")), "old contents");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "WORK"), fs::directory_iterator()), 2);
}

TEST_F(CopyTest, LargeRangesAreCopiedInChunks) {
  std::vector<std::string> big;
  for (int k = 1; k <= 400; ++k) big.push_back(std::string(static_cast<size_t>(k % 97), static_cast<char>('a' + k % 26)));
  start(big);
  copy("f", "big.txt");
  std::string bytes = readAll(work("BIG.TXT"));
  EXPECT_GT(bytes.size(), 12000u);
  EXPECT_EQ(bytes, cut(lines, 1, 400));
}

// ---- names: the question and the write mean one file ----

// A typed name that reaches an existing file only after the 8.3 cut or by the
// file's short form: the question comes, and Esc leaves the file alone.
// The question comes only for the file the write opens: the typed name after
// its 8.3 cut, equal ignoring case; a longer host name that merely cuts to it
// is another file, left alone.
TEST_F(CopyTest, TheQuestionComesOnlyForTheFileThatWouldBeWritten) {
  struct Case {
    const char* existing;
    const char* typed;
    const char* written;  // the host entry the copy writes
    bool asks;
  } cases[] = {
      {"VERYLONG.TXT", "verylongname.txt", "VERYLONG.TXT", true},
      {"notes.txt", "NOTES.TXT", "notes.txt", true},
      {"notes.txt.bak", "notes.txt", "NOTES.TXT", false},
      {"readme.md.orig", "readme.md", "README.MD", false},
      {"report.txt.orig", "report.txt", "REPORT.TXT", false},
      {"notes.textfile", "notes.texas", "NOTES.TEX", false},
      {".bashrc", ".basic", ".BAS", false},
  };
  for (const Case& c : cases) {
    start({"new text"});
    writeAll(work(c.existing), "old");
    if (c.asks) {
      copy("f", c.typed, "\x1b");
      EXPECT_EQ(statusRow(), padded("File already exists (A=append, O=overwrite, Esc=stop)? ")) << c.typed;
      EXPECT_EQ(readAll(work(c.existing)), "old") << c.typed;
      copy("f", c.typed, "a");
      EXPECT_EQ(readAll(work(c.written)), "oldnew text\r") << c.typed;
    } else {
      copy("f", c.typed);
      EXPECT_EQ(readAll(work(c.written)), "new text\r") << c.typed;
      EXPECT_EQ(readAll(work(c.existing)), "old") << c.typed;
    }
    fs::remove_all(root / "WORK");
    fs::create_directories(root / "WORK");
  }
}

// Folder contents and typed names: whether the question comes, which file
// is written, or the message that refuses the name. Entries ending in "/"
// are folders; every file holds "old".
TEST_F(CopyTest, FolderContentsAndTypedNames) {
  const std::string invalid = "Invalid file name; try Alt-C again with new name";
  struct Case {
    std::vector<std::string> entries;
    const char* typed;
    std::string outcome;  // "asks", "new", or the status row message
    const char* written;  // the host file the copy writes
  } cases[] = {
      {{"readme.md.orig"}, "readme.md", "new", "README.MD"},
      {{"readme.md", "readme.md.orig"}, "README.MD", "asks", "readme.md"},
      {{"notes.txt.bak", "notes.txt"}, "NOTES.txt", "asks", "notes.txt"},
      {{"Notes.txt", "NOTES.TXT"}, "notes.txt", "Several files match: NOTES.TXT, Notes.txt; try Alt-C again with new name", ""},
      {{"report.txt", "Report.txt", "REPORT.TXT"}, "report.txt",
       "Several files match: REPORT.TXT, Report.txt, ...; try Alt-C again with new name", ""},
      {{"Pd/", "PD/"}, "pd\\x.txt", invalid, ""},  // case twins of folders: no guess
      {{"Pd/", "pd.txt"}, "PD\\x.txt", "new", "Pd/X.TXT"},
      {{"documents.archive/"}, "document.arc\\x.txt", "new", "documents.archive/X.TXT"},
      {{"documents.archive/", "documents.archive/x.txt"}, "DOCUMENT.ARC\\X.TXT", "asks", "documents.archive/x.txt"},
      {{"documents.old/", "documents.older/"}, "document.old\\x.txt", invalid, ""},  // an ambiguous cut
      {{"DOCUMENT.OLD/", "documents.old/"}, "document.old\\x.txt", "new", "DOCUMENT.OLD/X.TXT"},  // equal beats a cut
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "WORK");
    fs::create_directories(root / "WORK");
    std::vector<fs::path> files;
    for (const std::string& entry : c.entries) {
      if (entry.back() == '/') {
        fs::create_directories(work(entry));
      } else {
        writeAll(work(entry), "old");
        files.push_back(work(entry));
      }
    }
    start({"new text"});
    if (c.outcome == "asks") {
      copy("f", c.typed, "\x1b");
      EXPECT_EQ(statusRow(), padded("File already exists (A=append, O=overwrite, Esc=stop)? ")) << c.typed;
      copy("f", c.typed, "a");
      EXPECT_EQ(readAll(work(c.written)), "oldnew text\r") << c.typed;
    } else if (c.outcome == "new") {
      copy("f", c.typed);
      EXPECT_EQ(readAll(work(c.written)), "new text\r") << c.typed;
    } else {
      copy("f", c.typed);
      EXPECT_EQ(statusRow(), padded(c.outcome)) << c.typed;
      EXPECT_EQ(terminal().beeps, 1) << c.typed;
    }
    for (const fs::path& file : files) {
      if (file != work(c.written)) {
        EXPECT_EQ(readAll(file), "old") << c.typed << " " << file;
      }
    }
  }
}

// ---- links at the destination name ----

struct LinkTest : CopyTest {
  // A private file of the user's, outside the folders the copies write to.
  fs::path precious() {
    fs::create_directories(root / "PRIVATE");
    fs::path file = root / "PRIVATE" / "precious";
    writeAll(file, "precious");
    return file;
  }
  // A folder with the given mode, as a shared folder is.
  fs::path folder(const std::string& name, mode_t mode) {
    fs::path path = root / name;
    fs::create_directories(path);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    return path;
  }
};

// The user's own link in the user's own folder is followed: the question
// shows where it leads, the file it leads to is written, the link stays.
TEST_F(LinkTest, TheUsersOwnLinkIsFollowedAndNamed) {
  fs::path linked = precious();
  fs::create_symlink(linked, work("mine.txt"));
  for (std::string key : {"a", "o"}) {
    start({"new"});
    terminal().keys("f");
    terminal().keys("mine.txt");
    terminal().key(13);
    terminal().key(27);
    copyOrPrint(program(), "COPY");
    EXPECT_EQ(statusRow(), padded("File already exists (A=append, O=overwrite, Esc=stop)? "));
    EXPECT_EQ(v->row(24), padded("The name is a link to " + linked.string()));
    copy("f", "mine.txt", key);
    EXPECT_EQ(readAll(linked), key == "a" ? "preciousnew\r" : "new\r") << key;
    EXPECT_TRUE(fs::is_symlink(work("mine.txt"))) << key;
  }
}

// A link that someone else could have planted or could change is never
// written through: refused before the question, the file it leads to unchanged.
TEST_F(LinkTest, ALinkOthersCouldChangeIsRefused) {
  fs::path linked = precious();
  fs::path open = folder("OPEN", 0777);  // anyone may write here, no sticky bit
  fs::create_symlink(linked, open / "report.txt");
  fs::path dangling = folder("OWN", 0755);
  fs::create_symlink(root / "PRIVATE" / "gone", dangling / "gone.txt");
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"C:\\OPEN\\REPORT.TXT", "Cannot write C:\\OPEN\\REPORT.TXT - it is a link in a folder others can write"},
      {"C:\\OWN\\GONE.TXT", "Cannot write C:\\OWN\\GONE.TXT - it is a link to a missing file"},
  };
  for (const Case& c : cases) {
    for (std::string key : {"a", "o"}) {
      start({"new"});
      copy("f", c.typed);
      EXPECT_EQ(statusRow(), padded(c.message)) << c.typed;
      EXPECT_EQ(writeLineRange(program(), 1, 1, c.typed, key == "a" ? 'A' : 'O'), c.message) << c.typed;
    }
  }
  EXPECT_EQ(readAll(linked), "precious");
  EXPECT_FALSE(fs::exists(root / "PRIVATE" / "gone"));
}

// Another user's link planted in a sticky shared folder: refused, and the
// victim's file stays as it was.
TEST_F(LinkTest, ALinkPlantedByAnotherUserIsRefused) {
  VUEX_NEED_OTHER_USER(attacker);
  fs::path linked = precious();
  fs::path shared = folder("S", 01777);
  fs::permissions(root, fs::perms::all);
  ASSERT_EQ(testing::runAs(*attacker, [&] { return symlink(linked.c_str(), (shared / "report.txt").c_str()); }), 0);
  for (std::string key : {"a", "o"}) {
    start({"new"});
    copy("f", "C:\\S\\REPORT.TXT", key);
    EXPECT_EQ(statusRow(), padded("Cannot write C:\\S\\REPORT.TXT - it is a link owned by another user")) << key;
  }
  EXPECT_EQ(readAll(linked), "precious");
}

// The file at the name changes while the question is on screen: the write
// finds another file there and stops, and nothing is written anywhere.
TEST_F(LinkTest, AFileSwappedWhileTheQuestionIsShownIsNotWritten) {
  VUEX_NEED_OTHER_USER(attacker);
  fs::path linked = precious();
  fs::path shared = folder("S", 0777);
  fs::permissions(root, fs::perms::all);
  const std::string changed = "Cannot write C:\\S\\R.TXT - the file changed meanwhile, nothing written";
  struct Case {
    const char* what;
    bool existed;  // r.txt was there when the question came
    int (*swap)(const fs::path& name, const fs::path& linked);
  } cases[] = {
      {"file swapped for a link", true,
       [](const fs::path& name, const fs::path& to) { return unlink(name.c_str()) | symlink(to.c_str(), name.c_str()); }},
      {"file swapped for another file", true,
       [](const fs::path& name, const fs::path&) {
         fs::path other = name.string() + ".new";
         std::ofstream(other) << "other";
         return rename(other.c_str(), name.c_str());
       }},
      {"link planted at a new name", false,
       [](const fs::path& name, const fs::path& to) { return symlink(to.c_str(), name.c_str()); }},
  };
  for (const Case& c : cases) {
    for (char mode : {'A', 'O'}) {
      start({"new"});
      for (const auto& entry : fs::directory_iterator(shared)) fs::remove(entry.path());
      if (c.existed) {
        writeAll(shared / "r.txt", "old");
        chmod((shared / "r.txt").c_str(), 0666);
      }
      DestinationFile file = findDestinationFile(program(), "C:\\S\\R.TXT");
      ASSERT_EQ(file.exists, c.existed) << c.what;
      fs::path name = file.hostPath;  // r.txt, or R.TXT where the copy would make it
      ASSERT_EQ(testing::runAs(*attacker, [&] { return c.swap(name, linked) == 0 ? 0 : 1; }), 0) << c.what;
      EXPECT_EQ(writeLineRange(program(), 1, 1, "C:\\S\\R.TXT", mode, &file), changed) << c.what << " " << mode;
      EXPECT_EQ(readAll(linked), "precious") << c.what << " " << mode;
      if (!fs::is_symlink(name)) {
        EXPECT_EQ(readAll(name), "other") << c.what << " " << mode;
      }
      EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1) << c.what;  // no temporary left
    }
  }
}

// ---- destinations ----

TEST_F(CopyTest, APipeWithoutReaderIsReportedAtOnce) {
  for (char mode : {'O', 'A'}) {
    start({"one"});
    ASSERT_EQ(mkfifo(work("PIPE").c_str(), 0600), 0);
    std::string failure = writeLineRange(program(), 1, 1, "C:\\WORK\\PIPE", mode);
    EXPECT_EQ(failure, "Cannot write C:\\WORK\\PIPE - no program reads from it") << mode;
    fs::remove(work("PIPE"));
  }
}

// A terminal as destination, by its device name or through /proc: refused,
// and not a byte reaches it. A serial port is a terminal line on purpose.
TEST_F(CopyTest, ATerminalIsNeverADestination) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto dosForm = [](std::string hostPath) {
    for (char& c : hostPath) c = c == '/' ? '\\' : c;
    return "C:" + hostPath;
  };
  for (const std::string& terminal : {dosForm(name), dosForm("/proc/self/fd/" + std::to_string(slave))}) {
    for (char mode : {'O', 'A'}) {
      start({"\x1b]52;c;QUJD\x07 title"});
      v->files.setDrive('C', "/");
      std::string failure = writeLineRange(program(), 1, 1, terminal, mode);
      EXPECT_EQ(failure, "Cannot write " + terminal + " - it is a terminal") << terminal << mode;
    }
  }
  v->files.setDeviceHostPath("LPT1:", name);
  program().settings.printerPort = "LPT1:";
  EXPECT_EQ(writeLineRange(program(), 1, 1, "LPT1:", 'A'), "Cannot write LPT1: - it is a terminal");
  v->files.setDeviceHostPath("COM1:", name);
  EXPECT_EQ(writeLineRange(program(), 1, 1, "COM1:", 'A'), "");
  fcntl(master, F_SETFL, O_NONBLOCK);
  char got[64];
  EXPECT_EQ(read(master, got, sizeof got), static_cast<ssize_t>(std::string("\x1b]52;c;QUJD\x07 title\r").size()));
  close(master);
  close(slave);
}

// Whether a process still runs: there, and not a zombie waiting to be reaped.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

// A spooler that never takes the job: Esc stops it, the job is ended with
// every program the spooler started, and the message says so, whether the
// wait comes while writing or at the end.
TEST_F(CopyTest, EscStopsASpoolerThatHangs) {
  fs::path spooler = root / "lp";
  writeAll(spooler, "#!/bin/sh\nsleep 60 &\necho $! > " + (root / "child").string() + "\necho $$ > " +
                        (root / "pid").string() + "\nexec sleep 60\n");
  fs::permissions(spooler, fs::perms::owner_all);
  struct Case {
    const char* what;
    int lines;
  } cases[] = {{"waiting for the end", 3}, {"waiting to write", 4000}};
  for (const Case& c : cases) {
    start(ViewerFixture::numberedLines(c.lines, std::string(60, 'x')));
    v->files.setPrintSpooler(spooler.string());
    terminal().keys("f");
    terminal().key(27);
    copyOrPrint(program(), "PRINT");
    EXPECT_EQ(statusRow(), padded("Cannot write LPT1: - the print job was stopped")) << c.what;
    pid_t pid = std::stoi(readAll(root / "pid"));
    EXPECT_EQ(kill(pid, 0), -1) << c.what;  // ended and reaped
    EXPECT_FALSE(running(std::stoi(readAll(root / "child")))) << c.what;
    EXPECT_EQ(program().view.topLine, 1);
  }
}

// A pipe whose reader never reads: Esc stops the copy, and so does a wait
// without a byte taken.
TEST_F(CopyTest, APipeThatIsNotReadIsStopped) {
  std::vector<std::string> text = ViewerFixture::numberedLines(4000, std::string(60, 'x'));  // more than a pipe holds
  ASSERT_EQ(mkfifo(work("PIPE").c_str(), 0600), 0);
  int reader = open(work("PIPE").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  start(text);
  copy("f", "pipe", std::string("o") + "\x1b");
  EXPECT_EQ(statusRow(), padded("Cannot write C:\\WORK\\PIPE. - the copy was stopped"));

  Destination destination = openDestination(program(), "C:\\WORK\\PIPE", 'O');
  destination.patience = 1;
  EXPECT_FALSE(writeDestination(destination, std::string(1 << 18, 'y')));
  EXPECT_EQ(destination.failure, "Cannot write C:\\WORK\\PIPE - it took nothing for 1 s; the copy was stopped");
  close(reader);
}

// A reader that takes everything, as fast as it can, gets every byte.
TEST_F(CopyTest, APipeReaderGetsEveryByte) {
  std::vector<std::string> text = ViewerFixture::numberedLines(4000, std::string(60, 'x'));
  ASSERT_EQ(mkfifo(work("PIPE").c_str(), 0600), 0);
  int reader = open(work("PIPE").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int holder = open(work("PIPE").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // the reader waits for the copy
  ASSERT_GE(reader, 0);
  ASSERT_GE(holder, 0);
  pid_t child = fork();
  if (child == 0) {
    close(holder);
    fcntl(reader, F_SETFL, 0);
    std::ofstream out(root / "got", std::ios::binary);
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) != 0;)
      if (n > 0) out.write(buffer, n);
    out.close();
    _exit(0);
  }
  close(reader);
  start(text);
  EXPECT_EQ(writeLineRange(program(), 1, 4000, "C:\\WORK\\PIPE", 'O'), "");
  close(holder);
  int status = 0;
  waitpid(child, &status, 0);
  std::string got = readAll(root / "got");
  EXPECT_EQ(got.size(), cut(lines, 1, 4000).size());
  EXPECT_TRUE(got == cut(lines, 1, 4000));
}

// The program's file stays with the program: a spooler (or a shell) does not
// inherit a descriptor of it.
TEST_F(CopyTest, TheSpoolerInheritsNoDescriptorOfTheProgramFile) {
  start({"one"});
  fs::path spooler = root / "lp";
  writeAll(spooler, "#!/bin/sh\nls -l /proc/$$/fd > " + (root / "fds").string() + "\ncat > /dev/null\n");
  fs::permissions(spooler, fs::perms::owner_all);
  v->files.setPrintSpooler(spooler.string());
  print("f");
  std::string fds = readAll(root / "fds");
  EXPECT_NE(fds.find("pipe:"), std::string::npos);
  EXPECT_EQ(fds.find(v->path.filename().string()), std::string::npos) << fds;
}

// ---- overwrite and append keep what the file is ----

TEST_F(CopyTest, OverwriteOfAHardLinkWritesTheFileItself) {
  start({"new"});
  writeAll(work("A.TXT"), "old contents");
  fs::create_hard_link(work("A.TXT"), work("B.TXT"));
  EXPECT_EQ(writeLineRange(program(), 1, 1, "C:\\WORK\\A.TXT", 'O'), "");
  EXPECT_EQ(readAll(work("A.TXT")), "new\r");
  EXPECT_EQ(readAll(work("B.TXT")), "new\r");
  EXPECT_EQ(fs::hard_link_count(work("A.TXT")), 2u);
}

TEST_F(CopyTest, AFailedOverwriteInPlaceGivesTheOldBytesBack) {
  start(ViewerFixture::numberedLines(50));
  writeAll(work("OLD.TXT"), "old contents");
  fs::create_hard_link(work("OLD.TXT"), work("LINK.TXT"));
  EXPECT_EQ(copyWithTinyFileLimit(program(), 'O'), 0);
  EXPECT_EQ(readAll(work("LINK.TXT")), "old contents");
  EXPECT_EQ(fs::hard_link_count(work("OLD.TXT")), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "WORK"), fs::directory_iterator()), 3);
}

// As a user who may write the file but not own it, or may not write the
// directory: the file keeps its owner and is overwritten in place.
TEST_F(CopyTest, OverwriteKeepsTheOwnerAndWorksInAReadOnlyDirectory) {
  VUEX_NEED_OTHER_USER(user);
  start({"new"});
  fs::permissions(root, fs::perms::all);
  fs::permissions(root / "WORK", fs::perms::all);
  writeAll(work("ROOTS.TXT"), "root's");
  ASSERT_EQ(chmod(work("ROOTS.TXT").c_str(), 0666), 0);
  fs::create_directories(root / "RO");
  writeAll(root / "RO" / "MINE.TXT", "mine");
  ASSERT_EQ(chown((root / "RO" / "MINE.TXT").c_str(), user->uid, user->gid), 0);
  ASSERT_EQ(chmod((root / "RO").c_str(), 0755), 0);
  struct Case {
    std::string name;
    fs::path host;
    uid_t owner;
  } cases[] = {{"C:\\WORK\\ROOTS.TXT", work("ROOTS.TXT"), 0}, {"C:\\RO\\MINE.TXT", root / "RO" / "MINE.TXT", user->uid}};
  for (const Case& c : cases) {
    int answer = testing::runAs(*user, [&] { return writeLineRange(program(), 1, 1, c.name, 'O').empty() ? 0 : 1; });
    EXPECT_EQ(answer, 0) << c.name;
    struct stat info {};
    ASSERT_EQ(stat(c.host.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner) << c.name;
    EXPECT_EQ(readAll(c.host), "new\r") << c.name;
  }
}

// A new file gets the permissions the user's umask allows.
TEST_F(CopyTest, ANewFileFollowsTheUmask) {
  start({"one"});
  pid_t child = fork();
  if (child == 0) {
    umask(027);
    _exit(writeLineRange(program(), 1, 1, "C:\\WORK\\NEW.TXT", 'O').empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fs::status(work("NEW.TXT")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// An append that fails is cut back only while no other program wrote to the
// file meanwhile; otherwise the message says so and the other bytes stay.
TEST_F(CopyTest, AFailedAppendKeepsWhatAnotherProgramWrote) {
  struct Case {
    bool secondWriter;
    std::string message;
    std::string after;
  } cases[] = {
      {false, "Cannot write C:\\WORK\\LOG.TXT - File too large, file unchanged", "old"},
      {true, "Cannot write C:\\WORK\\LOG.TXT - File too large, file changed by another program meanwhile",
       "oldmineOTHER" + std::string(32 - 12, 'x')},  // the bytes written up to the limit stay too
  };
  for (const Case& c : cases) {
    start({"one"});
    writeAll(work("LOG.TXT"), "old");
    fs::path log = work("LOG.TXT");
    pid_t child = fork();
    if (child == 0) {
      struct rlimit limit {32, 32};
      setrlimit(RLIMIT_FSIZE, &limit);
      Destination destination = openDestination(program(), "C:\\WORK\\LOG.TXT", 'A');
      bool ok = writeDestination(destination, "mine");
      if (c.secondWriter && std::system(("printf OTHER >> " + log.string()).c_str()) != 0) _exit(2);
      ok = ok && !writeDestination(destination, std::string(64, 'x'));
      _exit(ok && destination.failure == c.message ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.secondWriter;
    EXPECT_EQ(readAll(log), c.after) << c.secondWriter;
  }
}

}  // namespace
}  // namespace vuex
