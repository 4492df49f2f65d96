// The help screen's rows before and after a search and with a marked range.
#include <gtest/gtest.h>

#include "tests/fixtures/golden_screen.h"
#include "tests/fixtures/viewer_fixture.h"
#include "viewer/command_loop.h"
#include "viewer/help_screen.h"

namespace vuex {
namespace {

using testing::ViewerFixture;

TEST(HelpScreen, RowsBeforeAnySearch) {
  ViewerFixture f;
  f.terminal.key('x');
  showHelpScreen(f.console, f.program.view, f.program.logoText);
  testing::expectScreen(f.terminal.lastPresented, "help_before_any_search");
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
  testing::expectScreen(f, "help_with_marks_and_search");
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
