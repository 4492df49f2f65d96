// Tests of the settings: colour sets, the VUEX.INI records and where the file
// is looked for, the pause after an invalid record, the printer-string notation.
#include "app/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/program.h"
#include "app/program_start.h"
#ifndef _WIN32
#include "tests/other_user.h"  // POSIX owners
#endif
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

namespace fs = std::filesystem;

// A program whose drive C: is a fresh temporary directory, with the current
// directory \WORK and the program file in \PROG.
struct SettingsFixture {
  fs::path root = fs::temp_directory_path() / ("vuex-settings-" + std::to_string(std::random_device{}()));
  MemoryTerminal terminal;
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};

  explicit SettingsFixture(const std::string& tail = "") {
    fs::create_directories(root / "WORK");
    fs::create_directories(root / "PROG");
    files.setDrive('C', root.string());
    files.selectDrive("C");  // the host's current drive may be another
    files.setCurrentDirectory('C', "\\WORK");
    files.setProgramHostPath((root / "PROG" / "VIEWER").string());
    program.commandTail = tail;
  }
  ~SettingsFixture() { fs::remove_all(root); }

  void write(const fs::path& relative, const std::string& bytes) {
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }

  // The program's own folder, relative to drive C:. It is used by its host
  // path; programPath shows it in MS-DOS form.
  fs::path programDirectory() { return fs::path(files.programHostPath()).parent_path().lexically_relative(root); }
  std::string programDirectoryName() {
    std::string path = files.programPath();
    return path.substr(0, path.rfind('\\') + 1);
  }
};

struct Pair {
  int foreground, background;
};

void expectPairs(const ColorScheme& colors, const Pair (&expected)[4], const std::string& label) {
  const ColorPair* pairs[] = {&colors.normal, &colors.status, &colors.marked, &colors.found};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pairs[i]->foreground, expected[i].foreground) << label << " pair " << i;
    EXPECT_EQ(pairs[i]->background, expected[i].background) << label << " pair " << i;
    EXPECT_EQ(pairs[i]->attribute, attributeOf(expected[i].foreground, expected[i].background)) << label;
  }
}

constexpr Pair kColorSet[4] = {{15, 0}, {15, 1}, {15, 7}, {14, 3}};
constexpr Pair kMonochromeSet[4] = {{15, 0}, {0, 7}, {0, 7}, {15, 7}};

TEST(ReadOptions, ColourSetsWithoutSettingsFile) {
  struct Case {
    std::string tail;
    const Pair (&pairs)[4];
  } cases[] = {{"", kColorSet}, {"/MONO", kMonochromeSet}, {"/mono /-mono", kColorSet}, {"-color", kColorSet}, {"--color", kMonochromeSet}};
  for (const Case& c : cases) {
    SettingsFixture run(c.tail);
    run.program.colors = ColorScheme{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}};
    readOptions(run.program);
    expectPairs(run.program.colors, c.pairs, c.tail);
    EXPECT_EQ(run.terminal.plainOutput, "");
  }
}

TEST(ReadOptions, StartsFromDefaultsAndPreparesTheView) {
  SettingsFixture run;
  run.program.settings.startLine = 9;
  run.program.settings.initWide = "x";
  run.program.view.rulerOn = 1;
  run.program.view.rulerColumn = 4;
  run.program.lineIndex[0] = 77;
  readOptions(run.program);
  EXPECT_EQ(run.program.settings.startLine, 1);
  EXPECT_EQ(run.program.settings.initWide, "");
  EXPECT_EQ(run.program.settings.afterFile, "\f");
  EXPECT_EQ(run.program.view.rulerOn, 0);
  EXPECT_EQ(run.program.view.rulerColumn, 0);
  EXPECT_FALSE(run.program.view.rulerBase.empty());
  EXPECT_EQ(run.program.lineIndex[0], -1);
  EXPECT_TRUE(run.program.settings.documentBuild);  // "." of this build's options field
}

// Records against the settings and colour pairs they leave.
struct RecordCase {
  std::string label, tail, file;
  Settings expected;
  Pair pairs[4];
  bool invalid = false;  // whether a message about an invalid record is shown
};

Settings with(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

TEST(ReadSettingsFile, Records) {
  const RecordCase cases[] = {
      {"port keeps its case", "", "port=com1:\r\n", with([](Settings& s) { s.printerPort = "com1:"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"file overrides command line", "/PLPT2:", "PORT=LPT3:\r\n",
       with([](Settings& s) { s.printerPort = "LPT3:"; }), {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"value keeps inner blanks", "", "   PORT= A B   \r\n", with([](Settings& s) { s.printerPort = " A B"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"(none) empties", "", "INITT=ABC\r\nINITT=(none)\r\nAFTERF=(NONE)\r\n",
       with([](Settings& s) { s.afterFile = ""; }), {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"bytes by number", "", "AFTERP=/012/013\r\nINITT=/027E\r\n",
       with([](Settings& s) { s.afterPart = "\f\r", s.initNarrow = "\x1b" "E"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"short number at the end", "", "INITW=/27", with([](Settings& s) { s.initWide = "\x1b"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"short number before a letter", "", "INITW=/27X\r\n", with([](Settings& s) { s.initWide = "/27X"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"colour record in monochrome mode", "/MONO", "COLOR=150 151 157 143\r\n",
       with([](Settings& s) { s.monochrome = true; }), {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"colour record alone", "", "COLOR=\r\n", Settings{}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {"colour record with leading blank and zero", "", "COLOR= 71;072/123x 5", Settings{},
       {{7, 1}, {7, 2}, {12, 3}, {5, 0}}},
      {"colour out of range keeps its low bits", "", "COLOR=999 -19 191 190\r\n", Settings{},
       {{99 & 31, 9}, {-1 & 31, 9}, {19, 1}, {19, 0}}},
      {"blank before the equals sign", "", "PORT =LPT2:\r\n", Settings{}, {{15, 0}, {15, 1}, {15, 7}, {14, 3}},
       true},
      {"colour record in lower case", "/MONO", "color=150 151 157 143\r\n",
       with([](Settings& s) { s.monochrome = true; }), {{15, 0}, {0, 7}, {0, 7}, {15, 7}}, true},
      {"printer type is skipped", "", "ptype=EPSON\r\n", Settings{}, {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"comments and empty lines", "", ": a\r\n; b\r\n' c\r\n/* d\r\n   \r\n\r\n  ;PORT=X\r\n", Settings{},
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"line feeds alone and no last line end", "", "PORT=A\nINITT=B\nAFTERP=C",
       with([](Settings& s) { s.printerPort = "A", s.initNarrow = "B", s.afterPart = "C"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"later record wins", "", "PORT=A\r\nPORT=B\r\n", with([](Settings& s) { s.printerPort = "B"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
      {"end-of-file mark ends the file", "", "PORT=A\r\n\x1a", with([](Settings& s) { s.printerPort = "A"; }),
       {{15, 0}, {15, 1}, {15, 7}, {14, 3}}},
  };
  for (const RecordCase& c : cases) {
    SettingsFixture run(c.tail);
    run.write("VUEX.INI", c.file);
    readOptions(run.program);
    const Settings& s = run.program.settings;
    EXPECT_EQ(s.printerPort, c.expected.printerPort) << c.label;
    EXPECT_EQ(s.initNarrow, c.expected.initNarrow) << c.label;
    EXPECT_EQ(s.initWide, c.expected.initWide) << c.label;
    EXPECT_EQ(s.afterFile, c.expected.afterFile) << c.label;
    EXPECT_EQ(s.afterPart, c.expected.afterPart) << c.label;
    EXPECT_EQ(s.monochrome, c.expected.monochrome) << c.label;
    expectPairs(run.program.colors, c.pairs, c.label);
    std::string invalid = c.invalid ? "Invalid record type in VUEX.INI: " + c.file.substr(0, c.file.find('\r')) + "\n"
                                    : "";
    EXPECT_EQ(run.terminal.plainOutput, "Using C:\\VUEX.INI...\n" + invalid) << c.label;
  }
}

TEST(ReadSettingsFile, SearchOrder) {
  struct Case {
    bool onC, inWork, inProgramDirectory;
    std::string port;  // the port of the file read
  } cases[] = {
      {true, true, true, "C:"},
      {false, true, true, "WORK"},
      {false, false, true, "PROG"},
      {false, false, false, "LPT1:"},
  };
  for (const Case& c : cases) {
    SettingsFixture run;
    if (c.onC) run.write("VUEX.INI", "PORT=C:\r\n");
    if (c.inWork) run.write("WORK/VUEX.INI", "PORT=WORK\r\n");
    if (c.inProgramDirectory) run.write(run.programDirectory() / "VUEX.INI", "PORT=PROG\r\n");
    readOptions(run.program);
    std::string name = c.onC ? "C:\\VUEX.INI" : c.inWork ? "VUEX.INI" : run.programDirectoryName() + "VUEX.INI";
    EXPECT_EQ(run.program.settings.printerPort, c.port);
    EXPECT_EQ(run.terminal.plainOutput, c.port == "LPT1:" ? "" : "Using " + name + "...\n") << c.port;
  }
}

TEST(ReadSettingsFile, SkippedWithDashI) {
  SettingsFixture run("/-I");
  run.write("VUEX.INI", "PORT=LPT3:\r\nBAD\r\n");
  readOptions(run.program);
  EXPECT_EQ(run.program.settings.printerPort, "LPT1:");
  EXPECT_EQ(run.terminal.plainOutput, "");
  EXPECT_EQ(run.terminal.now(), 0);
}

TEST(ReadSettingsFile, InvalidRecordPausesFiveSecondsEach) {
  SettingsFixture run;
  run.write("VUEX.INI", "A\r\nB\r\nC\r\nD\r\nE\r\n");
  readOptions(run.program);
  EXPECT_EQ(run.terminal.now(), 25);
  EXPECT_EQ(run.console.readKey(), "");
}

TEST(ReadSettingsFile, KeyEndsThePauseAndStaysForTheViewer) {
  SettingsFixture run;
  run.write("VUEX.INI", "BAD ONE\r\nPORT=LPT2:\r\nBAD TWO\r\n");
  run.terminal.keyAt(2, 'q');
  readOptions(run.program);
  EXPECT_EQ(run.terminal.now(), 2);  // the second pause ends at once: the key is still waiting
  EXPECT_EQ(run.program.settings.printerPort, "LPT2:");
  EXPECT_EQ(run.terminal.plainOutput,
            "Using C:\\VUEX.INI...\n"
            "Invalid record type in VUEX.INI: BAD ONE\n"
            "Invalid record type in VUEX.INI: BAD TWO\n");
  EXPECT_EQ(run.console.readKey(), "q");
}

TEST(ReadSettingsFile, DamagedFileCostsOnlyOneRowPerMessage) {
  struct Case {
    std::string label, file;
    size_t messages;
  } cases[] = {
      {"megabyte line without line end", std::string(1 << 20, 'A'), 1},
      {"long line of blanks and a record", std::string(1 << 20, ' ') + "\r\nPORT=X\r\n", 0},
      {"zero bytes", std::string("\0\0\0\r\nPORT\0=\r\n\0", 14), 3},
      {"binary bytes", "\x7f" "ELF\x02\x01\x01\n\xff\xfe\r\r\n\x01", 3},
      {"record longer than a record can be", "PORT=" + std::string(40000, 'P') + "\r\n", 1},
  };
  for (const Case& c : cases) {
    SettingsFixture run;
    run.write("VUEX.INI", c.file);
    readOptions(run.program);
    const std::string& out = run.terminal.plainOutput;
    size_t messages = 0;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 80u) << c.label;
      if (out.compare(start, 33, "Invalid record type in VUEX.INI: ") == 0) ++messages;
    }
    EXPECT_EQ(messages, c.messages) << c.label;
    EXPECT_EQ(run.terminal.now(), 5.0 * c.messages) << c.label;
  }
}

TEST(ReadSettingsFile, LongInvalidRecordIsShownWhole) {
  SettingsFixture run;
  std::string record = "THIS RECORD IS MUCH LONGER THAN THE ROOM LEFT ON ONE ROW OF THE SCREEN";
  run.write("VUEX.INI", record + "\r\n");
  readOptions(run.program);
  EXPECT_EQ(run.terminal.plainOutput, "Using C:\\VUEX.INI...\nInvalid record type in VUEX.INI: " + record + "\n");
}

// ---- settings trust ----

constexpr const char* kIgnoredWork = "Ignoring C:\\WORK\\VUEX.INI: not owned by you or writable by others\n";

// A settings file that someone else could have written is skipped with a
// line and no pause; the next place is looked at.
TEST(ReadSettingsFile, OnlyFilesOfTheUserOrRootAreRead) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no owner and permission bits on files";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file another owner";
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    bool read;
  } cases[] = {
      {"own file", 0644, 0, true},
      {"own file, private", 0600, 0, true},
      {"group may write", 0664, 0, false},
      {"others may write", 0646, 0, false},
      {"another user's file", 0644, 12345, false},
  };
  for (const Case& c : cases) {
    SettingsFixture run;
    run.write("WORK/VUEX.INI", "PORT=PLANTED\r\nINITT=\\x1b\r\n");
    run.write(run.programDirectory() / "VUEX.INI", "PORT=PROG\r\n");
    fs::path planted = run.root / "WORK" / "VUEX.INI";
    ASSERT_EQ(chmod(planted.c_str(), c.mode), 0);
    ASSERT_EQ(chown(planted.c_str(), c.owner, c.owner), 0);
    readOptions(run.program);
    EXPECT_EQ(run.program.settings.printerPort, c.read ? "PLANTED" : "PROG") << c.what;
    std::string expected = c.read ? "Using VUEX.INI...\n"
                                  : kIgnoredWork + ("Using " + run.programDirectoryName() + "VUEX.INI...\n");
    EXPECT_EQ(run.terminal.plainOutput, expected) << c.what;
    EXPECT_EQ(run.terminal.now(), 0.0) << c.what;  // no pause
  }
#endif
}

// As an ordinary user: root's file and one's own are read, another user's is not.
TEST(ReadSettingsFile, TrustAsAnOrdinaryUser) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no owner and permission bits on files";
#else
  VUEX_NEED_OTHER_USER(user);
  struct Case {
    const char* what;
    uid_t owner;
    bool read;
  } cases[] = {{"root's file", 0, true}, {"own file", user->uid, true}, {"another user's file", 12345, false}};
  for (const Case& c : cases) {
    SettingsFixture run;
    run.write("WORK/VUEX.INI", "PORT=PLANTED\r\n");
    fs::path planted = run.root / "WORK" / "VUEX.INI";
    ASSERT_EQ(chown(planted.c_str(), c.owner, c.owner), 0);
    fs::permissions(run.root, fs::perms::all);
    int answer = testing::runAs(*user, [&] {
      readOptions(run.program);
      return run.program.settings.printerPort == (c.read ? "PLANTED" : "LPT1:") ? 0 : 1;
    });
    EXPECT_EQ(answer, 0) << c.what;
  }
#endif
}

// Only the first 64 KiB of records count, however large the file; one line
// says the rest was skipped.
TEST(ReadSettingsFile, AHugeFileIsReadOnlyToItsFirst64KiB) {
  SettingsFixture run;
  std::string records = "PORT=FIRST\r\n";
  while (records.size() < 70000) records += "; a comment line of the settings file\r\n";
  records += "PORT=LATE\r\n";
  run.write("WORK/VUEX.INI", records);
  fs::path file = run.root / "WORK" / "VUEX.INI";
  std::error_code error;
  fs::resize_file(file, uintmax_t{1} << 40, error);
  if (error) GTEST_SKIP() << "this file system holds no sparse 1 TB file";
  readOptions(run.program);
  EXPECT_EQ(run.program.settings.printerPort, "FIRST");
  EXPECT_EQ(run.terminal.plainOutput,
            "Using VUEX.INI...\nSkipped the rest of VUEX.INI: it is larger than 64 KiB\n");
  EXPECT_EQ(run.terminal.now(), 0.0);
}

TEST(PrinterStringNotation, Values) {
  struct Case {
    std::string value, expected;
  } cases[] = {
      {"/027E", "\x1b" "E"},
      {"A/B", "A/B"},
      {"x/12", "x\f"},
      {"x/", std::string("x\0", 2)},
      {"/1", "\x01"},
      {"/1A", "/1A"},
      {"/0123", "\f3"},
      {"//065", "/A"},
      {"/065/", std::string("A\0", 2)},
      {"/300", "/300"},  // above 255: stays as written
      {"/256/255", "/256\xff"},
      {"/000", std::string(1, '\0')},
      {"(none)", ""},
      {"(NoNe)", ""},
      {" (NONE)", " (NONE)"},
      {"", ""},
      {"/047047", "/047"},  // a byte made from digits is not read as "/" again
  };
  for (const Case& c : cases) EXPECT_EQ(printerStringNotation(c.value), c.expected) << c.value;
}

TEST(ComputeAttributes, FromTheFinalPairs) {
  SettingsFixture run;
  run.program.colors = ColorScheme{{7, 0, 0}, {31, 4, 0}, {0, 15, 0}, {14, 3, 0}};
  computeAttributes(run.program.colors);
  EXPECT_EQ(run.program.colors.normal.attribute, 0x07);
  EXPECT_EQ(run.program.colors.status.attribute, 0xCF);
  EXPECT_EQ(run.program.colors.marked.attribute, 0xF0);
  EXPECT_EQ(run.program.colors.found.attribute, 0x3E);
}

}  // namespace
}  // namespace vuex
