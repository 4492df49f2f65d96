// Hostile inputs from start to end of a run: logo blocks and headers that lie,
// a longestLine that lies, absurd command lines and settings files that are
// no plain files. The program shows what it can or ends with a clear message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/program.h"
#include "app/program_start.h"
#include "document/fatal_error.h"
#include "tests/fixtures/golden_screen.h"
#include "tests/fixtures/program_files.h"
#include "tests/fixtures/viewer_fixture.h"
#include "tools/pack.h"
#include "viewer/command_loop.h"
#include "viewer/cp437.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

using testing::TempDir;
using testing::littleEndian;

// A whole run of the program over a program file in a temporary directory,
// which is also drive C: (so no settings file of the host is read).
struct StartedProgram {
  TempDir dir;
  MemoryTerminal terminal{50};
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};
  int exitStatus = -1;

  explicit StartedProgram(const std::string& fileBytes, const std::string& tail = "") {
    files.setDrive('C', dir.path().string());
    files.selectDrive("C");  // the host's current drive may be another
    files.setPrintSpooler("");
    testing::writeBytes(dir.file("VIEWER"), fileBytes);
    files.setProgramHostPath(dir.file("VIEWER"));
    program.commandTail = tail;
  }

  // Runs with the keys (then Escs); the message when the program ended on a damaged file.
  std::optional<std::string> run(std::initializer_list<int> keys = {}) {
    for (int code : keys) terminal.key(code);
    for (int i = 0; i < 4; ++i) terminal.key(key::Esc);
    try {
      exitStatus = runProgram(program);
    } catch (const FatalError& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }

  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= kScreenColumns; ++c) text.push_back(static_cast<char>(terminal.lastPresented.at(r, c).ch));
    return text;
  }
};

// A logo block as the builder writes it, with T and G given apart from the real contents.
std::string logoBlock(int32_t length, uint8_t textLength, uint8_t glyphCount, const std::string& contents) {
  return littleEndian(static_cast<uint32_t>(length), 4) + std::string(1, static_cast<char>(textLength)) +
         std::string(1, static_cast<char>(glyphCount)) + contents;
}

// An MZ image of 2 pages (560 bytes) with the defaults block of this build
// (a document build: the logo is loaded) at offset 64.
std::string image() { return testing::mzImage(48, 2); }

std::vector<std::string> lines(int count) {
  std::vector<std::string> text;
  for (int k = 1; k <= count; ++k) text.push_back("Document line " + std::to_string(k));
  return text;
}

bool clearMessage(const std::string& message) {
  return message == "Input past end of file" || message.starts_with("Damaged document in program file: ") ||
         message.starts_with("No document is bound");
}

TEST(HostileProgramFile, LogoBlockWhoseCountsOverrunIt) {
  // The block says 62 bytes, but T and G ask for far more: the counts are
  // taken as they come, the document behind is found by the length.
  const std::string contents(56, '\x11');
  struct Case {
    const char* what;
    uint8_t textLength, glyphCount;
    int documentLines;  // enough lines put bytes behind for all records, or not
    bool logoLoaded;
  } cases[] = {
      {"200 glyph records read from the document", 255, 200, 400, true},
      {"200 glyph records past the end of the file", 5, 200, 3, false},
      {"text past the end of the file", 255, 3, 3, false},
  };
  for (const Case& c : cases) {
    std::string file = image() + logoBlock(62, c.textLength, c.glyphCount, contents) +
                       pack::documentBlock(lines(c.documentLines));
    StartedProgram run(file);
    std::optional<std::string> error = run.run({key::F1, 'x', key::End});
    ASSERT_FALSE(error) << c.what << ": " << *error;
    EXPECT_EQ(run.exitStatus, 0) << c.what;
    EXPECT_TRUE(run.terminal.left) << c.what;
    EXPECT_EQ(run.program.logoText.size(), c.logoLoaded ? c.textLength : 0u) << c.what;
    EXPECT_EQ(run.program.document.lineCount, c.documentLines) << c.what;
    // The last page is on view, drawn from the document that the length points at.
    int top = run.program.view.topLine;
    EXPECT_EQ(top, std::max(c.documentLines - 20, 1)) << c.what;
    std::string expected = "Document line " + std::to_string(top);
    EXPECT_EQ(run.row(2), expected.append(80 - expected.size(), ' '))
        << c.what;
  }
}

TEST(HostileProgramFile, HeaderThatPointsIntoTheViewersCode) {
  // A 4096-byte image of "code", then a good logo block and document.
  std::string code(4096, '\0');
  for (size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  std::string good = pack::defaultLogoBlock() + pack::documentBlock(lines(30));
  auto mz = [&](int64_t imageEnd) {
    std::string file = code;
    file.replace(0, 6, "MZ" + littleEndian(imageEnd % 512, 2) + littleEndian((imageEnd + 511) / 512, 2));
    file.replace(64, kDefaultsBlockLength, testing::defaultsBlockBytes());
    return file + good;
  };
  // A header planted in the code at 1000: a plausible logo length and line table.
  auto planted = [&](int lineCount, std::vector<int32_t> ends) {
    std::string file = mz(1000);
    std::string header = littleEndian(62, 4) + std::string(58, 'L') + littleEndian(0, 4) +
                         littleEndian(lineCount, 2) + littleEndian(10, 4);
    for (int32_t end : ends) header += littleEndian(static_cast<uint32_t>(end), 4);
    return file.replace(1000, header.size(), header);
  };
  std::string elf = testing::elf64(4096, 64, {{0, 100}}, 0, {});  // its headers claim 120 bytes
  elf.replace(200, code.size() - 200, code.substr(200));
  struct Case {
    const char* what;
    std::string file;
    bool loads;
  } cases[] = {
      {"image ends at the defaults block", mz(64), false},
      {"image ends inside the MZ header", mz(6), false},
      {"image ends in the middle of the code", mz(2049), false},
      {"planted header with lines of code bytes", planted(3, {-1, 10, 20, 3000}), true},
      {"planted header whose lines run past the end", planted(3, {-1, 10, 20, 50000000}), false},
      {"planted header with 16000 lines of the same end", planted(16000, {-1, 1, 1}), false},
      {"ELF headers that end inside the code", elf + good, false},
  };
  for (const Case& c : cases) {
    StartedProgram run(c.file);
    std::optional<std::string> error =
        run.run({key::End, key::CtrlRight, key::AltR, 'f', 'L', key::Enter, key::F9, key::Home});
    if (error) {
      EXPECT_FALSE(c.loads) << c.what << ": " << *error;
      EXPECT_TRUE(clearMessage(*error)) << c.what << ": " << *error;
      EXPECT_FALSE(run.terminal.fullScreen && !run.terminal.left) << c.what << ": the terminal was left raw";
      continue;
    }
    EXPECT_TRUE(c.loads) << c.what;
    EXPECT_EQ(run.exitStatus, 0) << c.what;
    EXPECT_TRUE(run.terminal.left) << c.what;
    const ViewState& view = run.program.view;
    EXPECT_GE(view.topLine, 1) << c.what;
    EXPECT_LE(view.topLine, run.program.document.lineCount) << c.what;
    EXPECT_LT(run.program.lineIndex[run.program.document.lineCount], static_cast<int32_t>(c.file.size())) << c.what;
  }
}

// The view over lines whose real widths the header misstates.
struct LyingWidth : testing::ViewerFixture {
  std::vector<std::string> text;
  explicit LyingWidth(int32_t longestLine) {
    text = ViewerFixture::numberedLines(30, "Row ");
    text[4] = std::string(249, '.') + "NEEDLE" + std::string(45, '-');  // 300 bytes, the hit at 250
    load(text);
    program.document.longestLine = longestLine;
    drawPage();
  }
  void keys(std::initializer_list<int> codes) {
    for (int code : codes) terminal.key(code);
    terminal.key(key::Esc);
    runCommandLoop(program);
  }
  // Row 2 as the document has it at the current view.
  std::string expectedTopRow() const {
    const std::string& line = text[program.view.topLine - 1];
    size_t from = static_cast<size_t>(program.view.leftColumn) - 1;
    std::string visible = from < line.size() ? line.substr(from, 80) : "";
    return visible.append(80 - visible.size(), ' ');
  }
};

TEST(HostileDocument, LongestLineSmallerThanTheLines) {
  for (int32_t longest : {0, 3, 79}) {
    LyingWidth view(longest);
    view.program.view.topLine = 5;
    view.keys({key::Right, key::Tab, key::CtrlRight, key::Right});
    EXPECT_EQ(view.program.view.leftColumn, 1) << longest;  // scrolling stops where the header says
    EXPECT_EQ(view.row(2), view.expectedTopRow()) << longest;
    // A search still finds the hit behind the stated width and shows it.
    view.keys({key::Home, 'f', 'n', 'e', 'e', 'd', 'l', 'e', key::Enter});
    EXPECT_EQ(view.program.view.topLine, 5) << longest;
    EXPECT_EQ(view.program.view.leftColumn, 250 + 6 - 80) << longest;
    EXPECT_EQ(view.row(2), view.expectedTopRow()) << longest;
    EXPECT_EQ(view.row(2).substr(74, 6), "NEEDLE") << longest;
    view.keys({key::Right, key::Left, key::Tab});
    EXPECT_EQ(view.program.view.leftColumn, 1) << longest;  // Tab goes to the far right the header allows
  }
}

TEST(HostileDocument, LongestLineFarLargerThanTheLines) {
  for (int32_t longest : {5000, 100000000, INT32_MAX}) {
    LyingWidth view(longest);
    int32_t farRight = longest - 79;
    view.keys({key::CtrlRight, key::Right, key::Tab});
    EXPECT_EQ(view.program.view.leftColumn, farRight) << longest;
    testing::expectScreen(view, "far_right_of_a_stated_width_of_" + std::to_string(longest));
    // The ruler and the status line keep to their rows at the largest columns.
    view.keys({key::AltR, key::Left, key::ShiftTab});
    EXPECT_EQ(view.program.view.leftColumn, farRight - 9) << longest;
    testing::expectScreen(view, "ruler_far_right_of_a_stated_width_of_" + std::to_string(longest));
    view.keys({key::AltR, key::CtrlLeft, key::PgDn});
    EXPECT_EQ(view.program.view.leftColumn, 1);
    EXPECT_EQ(view.row(2), view.expectedTopRow()) << longest;
  }
}

// Command lines as main joins them: the arguments with single blanks.
std::string joined(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) tail += (tail.empty() ? "" : " ") + argument;
  return tail;
}

TEST(HostileCommandLine, HugeManyAndControlArguments) {
  const std::string program = image() + pack::defaultLogoBlock() + pack::documentBlock(lines(100));
  const std::string megabyte(1 << 20, 'A');
  std::vector<std::string> many = {"/50", "/MONO"};
  for (int i = 0; i < 10000; ++i) many.push_back(i % 2 ? "/?" : "EXTRA" + std::to_string(i));
  struct Case {
    const char* what;
    std::string tail;
    std::optional<int> exitStatus;  // none: the document is viewed
    int startLine;
  } cases[] = {
      {"a megabyte argument", megabyte, std::nullopt, 1},
      {"a megabyte line number: a large start line, the last line", "/" + std::string(1 << 20, '9'), std::nullopt, 100},
      {"a line number past the last line", "/1e300", std::nullopt, 100},
      {"two megabyte arguments", megabyte + " " + megabyte, 1, 1},
      {"10000 arguments: only the first places count", joined(many), std::nullopt, 50},
      {"escape sequences as arguments", "\x1b[2J\x1b]0;title\x07 \x1b]52;c;QUJD\x07\x9b" "31m", 1, 1},
      {"a zero byte ends the command line", std::string("/7\0/?", 5), std::nullopt, 7},
      {"tabs and bells inside one argument", "\t/\a\x7f\x01", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    StartedProgram run(program, c.tail);
    std::optional<std::string> error = run.run();
    ASSERT_FALSE(error) << c.what << ": " << *error;
    if (c.exitStatus) {
      EXPECT_EQ(run.exitStatus, *c.exitStatus) << c.what;
      EXPECT_FALSE(run.terminal.fullScreen) << c.what;
      EXPECT_NE(run.terminal.plainOutput.find("Command syntax:"), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(run.exitStatus, 0) << c.what;
      EXPECT_TRUE(run.terminal.left) << c.what;
      EXPECT_EQ(run.program.view.topLine, c.startLine) << c.what;
    }
    // What reaches the terminal as plain lines carries no control character
    // of its own: code page 437 control bytes travel as their glyphs.
    std::string shown = cp437ToUtf8(run.terminal.plainOutput);
    for (size_t i = 0; i < shown.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(shown[i]);
      bool c1 = b == 0xC2 && i + 1 < shown.size() && (static_cast<unsigned char>(shown[i + 1]) & 0xE0) == 0x80;
      ASSERT_FALSE((b < 0x20 && b != '\n') || b == 0x7F || c1) << c.what << ": control byte at " << i;
    }
  }
}

TEST(HostileSettingsFile, AbsurdColourNumbers) {
  const std::string program = image() + pack::defaultLogoBlock() + pack::documentBlock(lines(3));
  for (const char* record : {"COLOR=99999999999999999999999 -5 1e400 -1e400 77 88 -0 9",
                             "COLOR=1e18 1e19 -9e18 .5 2.5 3.5 4.5 5.5", "COLOR=\x01\x02\xff\xfe", "COLOR="}) {
    StartedProgram run(program);
    testing::writeBytes(run.dir.file("VUEX.INI"), std::string(record) + "\r\n");
    ASSERT_FALSE(run.run()) << record;
    for (const ColorPair* pair :
         {&run.program.colors.normal, &run.program.colors.status, &run.program.colors.marked, &run.program.colors.found}) {
      EXPECT_GE(pair->foreground, 0) << record;
      EXPECT_LE(pair->foreground, 31) << record;
      EXPECT_GE(pair->background, 0) << record;
      EXPECT_LE(pair->background, 15) << record;
      EXPECT_EQ(pair->attribute, attributeOf(pair->foreground, pair->background)) << record;
    }
  }
}

// A settings file that is a named pipe nobody writes to: reading it must not
// wait for a writer. A helper thread stands ready to open the pipe's other
// end after a while, so that a program that does wait is freed and the test
// fails instead of hanging.
TEST(HostileSettingsFile, NamedPipeIsNotWaitedFor) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no named pipes in the file system";
#else
  const std::string program = image() + pack::defaultLogoBlock() + pack::documentBlock(lines(3));
  StartedProgram run(program);
  std::string pipe = run.dir.file("VUEX.INI");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::atomic<bool> writerNeeded{false};
  std::thread rescuer([&] {
    for (int i = 0; i < 50 && !done; ++i) usleep(100000);
    if (done) return;
    writerNeeded = true;
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  });
  std::optional<std::string> error = run.run();
  done = true;
  rescuer.join();
  EXPECT_FALSE(error);
  EXPECT_FALSE(writerNeeded) << "the program waited for a writer on VUEX.INI";
  EXPECT_EQ(run.exitStatus, 0);
#endif
}

}  // namespace
}  // namespace vuex
