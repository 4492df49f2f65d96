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
#include <vector>

#include "app/program.h"
#include "app/program_start.h"
#include "tests/fixtures/drive_c.h"
#ifndef _WIN32
#include "tests/fixtures/other_user.h"  // POSIX owners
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
    testing::setUpDriveC(files, root);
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

// A host without a shell (the web page) refuses Alt-J as /-DOS does, whatever
// the command tail and the defaults block's options ask for.
TEST(ReadOptions, AHostWithoutAShellTakesAwayDosAccess) {
  struct Case {
    std::string tail;
    bool hostHasShell;
    bool dosAccess;
  } cases[] = {
      {"", true, true},   {"/DOS", true, true},   {"/-DOS", true, false},
      {"", false, false}, {"/DOS", false, false}, {"/-DOS /DOS", false, false},
  };
  for (const Case& c : cases) {
    SettingsFixture run(c.tail);
    run.program.hostHasShell = c.hostHasShell;
    readOptions(run.program);
    EXPECT_EQ(run.program.settings.dosAccess, c.dosAccess) << c.tail << (c.hostHasShell ? " with" : " without");
  }
  SettingsFixture stored;
  stored.program.hostHasShell = false;
  stored.program.defaults.fields[3] = ">>>>/DOS" + std::string(21, ' ') + "<<<<";
  readOptions(stored.program);
  EXPECT_EQ(stored.program.defaults.defaultOptions().substr(0, 4), "/DOS");
  EXPECT_FALSE(stored.program.settings.dosAccess);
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

// ---- which file is the settings file ----

// A name that only looks like VUEX.INI is another file, in every place: an
// editor's backup or a file renamed to switch the settings off is never read.
TEST(ReadSettingsFile, LookAlikesAreNeverRead) {
  std::vector<std::string> lookAlikes = {"VUEX.INI~", "vuex.ini.disabled", "vuex.initial", "vuex.ini.bak",
                                         "VUEX.IN", "VUEX", "old.VUEX.INI"};
#ifndef _WIN32
  lookAlikes.push_back("VUEX.INI.");  // Windows drops a trailing full stop
#endif
  for (bool realOneInProgramFolder : {false, true}) {
    for (const std::string& lookAlike : lookAlikes) {
      SettingsFixture run;
      for (const fs::path& folder : {fs::path(), fs::path("WORK"), run.programDirectory()})
        run.write(folder / lookAlike, "PORT=LOOKALIKE\r\nBAD RECORD\r\n");
      if (realOneInProgramFolder) run.write(run.programDirectory() / "vuex.ini", "PORT=REAL\r\n");
      readOptions(run.program);
      EXPECT_EQ(run.program.settings.printerPort, realOneInProgramFolder ? "REAL" : "LPT1:") << lookAlike;
      std::string expected = realOneInProgramFolder ? "Using " + run.programDirectoryName() + "VUEX.INI...\n" : "";
      EXPECT_EQ(run.terminal.plainOutput, expected) << lookAlike;
      EXPECT_EQ(run.terminal.now(), 0.0) << lookAlike;
    }
  }
}

#ifndef _WIN32  // POSIX names may differ in case alone

// Files that differ only in case all stand for VUEX.INI: none is chosen, a
// line names them, and the next place is looked at.
TEST(ReadSettingsFile, CaseTwinsAreNamedNotGuessed) {
  struct Case {
    std::vector<std::string> twins;
    std::string named;
  } cases[] = {
      {{"VUEX.INI", "vuex.ini"}, "VUEX.INI or vuex.ini"},
      {{"vuex.ini", "Vuex.Ini", "VUEX.INI"}, "VUEX.INI, Vuex.Ini or vuex.ini"},
  };
  for (const Case& c : cases) {
    SettingsFixture run;
    for (const std::string& twin : c.twins) run.write(fs::path("WORK") / twin, "PORT=" + twin + "\r\n");
    run.write(run.programDirectory() / "VUEX.INI", "PORT=PROG\r\n");
    readOptions(run.program);
    EXPECT_EQ(run.program.settings.printerPort, "PROG") << c.named;
    EXPECT_EQ(run.terminal.plainOutput, "Ignoring C:\\WORK\\VUEX.INI: it could mean " + c.named + "\nUsing " +
                                            run.programDirectoryName() + "VUEX.INI...\n");
  }
}

// The program's own folder is its host folder: a sibling whose name differs
// only in case (and so has the same MS-DOS form) is another folder. Drive C:
// is the host's root here, as for the program itself, so that the MS-DOS form
// of the program's path leads through the host's real folders and their twins.
TEST(ReadSettingsFile, TheProgramFolderIsItsOwnNotATwinSibling) {
  struct Case {
    std::vector<std::string> siblings;
    bool ownFile;  // the program's folder has a VUEX.INI of its own
  } cases[] = {
      {{"PD"}, true}, {{"pd"}, true}, {{"PD", "pd"}, true}, {{"PD"}, false}, {{"PD", "pd"}, false},
  };
  for (const Case& c : cases) {
    SettingsFixture run;
    run.files.setDrive('C', "/");
    if (run.files.fileExists("C:\\VUEX.INI") != 0)
      GTEST_SKIP() << "this machine has a VUEX.INI in its root folder";
    run.files.setCurrentDirectory('C', (run.root / "WORK").string());
    fs::path own = run.root / "run" / "Pd";
    fs::create_directories(own);
    run.files.setProgramHostPath((own / "VIEWER").string());
    if (c.ownFile) run.write(own.lexically_relative(run.root) / "VUEX.INI", "PORT=OWN\r\n");
    for (const std::string& sibling : c.siblings) {
      fs::create_directories(run.root / "run" / sibling);
      run.write(fs::path("run") / sibling / "VUEX.INI", "PORT=" + sibling + "\r\n");
    }
    readOptions(run.program);
    std::string label = c.siblings.back() + (c.ownFile ? " beside own file" : " alone");
    EXPECT_EQ(run.program.settings.printerPort, c.ownFile ? "OWN" : "LPT1:") << label;
    std::string shown = run.programDirectoryName() + "VUEX.INI";
    EXPECT_NE(shown.find("\\RUN\\PD\\VUEX.INI"), std::string::npos) << shown;
    EXPECT_EQ(run.terminal.plainOutput, c.ownFile ? "Using " + shown + "...\n" : "") << label;
  }
}

// ---- links and folders that someone else may change ----

// A settings file is judged with the links that lead to it and the folders
// that it and they lie in: what another user could put or swap there is
// ignored with a line, and the program's own file is read instead.
struct TrustCase {
  const char* what;
  mode_t workMode;    // the working directory, where VUEX.INI is looked at
  uid_t workOwner;    // kMe: the user running the test
  enum { file, link, chain } kind;
  uid_t linkOwner;    // of the link in the working directory
  mode_t targetMode;  // the folder the file lies in (for a link or chain)
  const char* ignoredBecause;  // nullptr: the file is read
};

constexpr uid_t kMe = static_cast<uid_t>(-1);

// WORK/VUEX.INI is the file itself, or a link (or a link to a link in HOP)
// to TARGET/mail, a private file of the user's.
void plantSettingsFile(SettingsFixture& run, const TrustCase& c, uid_t other) {
  auto owner = [other](uid_t uid) { return uid == kMe ? geteuid() : uid == 0 ? 0 : other; };
  fs::create_directories(run.root / "TARGET");
  fs::create_directories(run.root / "HOP");
  run.write("TARGET/mail", "PORT=MAIL\r\n");
  ASSERT_EQ(chmod((run.root / "TARGET" / "mail").c_str(), 0600), 0);
  fs::path entry = run.root / "WORK" / "VUEX.INI";
  if (c.kind == TrustCase::file) {
    run.write("WORK/VUEX.INI", "PORT=MAIL\r\n");
  } else if (c.kind == TrustCase::link) {
    fs::create_symlink("../TARGET/mail", entry);
  } else {
    fs::create_symlink(run.root / "HOP" / "next", entry);
    fs::create_symlink("../TARGET/mail", run.root / "HOP" / "next");
  }
  if (c.kind != TrustCase::file) {
    ASSERT_EQ(lchown(entry.c_str(), owner(c.linkOwner), -1), 0) << c.what;
  }
  if (c.kind == TrustCase::chain) {
    ASSERT_EQ(lchown((run.root / "HOP" / "next").c_str(), other, -1), 0) << c.what;
  }
  ASSERT_EQ(chmod((run.root / "TARGET").c_str(), c.targetMode), 0);
  ASSERT_EQ(chown((run.root / "WORK").c_str(), owner(c.workOwner), -1), 0);
  ASSERT_EQ(chmod((run.root / "WORK").c_str(), c.workMode), 0);
}

void expectTrustCase(const TrustCase& c, uid_t other) {
  SettingsFixture run;
  run.write(run.programDirectory() / "VUEX.INI", "PORT=PROG\r\n");
  plantSettingsFile(run, c, other);
  if (::testing::Test::HasFatalFailure()) return;
  readOptions(run.program);
  std::string expected = c.ignoredBecause == nullptr ? "Using VUEX.INI...\n"
                                                     : "Ignoring C:\\WORK\\VUEX.INI: " + std::string(c.ignoredBecause) +
                                                           "\nUsing " + run.programDirectoryName() + "VUEX.INI...\n";
  EXPECT_EQ(run.program.settings.printerPort, c.ignoredBecause == nullptr ? "MAIL" : "PROG") << c.what;
  EXPECT_EQ(run.terminal.plainOutput, expected) << c.what;
}

constexpr const char* kWritableFolder = "it lies in a folder that others may write";
constexpr const char* kThroughWritableFolder = "it is reached through a folder that others may write";
constexpr const char* kOthersLink = "it is reached through someone else's link";

// Folders others may write, with and without the sticky bit: needs no other user.
TEST(ReadSettingsFile, FoldersThatOthersMayWrite) {
  const TrustCase cases[] = {
      {"file in a private folder", 0700, kMe, TrustCase::file, kMe, 0755, nullptr},
      {"file in a folder all may write", 0777, kMe, TrustCase::file, kMe, 0755, kWritableFolder},
      {"file in a folder the group may write", 0775, kMe, TrustCase::file, kMe, 0755, kWritableFolder},
      {"file in a sticky shared folder", 01777, kMe, TrustCase::file, kMe, 0755, nullptr},
      {"own link in a sticky shared folder", 01777, kMe, TrustCase::link, kMe, 0755, nullptr},
      {"own link in a folder all may write", 0777, kMe, TrustCase::link, kMe, 0755, kWritableFolder},
      {"own link into a folder all may write", 0755, kMe, TrustCase::link, kMe, 0777, kThroughWritableFolder},
      {"own link into a sticky shared folder", 0755, kMe, TrustCase::link, kMe, 01777, nullptr},
  };
  for (const TrustCase& c : cases) expectTrustCase(c, geteuid());
}

// Links and folders of another owner: as root, links and folders are given
// to another user's id.
TEST(ReadSettingsFile, LinksAndFoldersOfOtherOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links and folders another owner";
  const uid_t other = 12345;
  const TrustCase cases[] = {
      {"another's link to one's own file", 0755, kMe, TrustCase::link, other, 0755, kOthersLink},
      {"another's link in a sticky shared folder", 01777, kMe, TrustCase::link, other, 0755, kOthersLink},
      {"root's link", 0755, kMe, TrustCase::link, 0, 0755, nullptr},
      {"own link to another's link", 0755, kMe, TrustCase::chain, kMe, 0755, kOthersLink},
      {"file in another's folder", 0755, other, TrustCase::file, kMe, 0755, kWritableFolder},
      {"file in another's sticky folder", 01777, other, TrustCase::file, kMe, 0755, nullptr},
  };
  for (const TrustCase& c : cases) expectTrustCase(c, other);
}

// As two users: nobody plants a link to root's private file in a sticky
// shared folder; root's viewer started there does not read it.
TEST(ReadSettingsFile, APlantedLinkAsTwoUsers) {
  VUEX_NEED_OTHER_USER(attacker);
  SettingsFixture run;
  run.write(run.programDirectory() / "VUEX.INI", "PORT=PROG\r\n");
  fs::create_directories(run.root / "PRIVATE");
  run.write("PRIVATE/mail", "PORT=MAIL\r\nINITT=/027\r\n");
  ASSERT_EQ(chmod((run.root / "PRIVATE" / "mail").c_str(), 0600), 0);
  ASSERT_EQ(chmod((run.root / "WORK").c_str(), 01777), 0);
  fs::path planted = run.root / "WORK" / "VUEX.INI";
  fs::path victimFile = run.root / "PRIVATE" / "mail";
  ASSERT_EQ(testing::runAs(*attacker, [&] { return symlink(victimFile.c_str(), planted.c_str()) == 0 ? 0 : 1; }), 0);
  readOptions(run.program);
  EXPECT_EQ(run.program.settings.printerPort, "PROG");
  EXPECT_EQ(run.program.settings.initNarrow, "");
  EXPECT_EQ(run.terminal.plainOutput, "Ignoring C:\\WORK\\VUEX.INI: " + std::string(kOthersLink) + "\nUsing " +
                                          run.programDirectoryName() + "VUEX.INI...\n");
}

#endif  // _WIN32

// ---- files saved by Notepad ----

// The text as UTF-16 behind its byte-order mark, low or high byte first.
std::string utf16(const std::string& ascii, bool lowByteFirst) {
  std::string bytes = lowByteFirst ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) bytes += lowByteFirst ? std::string{c, '\0'} : std::string{'\0', c};
  return bytes;
}

constexpr const char* kSavedAsUtf16 = "it is saved as UTF-16; save it as ANSI or UTF-8";

// A UTF-8 byte-order mark at the start is skipped; a UTF-16 file is named in
// one line, without a pause, none of its records is taken, and the next place
// is looked at.
TEST(ReadSettingsFile, FilesSavedByNotepad) {
  const std::string utf16Records = "PORT=LPT2:\r\nBAD\r\nCOLOR=000 000 000 000\r\n";
  const std::string ignored = "Ignoring C:\\VUEX.INI: " + std::string(kSavedAsUtf16) + "\n";
  struct Case {
    std::string label, file, inWork, port, output;
    double pauses;
  } cases[] = {
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFPORT=LPT2:\r\n", "", "LPT2:", "Using C:\\VUEX.INI...\n", 0},
      {"byte-order mark before an invalid record", "\xEF\xBB\xBFWRONG\r\nPORT=LPT2:\r\n", "", "LPT2:",
       "Using C:\\VUEX.INI...\nInvalid record type in VUEX.INI: WRONG\n", 5},
      {"byte-order mark alone", "\xEF\xBB\xBF", "", "LPT1:", "Using C:\\VUEX.INI...\n", 0},
      {"byte-order mark after the start", "PORT=LPT2:\r\n\xEF\xBB\xBFPORT=LPT3:\r\n", "",
       "LPT2:", "Using C:\\VUEX.INI...\nInvalid record type in VUEX.INI: \xEF\xBB\xBFPORT=LPT3:\n", 5},
      {"UTF-16, low byte first", utf16(utf16Records, true), "", "LPT1:", ignored, 0},
      {"UTF-16, high byte first", utf16(utf16Records, false), "", "LPT1:", ignored, 0},
      {"UTF-16 before a file in the current directory", utf16(utf16Records, true), "PORT=WORK\r\n", "WORK",
       ignored + "Using VUEX.INI...\n", 0},
  };
  for (const Case& c : cases) {
    SettingsFixture run;
    run.write("VUEX.INI", c.file);
    if (!c.inWork.empty()) run.write("WORK/VUEX.INI", c.inWork);
    readOptions(run.program);
    EXPECT_EQ(run.program.settings.printerPort, c.port) << c.label;
    EXPECT_EQ(run.terminal.plainOutput, c.output) << c.label;
    EXPECT_EQ(run.terminal.now(), c.pauses) << c.label;
    expectPairs(run.program.colors, kColorSet, c.label);
  }
}

// ---- each folder is looked at once ----

// The file that a way of rejecting it leaves in a folder of drive C:, and
// the reason its line gives.
struct Rejection {
  const char* reason;
  void (*plant)(SettingsFixture& run, const fs::path& folder);
};

std::vector<Rejection> rejections() {
  std::vector<Rejection> all = {{kSavedAsUtf16, [](SettingsFixture& run, const fs::path& folder) {
                                   run.write(folder / "VUEX.INI", utf16("PORT=UTF16\r\n", true));
                                 }}};
#ifndef _WIN32
  all.push_back({"it lies in a folder that others may write", [](SettingsFixture& run, const fs::path& folder) {
                   run.write(folder / "VUEX.INI", "PORT=SHARED\r\n");
                   fs::permissions(run.root / folder, fs::perms::all);
                 }});
  all.push_back({"it could mean VUEX.INI or vuex.ini", [](SettingsFixture& run, const fs::path& folder) {
                   run.write(folder / "VUEX.INI", "PORT=UPPER\r\n");
                   run.write(folder / "vuex.ini", "PORT=LOWER\r\n");
                 }});
#endif
  return all;
}

// Two of the three places are one folder; a file there that is not read is
// named once. By another path too: through a link on POSIX, in other case on
// Windows.
TEST(ReadSettingsFile, EachFolderIsLookedAtOnce) {
  struct Arrangement {
    const char* what;
    fs::path folder;  // the shared folder, relative to drive C:
    std::string shown;
    void (*arrange)(SettingsFixture& run);
  } arrangements[] = {
      {"current directory is the program's folder", "WORK", "C:\\WORK\\VUEX.INI",
       [](SettingsFixture& run) { run.files.setProgramHostPath((run.root / "WORK" / "VIEWER").string()); }},
      {"program's folder by another path", "WORK", "C:\\WORK\\VUEX.INI",
       [](SettingsFixture& run) {
#ifdef _WIN32
         run.files.setProgramHostPath((run.root / "work" / "VIEWER").string());
#else
         fs::create_directory_symlink(run.root / "WORK", run.root / "ALIAS");
         run.files.setProgramHostPath((run.root / "ALIAS" / "VIEWER").string());
#endif
       }},
      {"current directory is the root", "", "C:\\VUEX.INI",
       [](SettingsFixture& run) { run.files.setCurrentDirectory('C', "\\"); }},
      {"program's folder is the root", "", "C:\\VUEX.INI",
       [](SettingsFixture& run) { run.files.setProgramHostPath((run.root / "VIEWER").string()); }},
  };
  for (const Arrangement& a : arrangements) {
    for (const Rejection& r : rejections()) {
      SettingsFixture run;
      a.arrange(run);
      r.plant(run, a.folder);
      readOptions(run.program);
      EXPECT_EQ(run.terminal.plainOutput, "Ignoring " + a.shown + ": " + r.reason + "\n") << a.what;
      EXPECT_EQ(run.program.settings.printerPort, "LPT1:") << a.what;
    }
  }
}

// ---- "Ignoring" lines fit one row ----

// The line is the path shortened in its middle and the whole reason, in 80
// columns: the path's start, "...", and its end with the file's name.
void expectShortenedPath(const std::string& line, const std::string& path, const std::string& reason) {
  const std::string before = "Ignoring ", after = ": " + reason;
  EXPECT_EQ(line.size(), 80u) << line;  // the row is used, not more
  ASSERT_EQ(line.compare(0, before.size(), before), 0) << line;
  ASSERT_GT(line.size(), before.size() + after.size()) << line;
  ASSERT_EQ(line.compare(line.size() - after.size(), after.size(), after), 0) << line;
  std::string shown = line.substr(before.size(), line.size() - before.size() - after.size());
  size_t dots = shown.find("...");
  ASSERT_NE(dots, std::string::npos) << line;
  std::string end = shown.substr(dots + 3);
  EXPECT_GE(dots, 3u) << "the drive and the root show: " << line;
  EXPECT_EQ(path.compare(0, dots, shown, 0, dots), 0) << line;
  EXPECT_NE(end.find("\\VUEX.INI"), std::string::npos) << "the file's name shows: " << line;
  EXPECT_EQ(path.compare(path.size() - end.size(), end.size(), end), 0) << line;
}

TEST(ReadSettingsFile, IgnoringLineShortensALongPathInTheMiddle) {
  std::vector<Rejection> cases = rejections();
#ifndef _WIN32
  cases.push_back({"it is reached through a folder that others may write",  // the longest reason
                   [](SettingsFixture& run, const fs::path& folder) {
                     fs::create_directories(run.root / "OPEN");
                     run.write("OPEN/mail", "PORT=MAIL\r\n");
                     fs::permissions(run.root / "OPEN", fs::perms::all);
                     fs::create_symlink(run.root / "OPEN" / "mail", run.root / folder / "VUEX.INI");
                   }});
  cases.push_back({"it could mean VUEX.INI, VUEX.ini or 4 others", [](SettingsFixture& run, const fs::path& folder) {
                     for (const char* twin : {"VUEX.INI", "vuex.ini", "Vuex.ini", "VUEX.ini", "vUEX.INI", "vuex.INI"})
                       run.write(folder / twin, "PORT=TWIN\r\n");
                   }});
#endif
  fs::path deep = "WORK";
  std::string dosDirectory = "\\WORK";
  for (int i = 1; i <= 8; ++i) {
    deep /= "FOLDER0" + std::to_string(i);
    dosDirectory += "\\FOLDER0" + std::to_string(i);
  }
  const std::string path = "C:" + dosDirectory + "\\VUEX.INI";
  for (const Rejection& r : cases) {
    SettingsFixture run;
    fs::create_directories(run.root / deep);
    run.files.setCurrentDirectory('C', dosDirectory);
    r.plant(run, deep);
    readOptions(run.program);
    std::string out = run.terminal.plainOutput;
    ASSERT_FALSE(out.empty()) << r.reason;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << "one line: " << out;
    expectShortenedPath(out.substr(0, out.size() - 1), path, r.reason);
  }
}

// A path that fits the row is shown whole; one column more and it is shortened.
TEST(ReadSettingsFile, IgnoringLineKeepsAPathThatFits) {
  const std::string reason = kSavedAsUtf16;
  const size_t room = 80 - std::string("Ignoring : ").size() - reason.size();
  for (size_t size : {room - 1, room, room + 1}) {
    std::string folder(size - std::string("C:\\WORK\\\\VUEX.INI").size(), 'F');
    SettingsFixture run;
    fs::create_directories(run.root / "WORK" / folder);
    run.files.setCurrentDirectory('C', "\\WORK\\" + folder);
    run.write(fs::path("WORK") / folder / "VUEX.INI", utf16("PORT=LPT2:\r\n", false));
    readOptions(run.program);
    std::string path = "C:\\WORK\\" + folder + "\\VUEX.INI";
    ASSERT_EQ(path.size(), size);
    std::string out = run.terminal.plainOutput;
    if (size <= room) {
      EXPECT_EQ(out, "Ignoring " + path + ": " + reason + "\n") << size;
    } else {
      ASSERT_FALSE(out.empty());
      expectShortenedPath(out.substr(0, out.size() - 1), path, reason);
    }
  }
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
