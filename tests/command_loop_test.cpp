// The command loop against the in-memory terminal: the key table, marking,
// prompts, legend clicks, rows and the shell.
#include <gtest/gtest.h>

#include "tests/fixtures/golden_screen.h"
#include "tests/fixtures/viewer_fixture.h"
#include "viewer/command_loop.h"

namespace vuex {
namespace {

using testing::ViewerFixture;

// Runs the loop over the scripted keys, then Esc.
void run(ViewerFixture& f, std::initializer_list<int> keys) {
  for (int k : keys) f.terminal.key(k);
  f.terminal.key(key::Esc);
  f.drawPage();
  runCommandLoop(f.program);
}

TEST(CommandLoop, MovingKeys) {
  struct Case {
    const char* name;
    int lines;
    int longest;
    int top, left;
    std::vector<int> keys;
    int expectTop, expectLeft, beeps;
  } cases[] = {
      {"up at top", 100, 50, 1, 1, {key::Up}, 1, 1, 0},
      {"up", 100, 50, 10, 1, {key::Up}, 9, 1, 0},
      {"down", 100, 50, 1, 1, {key::Down, key::Down}, 3, 1, 0},
      {"down to last line", 100, 50, 99, 1, {key::Down, key::Down, key::Down}, 100, 1, 0},
      {"pgup from 21", 100, 50, 21, 1, {key::PgUp}, 1, 1, 0},
      {"pgup from 22", 100, 50, 22, 1, {key::PgUp}, 2, 1, 0},
      {"pgdn", 100, 50, 1, 1, {key::PgDn}, 21, 1, 0},
      {"pgdn at 80", 100, 50, 80, 1, {key::PgDn}, 100, 1, 0},
      {"pgdn at 81", 100, 50, 81, 1, {key::PgDn}, 81, 1, 0},
      {"home", 100, 50, 50, 1, {key::Home}, 1, 1, 0},
      {"end", 100, 50, 1, 1, {key::End}, 80, 1, 0},
      {"end short", 10, 50, 1, 1, {key::End}, 1, 1, 0},
      {"right narrow", 10, 80, 1, 1, {key::Right}, 1, 1, 0},
      {"right wide", 10, 82, 1, 1, {key::Right, key::Right, key::Right}, 1, 3, 0},
      {"left", 10, 200, 1, 5, {key::Left}, 1, 4, 0},
      {"left at 1", 10, 200, 1, 1, {key::Left}, 1, 1, 0},
      {"tab narrow", 10, 60, 1, 1, {key::Tab}, 1, 1, 0},
      {"tab", 10, 200, 1, 1, {key::Tab}, 1, 9, 0},
      {"tab near end", 10, 100, 1, 15, {key::Tab}, 1, 21, 0},
      {"shift-tab", 10, 200, 1, 20, {key::ShiftTab}, 1, 12, 0},
      {"shift-tab small", 10, 200, 1, 8, {key::ShiftTab}, 1, 1, 0},
      {"ctrl-right", 10, 200, 1, 1, {key::CtrlRight}, 1, 121, 0},
      {"ctrl-right narrow", 10, 70, 1, 1, {key::CtrlRight}, 1, 1, 0},
      {"ctrl-left", 10, 200, 1, 50, {key::CtrlLeft}, 1, 1, 0},
      {"ctrl-pgup and ctrl-pgdn do nothing", 100, 50, 30, 1, {key::CtrlPgUp, key::CtrlPgDn}, 30, 1, 0},
      {"other keys beep", 100, 50, 30, 1, {'q', -60, 1}, 30, 1, 3},
  };
  for (const Case& c : cases) {
    ViewerFixture f;
    std::vector<std::string> lines = ViewerFixture::numberedLines(c.lines);
    lines[0] = std::string(c.longest, 'w');
    f.load(lines);
    f.program.view.topLine = c.top;
    f.program.view.leftColumn = c.left;
    for (int k : c.keys) f.terminal.key(k);
    f.terminal.key(key::Esc);
    f.drawPage();
    runCommandLoop(f.program);
    EXPECT_EQ(f.program.view.topLine, c.expectTop) << c.name;
    EXPECT_EQ(f.program.view.leftColumn, c.expectLeft) << c.name;
    EXPECT_EQ(f.terminal.beeps, c.beeps) << c.name;
  }
}

TEST(CommandLoop, RedrawFollowsEachMove) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(100));
  run(f, {key::PgDn});
  testing::expectScreen(f, "page_down");
}

TEST(CommandLoop, MarkingExamples) {
  struct Case {
    const char* name;
    int markFirst, markLast, top;
    int key;
    int expectFirst, expectLast;
  } cases[] = {
      {"alt-m nothing marked", 0, 0, 5, key::AltM, 5, 5},
      {"alt-b nothing marked", 0, 0, 5, key::AltB, 27, 27},
      {"alt-m keeps last", 10, 20, 15, key::AltM, 15, 20},
      {"alt-m below the range", 10, 20, 30, key::AltM, 20, 30},
      {"alt-b keeps first", 10, 20, 15, key::AltB, 10, 37},
      {"alt-b above the range", 100, 120, 5, key::AltB, 27, 100},
      {"alt-u", 10, 20, 15, key::AltU, 0, 0},
  };
  for (const Case& c : cases) {
    ViewerFixture f;
    f.load(ViewerFixture::numberedLines(200));
    f.program.view.markFirst = c.markFirst;
    f.program.view.markLast = c.markLast;
    f.program.view.topLine = c.top;
    run(f, {c.key});
    EXPECT_EQ(f.program.view.markFirst, c.expectFirst) << c.name;
    EXPECT_EQ(f.program.view.markLast, c.expectLast) << c.name;
  }
}

TEST(CommandLoop, MarkThenPageDownThenMarkBottomAndSeeTheColours) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(30));
  run(f, {key::AltM, key::PgDn, key::AltB});
  EXPECT_EQ(f.program.view.markFirst, 1);
  EXPECT_EQ(f.program.view.markLast, 30);  // the bottom line is the document's last
  testing::expectScreen(f, "marked_to_the_bottom_line");
}

void typeAnswer(ViewerFixture& f, int opener, const std::string& answer) {
  f.terminal.key(opener);
  f.terminal.keys(answer);
  f.terminal.key(key::Enter);
}

TEST(CommandLoop, GoToLinePrompts) {
  struct Case {
    int top;
    int opener;
    std::string answer;
    int expectTop;
  } cases[] = {
      {1, 'G', "50", 50},  {1, '#', "150", 1},   {1, 'g', " 5 0", 50}, {1, 'G', "2.5", 2},
      {1, 'G', "x", 1},    {1, 'G', "", 1},      {10, '+', "5", 15},   {10, '+', "999", 100},
      {10, '-', "3", 7},   {10, '-', "50", 1},   {1, 'G', "100", 100}, {1, 'G', "0", 1},
      {1, 'G', "-5", 1},   {10, '+', "-5", 5},
  };
  for (const Case& c : cases) {
    ViewerFixture f;
    f.load(ViewerFixture::numberedLines(100));
    f.program.view.topLine = c.top;
    typeAnswer(f, c.opener, c.answer);
    f.terminal.key(key::Esc);
    f.drawPage();
    runCommandLoop(f.program);
    EXPECT_EQ(f.program.view.topLine, c.expectTop) << char(c.opener) << "'" << c.answer << "'";
  }
}

TEST(CommandLoop, PromptQuestionsStandOnTheStatusRow) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(100));
  run(f, {'+', key::Esc, 'G', '7', key::Esc, '/', key::Esc});
  auto shown = [&](const std::string& text) {
    for (const std::string& row : f.terminal.presentedStatusRows)
      if (row.rfind(text, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(shown("Number of lines?      "));
  EXPECT_TRUE(shown("Goto which line? 7    "));
  EXPECT_TRUE(shown("Search for what character string?                      "));
  EXPECT_EQ(f.program.view.topLine, 1);  // Esc in a field changes nothing
}

TEST(CommandLoop, SearchPromptStoresTheUpperCasedText) {
  ViewerFixture f;
  f.load({"nothing here", "the Word is here"});
  typeAnswer(f, 'f', "word");
  run(f, {});
  EXPECT_EQ(f.program.view.searchText, "WORD");
  EXPECT_EQ(f.program.view.foundLine, 2);
}

TEST(CommandLoop, LegendClicks) {
  for (int col = 1; col <= 80; ++col) {
    int expected = 0;
    if (col >= 4 && col <= 12) expected = key::F1;
    if (col >= 14 && col <= 18) expected = key::Esc;
    if (col >= 20 && col <= 26) expected = key::AltM;
    if (col >= 28 && col <= 34) expected = key::AltB;
    if (col >= 36 && col <= 42) expected = key::AltC;
    if (col >= 44 && col <= 49) expected = key::PgUp;
    if (col >= 51 && col <= 56) expected = key::PgDn;
    if (col >= 58 && col <= 63) expected = 'f';
    if (col >= 65 && col <= 69) expected = key::F3;
    if (col == 71) expected = key::Left;
    if (col == 73) expected = key::Right;
    if (col == 75) expected = key::Up;
    if (col == 77) expected = key::Down;
    EXPECT_EQ(legendClickCode(col), expected) << col;
  }
}

TEST(CommandLoop, ClicksActAsKeys) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(100));
  f.terminal.click(1, 53);  // [PgDn]
  f.terminal.click(1, 20);  // [Alt-M]
  f.terminal.click(10, 53);  // not on row 1: nothing
  f.terminal.click(1, 77);  // down arrow
  f.terminal.click(5, 5, 2);  // right press leaves
  f.drawPage();
  runCommandLoop(f.program);
  EXPECT_EQ(f.program.view.topLine, 22);
  EXPECT_EQ(f.program.view.markFirst, 21);
  EXPECT_EQ(f.terminal.beeps, 0);
}

TEST(CommandLoop, PressesWhileTheRulerIsOnWaitUntilItIsOff) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(100));
  f.terminal.key(key::AltR);
  f.terminal.click(1, 53);     // counted, not read while the ruler is on
  f.terminal.click(3, 3, 2);   // a right press does not end the viewer yet
  f.terminal.key(key::Down);
  f.terminal.key(key::AltR);   // ruler off: the counts are read; the right press ends the loop
  f.drawPage();
  runCommandLoop(f.program);
  EXPECT_EQ(f.program.view.topLine, 2);
  EXPECT_EQ(f.program.view.rulerOn, 0);
  EXPECT_TRUE(f.terminal.scriptDone());
}

TEST(CommandLoop, RulerSwitch) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(10));
  run(f, {key::AltR});
  EXPECT_EQ(f.program.view.rulerOn, 1);
  testing::expectScreen(f, "ruler_switched_on");
}

TEST(CommandLoop, RowSwitchFollowsTheTerminalsHeight) {
  // A terminal without room for 43 rows beeps: the page stays as it was.
  struct Case {
    int terminalRows;
    int expectStep;
    int beeps;
  } cases[] = {{24, 19, 1}, {25, 20, 1}, {42, 20, 1}, {43, 38, 0}, {50, 45, 0}, {60, 45, 0}};
  for (const Case& c : cases) {
    ViewerFixture f(c.terminalRows);
    f.load(ViewerFixture::numberedLines(100));
    f.program.view.topLine = 7;
    run(f, {key::AltE});
    EXPECT_EQ(f.program.view.pageStep, c.expectStep) << c.terminalRows;
    EXPECT_EQ(f.console.screenRows(), c.expectStep + 5) << c.terminalRows;
    EXPECT_EQ(f.program.view.topLine, 7);
    testing::expectScreen(f, "rows_switched_on_" + std::to_string(c.terminalRows) + "_rows");
    EXPECT_EQ(f.terminal.beeps, c.beeps) << c.terminalRows;
  }
  ViewerFixture f(50);
  f.load(ViewerFixture::numberedLines(100));
  run(f, {key::AltE, key::AltE});
  EXPECT_EQ(f.program.view.pageStep, 20);
  EXPECT_EQ(f.console.screenRows(), 25);
  EXPECT_EQ(f.terminal.beeps, 0) << "going back to 25 rows is no failure";
}

TEST(CommandLoop, ResizesBetween24And25RowsChangeTheLayout) {
  ViewerFixture f(25);
  f.load(ViewerFixture::numberedLines(100));
  f.program.view.topLine = 7;
  f.terminal.resize(24);
  f.terminal.key(key::Down);
  f.terminal.resize(25);
  f.terminal.key(key::Down);
  f.terminal.resize(24);
  f.terminal.resize(50);
  f.terminal.key(key::AltE);  // 50 rows from the 25-row layout
  f.terminal.resize(24);      // too short for 50: the notice, the 50 rows stay
  f.terminal.key(key::Down);
  f.terminal.key(key::AltE);  // back: the layout of the height the terminal has now
  f.terminal.key(key::Esc);
  f.drawPage();
  runCommandLoop(f.program);
  EXPECT_EQ(f.program.view.pageStep, 19);
  EXPECT_EQ(f.program.view.startPageStep, 19);
  EXPECT_EQ(f.console.screenRows(), 24);
  EXPECT_EQ(f.program.view.topLine, 10);
  EXPECT_EQ(f.row(2).substr(0, 8), "Line 10 ");
  EXPECT_EQ(f.row(23).substr(0, 8), "Line 31 ");
  EXPECT_EQ(f.row(24).substr(0, 8), "==Test d");
  EXPECT_EQ(f.terminal.beeps, 0);
}

TEST(CommandLoop, LayoutAfterEachResize) {
  struct Case {
    int from, to;
    int expectRows;
  } cases[] = {{25, 24, 24}, {24, 25, 25}, {24, 30, 25}, {25, 23, 25}, {30, 24, 24}};
  for (const Case& c : cases) {
    ViewerFixture f(c.from);
    f.load(ViewerFixture::numberedLines(100));
    f.terminal.resize(c.to);
    run(f, {});
    EXPECT_EQ(f.console.screenRows(), c.expectRows) << c.from << " to " << c.to;
    EXPECT_EQ(f.program.view.pageStep, c.expectRows - 5) << c.from << " to " << c.to;
    EXPECT_EQ(f.row(c.expectRows).substr(0, 8), "==Test d") << c.from << " to " << c.to;
    EXPECT_EQ(f.row(c.expectRows - 1).substr(0, 8), "Line " + std::to_string(c.expectRows - 2) + " ");
  }
}

TEST(CommandLoop, ShellRunsOnlyWithDosAccess) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(10));
  run(f, {key::AltJ, key::AltG});
  EXPECT_EQ(f.terminal.shellRuns, 2);
  EXPECT_EQ(f.terminal.beeps, 0);
  testing::expectScreen(f, "after_the_shell");  // redrawn afterwards

  ViewerFixture g;
  g.load(ViewerFixture::numberedLines(10));
  g.program.settings.dosAccess = false;
  run(g, {key::AltJ});
  EXPECT_EQ(g.terminal.shellRuns, 0);
  EXPECT_EQ(g.terminal.beeps, 1);
}

TEST(CommandLoop, AShellThatCannotStartSaysWhyUntilAKey) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(10));
  f.terminal.shellFailureText = "Cannot start the shell /no/sh - No such file or directory";
  f.terminal.key(key::AltJ);
  f.terminal.keyAt(3.0, 'x');  // ends the message, and is not read as a command
  f.terminal.key(key::Esc);
  f.drawPage();
  runCommandLoop(f.program);
  EXPECT_NEAR(f.terminal.now(), 3.0, 0.01) << "the message stayed until the key";
  EXPECT_EQ(f.terminal.beeps, 1) << "the message's own beep only";
  bool shown = false;
  for (const std::string& status : f.terminal.presentedStatusRows)
    shown = shown || status.find("Cannot start the shell /no/sh - No such file or directory") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(f.row(25).substr(0, 8), "==Test d");  // the page comes back afterwards
}

TEST(CommandLoop, AWheelNotchScrollsThreeLines) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(100));
  f.terminal.wheel(true);
  f.terminal.wheel(true);
  f.terminal.wheel(false);
  run(f, {});
  EXPECT_EQ(f.program.view.topLine, 4);
}

TEST(CommandLoop, EmptyDocumentSurvivesEveryKey) {
  ViewerFixture f;
  f.load({});
  run(f, {key::Down, key::Up, key::PgDn, key::PgUp, key::End, key::Home, key::AltM, key::AltB, key::Tab,
          key::CtrlRight, key::AltR, key::AltR});
  EXPECT_EQ(f.program.view.markFirst, 0);
  testing::expectScreen(f, "empty_document_after_every_key");
}

}  // namespace
}  // namespace vuex
