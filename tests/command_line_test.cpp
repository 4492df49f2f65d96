// Tests of the argument list: argument text, the seven places, the options
// in their order, and the usage screen with its exit status.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

// A fresh program with this build's defaults and a command tail.
struct CommandLineFixture {
  MemoryTerminal terminal;
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};

  explicit CommandLineFixture(const std::string& tail) { program.commandTail = tail; }

  // Runs readArguments; the exit status when it ended the program.
  std::optional<int> read() {
    try {
      readArguments(program);
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    return std::nullopt;
  }
};

std::string optionsField(const std::string& value) {
  return ">>>>" + value + std::string(25 - value.size(), ' ') + "<<<<";
}

TEST(ArgumentText, OptionsThenBlankThenUpperCasedTail) {
  struct Case {
    std::string options, tail, expected;
  } cases[] = {
      {"/-mono ***", "  /pprn file.txt", "/-mono *** /PPRN FILE.TXT"},
      {"", "abc\rdef", " ABC"},
      {"X", std::string("one\0two", 7), "X ONE"},
      {"X", "\x82t\x84  z\t", "X \x82T\x84  Z\t"},  // only a to z change
      {"X", "", "X "},
  };
  for (const Case& c : cases) EXPECT_EQ(argumentText(c.options, c.tail), c.expected) << c.tail;
}

TEST(SplitArguments, SevenPlacesSeparatedByBlanksOnly) {
  using Places = std::vector<std::string>;
  struct Case {
    std::string text;
    Places expected;
  } cases[] = {
      {"  A   B  ", {"A", "B", "", "", "", "", ""}},
      {"A\tB C", {"A\tB", "C", "", "", "", "", ""}},
      {"1 2 3 4 5 6 7 8 9", {"1", "2", "3", "4", "5", "6", "7"}},
      {"", {"", "", "", "", "", "", ""}},
      {"   ", {"", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitArguments(c.text), c.expected) << c.text;
}

// What the arguments leave in the records, read after this build's options
// field "/-MONO /PLPT1: /DOS . ***".
struct ArgumentCase {
  std::string tail;
  int startLine = 1;
  bool monochrome = false;
  std::string printerPort = "LPT1:";
  bool dosAccess = true;
  bool skipSettingsFile = false;
};

TEST(ReadArguments, OptionsAfterTheDefaultsField) {
  const ArgumentCase cases[] = {
      {"/MONO /50 /-DOS", 50, true},  // two places are left: /-DOS is dropped
      {"/mono", 1, true},
      {"-MONO", 1, true},
      {"/-COLOR /COLOR", 1, false},
      {"/MONO /COLOR", 1, false},
      {"/COLOR /-color", 1, true},
      {"/PRN", 1, false, "RN"},
      {"/pprn", 1, false, "PRN"},
      {"/P", 1, false, ""},
      {"/12", 12},
      {"/2.5", 2},
      {"/3.5", 4},
      {"/7X", 7},
      {"/1E2", 100},
      {"/+8", 8},
      {"/12 /30", 30},
      {"/0", 1},
      {"/-5", 1},
      {"/X", 1},
      {"/0.4", 1},          // rounds to 0: the first line
      {"/40000", 32767},    // beyond the highest line: the viewer cuts to the last
      {"/1E400", 32767},    // too large even for a double: still a large start line
      {"/1E400X", 32767},
      {"/-1E400", 1},
      {"/-dos", 1, false, "LPT1:", false},
      {"--dos", 1, false, "LPT1:", false},
      {"/-DOS -dos", 1, false, "LPT1:", true},
      {"/-DOS /DOS", 1, false, "LPT1:", true},
      {"/-i", 1, false, "LPT1:", true, true},
      {"@LIST.TXT /5", 5},
      {"@", 1},
      {"*** **", 1},
      {"/MONOCHROME", 1},  // a misspelled option is the filespec
      {"/MONO\r/50", 1, true},
      {std::string("/MONO\0/50", 9), 1, true},
  };
  for (const ArgumentCase& c : cases) {
    CommandLineFixture run(c.tail);
    EXPECT_EQ(run.read(), std::nullopt) << c.tail;
    const Settings& s = run.program.settings;
    EXPECT_EQ(s.startLine, c.startLine) << c.tail;
    EXPECT_EQ(s.monochrome, c.monochrome) << c.tail;
    EXPECT_EQ(s.printerPort, c.printerPort) << c.tail;
    EXPECT_EQ(s.dosAccess, c.dosAccess) << c.tail;
    EXPECT_EQ(s.skipSettingsFile, c.skipSettingsFile) << c.tail;
    EXPECT_EQ(run.program.document.textBase, -1) << c.tail;  // "." of the defaults field
    EXPECT_EQ(run.terminal.plainOutput, "") << c.tail;
  }
}

TEST(ReadArguments, OptionsFieldIsComparedAsStored) {
  CommandLineFixture run("/p9");
  run.program.defaults.fields[3] = optionsField("/mono");
  EXPECT_EQ(run.read(), std::nullopt);
  EXPECT_FALSE(run.program.settings.monochrome);  // /mono is a filespec here
  EXPECT_EQ(run.program.settings.printerPort, "9");
  EXPECT_EQ(run.program.document.textBase, 0);
}

TEST(ReadArguments, UsageAndUnexpectedParameters) {
  struct Case {
    std::string tail;
    int status;
    std::string firstLine;  // the line before the usage screen, if any
  } cases[] = {
      {"/?", 0, ""},
      {"-?", 0, ""},
      {"/HELP", 0, ""},
      {"help", 0, ""},
      {"FIRST.TXT OTHER.TXT", 1, "Unexpected parameter \"OTHER.TXT\"\n"},
      {"/0 /-5", 1, "Unexpected parameter \"/-5\"\n"},
      {"/monochrome -colour", 1, "Unexpected parameter \"/COLOUR\"\n"},
      {"a.txt /?", 0, ""},
  };
  const std::string usageHead = "NEWSDOC1 file viewer by the VUEX developers";
  for (const Case& c : cases) {
    CommandLineFixture run(c.tail);
    EXPECT_EQ(run.read(), c.status) << c.tail;
    EXPECT_EQ(run.program.exitStatus, c.status) << c.tail;
    const std::string& out = run.terminal.plainOutput;
    EXPECT_EQ(out.substr(0, c.firstLine.size()), c.firstLine) << c.tail;
    EXPECT_EQ(out.substr(c.firstLine.size(), usageHead.size()), usageHead) << c.tail;
  }
}

TEST(ReadArguments, ArgumentsAfterTheUsageRequestAreNotRead) {
  CommandLineFixture run("/? /MONO");
  run.program.defaults.fields[3] = optionsField("");
  EXPECT_EQ(run.read(), 0);
  EXPECT_FALSE(run.program.settings.monochrome);
}

const char* const kOptionLines =
    "  /line  says to put the given line number at the top of the screen.\n"
    "         Defaults to /1\n"
    "  /Pport is the printer location.  Normally defaults to /PLPT1: \n"
    "         Default can be overwritten by PATCHKIT.EXE or VUEX.INI file\n"
    "  /-I    skip reading VUEX.INI file if one found (see VUEX.DOC)\n"
    "  /MONO or /-COLOR  forces monochrome mode\n"
    "  /-MONO or /COLOR  switches to color mode and is typically the default,\n"
    "         PATCHKIT-able\n"
    "  /DOS   allows access to DOS functions.  Normally the default but can be\n"
    "         overridden using PATCHKIT.EXE\n"
    "  /-DOS  prohibits access to DOS functions (Alt-J).  Configurable.\n"
    "  /? or /HELP or HELP gives you this syntactical help\n"
    "\n"
    "Once you're in the program, press F1 to see a list of key options.\n";

TEST(ShowUsageScreen, DocumentBuild) {
  CommandLineFixture run("/?");
  EXPECT_EQ(run.read(), 0);
  EXPECT_EQ(run.terminal.plainOutput,
            "NEWSDOC1 file viewer by the VUEX developers, VUEX Project.  Command syntax:\n"
            "  NEWSDOC1 [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] \n"
            "    [ /DOS | /-DOS ] [ /Pport ] [ /-I ] [ /? ]\n"
            "where:\n" +
                std::string(kOptionLines));
}

TEST(ShowUsageScreen, PlainViewer) {
  CommandLineFixture run("x.doc y.doc");
  run.program.defaults.fields[0] = "<0>=<<VUEX    >>";
  run.program.defaults.fields[3] = optionsField("/-MONO /PLPT1: /DOS ***");
  EXPECT_EQ(run.read(), 1);
  EXPECT_EQ(run.terminal.plainOutput,
            "Unexpected parameter \"Y.DOC\"\n"
            "VUEX file viewer by the VUEX developers, VUEX Project.  Command syntax:\n"
            "  VUEX [ filespec | @filename ] [ /line ] [ /Pport ] [ /-I ] \n"
            "    [ /DOS | /-DOS ] [ /MONO | /-MONO | /COLOR | /-COLOR ][ /? ]\n"
            "where:\n"
            "  filespec is the name of the file you want to view.  Can include drive\n"
            "         and path information if desired.  Defaults to every *.DOC, *.TXT,\n"
            "         and *.BAT file in the default subdirectory\n" +
                std::string(kOptionLines));
}

TEST(ShowUsageScreen, EveryLineFitsTheScreen) {
  CommandLineFixture run("/?");
  run.program.defaults.fields[0] = "<0>=<<ABCDEFGH>>";  // the longest build name
  EXPECT_EQ(run.read(), 0);
  const std::string& out = run.terminal.plainOutput;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LT(end - start, 80u) << out.substr(start, end - start);
}

}  // namespace
}  // namespace vuex
