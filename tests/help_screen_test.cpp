// The help screen's rows before and after a search and with a marked range.
#include <gtest/gtest.h>

#include "tests/viewer_fixture.h"
#include "viewer/command_loop.h"
#include "viewer/help_screen.h"

namespace vuex {
namespace {

using testing::ViewerFixture;

std::string trimmed(std::string row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

TEST(HelpScreen, RowsBeforeAnySearch) {
  ViewerFixture f;
  f.terminal.key('x');
  showHelpScreen(f.console, f.program.view, f.program.logoText);
  const ScreenBuffer& shown = f.terminal.lastPresented;
  auto row = [&](int r) {
    std::string text;
    for (int c = 1; c <= 80; ++c) text.push_back(static_cast<char>(shown.at(r, c).ch));
    return trimmed(text);
  };
  EXPECT_EQ(row(2), "  Up        move up one line              Alt-J or Alt-G jump to DOS");
  EXPECT_EQ(row(4), "  Home/End  move to top/bottom of doc     Alt-B  mark bottom line for copy/print");
  EXPECT_EQ(row(5), "  PgUp/PgDn move screen's worth in doc    Alt-U  unmark all lines");
  EXPECT_EQ(row(14), "  Esc       leave program                 Ctrl-F page eject on printer");
  EXPECT_EQ(row(15), "");
  EXPECT_EQ(row(16), "No lines are marked at this point.");
  EXPECT_EQ(row(17), "No search word in the queue.");
  EXPECT_EQ(row(18), "Press a key to return to document");
  EXPECT_EQ(shown.at(2, 1).attr, 0x0F);
  EXPECT_TRUE(f.terminal.scriptDone());  // its key was taken
}

TEST(HelpScreen, MarkedRangeAndLastSearch) {
  ViewerFixture f;
  f.program.view.markFirst = 5;
  f.program.view.markLast = 120;
  f.program.view.searchText = "ABC";
  f.program.view.foundLine = 42;
  f.terminal.click(20, 20, 2);  // a right click dismisses it
  showHelpScreen(f.console, f.program.view, f.program.logoText);
  EXPECT_EQ(trimmed(f.row(16)), "Current line range marked:          5 to   120");
  EXPECT_EQ(trimmed(f.row(17)), "Last search text was \"ABC\", found at line 42");
  EXPECT_EQ(trimmed(f.row(18)), "  Pressing F3 will search for next occurrence of it, F9 for prior.");
  EXPECT_EQ(trimmed(f.row(19)), "Press a key to return to document");
}

TEST(HelpScreen, TypedAheadKeysDoNotDismissIt) {
  ViewerFixture f;
  f.terminal.typeAhead('a');
  f.terminal.keyAt(3.0, 'b');
  showHelpScreen(f.console, f.program.view, f.program.logoText);
  EXPECT_NEAR(f.terminal.now(), 3.0, 0.01);
}

TEST(HelpScreen, AWheelNotchDismissesItAndScrollsNothing) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(100));
  f.program.view.topLine = 10;
  f.terminal.key(key::F1);
  f.terminal.wheel(true);
  f.terminal.key(key::Esc);
  f.drawPage();
  runCommandLoop(f.program);
  EXPECT_EQ(f.program.view.topLine, 10);
  EXPECT_EQ(f.row(2).substr(0, 8), "Line 10 ");
}

TEST(HelpScreen, CreditLineCarriesTheLogoOnlyOn25Rows) {
  ViewerFixture f;
  f.program.logoText = std::string(" \xDD\xDE\xE0 ");
  std::string line = creditLine(f.program.view, f.program.logoText);
  size_t logo = line.find(f.program.logoText);
  ASSERT_NE(logo, std::string::npos);
  EXPECT_EQ(line.substr(logo - 2, 2), ", ");
  EXPECT_EQ(line[logo + 5], ' ');
  EXPECT_LE(line.size(), 80u);
  f.program.view.pageStep = 45;
  EXPECT_EQ(creditLine(f.program.view, f.program.logoText).find('\xDD'), std::string::npos);
}

}  // namespace
}  // namespace vuex
