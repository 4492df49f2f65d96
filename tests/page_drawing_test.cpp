// Page drawing against the in-memory screen: rows, colours, the status
// line, the ruler, the read-ahead window and the marked and found colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "tests/fixtures/golden_screen.h"
#include "tests/fixtures/viewer_fixture.h"
#include "viewer/page_drawing.h"

namespace vuex {
namespace {

using testing::ViewerFixture;
using testing::expectScreen;

TEST(PageDrawing, FirstPageLayout) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(30));
  f.drawPage();
  expectScreen(f, "first_page");
  EXPECT_EQ(f.console.pointerVisible(), true);
}

TEST(PageDrawing, LegendVariantsAndFixedTexts) {
  std::string mouse = legendLineText(true);
  ASSERT_EQ(mouse.size(), 80u);
  EXPECT_EQ(mouse.substr(0, 70), "== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  ");
  EXPECT_EQ(mouse[70], 27);
  EXPECT_EQ(mouse[72], 26);
  EXPECT_EQ(mouse[74], 24);
  EXPECT_EQ(mouse[76], 25);
  EXPECT_EQ(mouse.substr(78), "==");
  EXPECT_EQ(legendLineText(false).size(), 80u);
  EXPECT_EQ(std::string(kStatusTemplate).size(), 80u);
  EXPECT_EQ(messageTemplateText().size(), 80u);
}

TEST(PageDrawing, NearTheEndRowsStayBlankInNormalColours) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(30));
  f.program.view.topLine = 28;
  f.drawPage();
  expectScreen(f, "near_the_end");
}

TEST(PageDrawing, StatusLineCutsTheTitleAndOverflowsWideNumbers) {
  ViewerFixture f;
  f.load({"x"});
  f.program.document.title = "A title that is much longer than twenty-nine";
  f.program.document.longestLine = 12345;
  f.drawPage();
  expectScreen(f, "long_title_wide_numbers");
}

TEST(PageDrawing, OverflowingNumbersKeepEveryDigit) {
  struct Case {
    std::string title;
    int topLine, lineCount, leftColumn, longestLine;
    std::string titleField;  // what is left of the 29 columns of the title
    std::string tail;        // the numbers and what is left of the closing "==="
  } cases[] = {
      // One overflowing field ("%" and a digit more: two columns): two "=" go.
      {"Short", 1, 30, 1, 12345, "Short" + std::string(24, ' '), "Line     1:   30 Col    1:%12345="},
      // Two of them (four columns more): all three "=" go, then one blank of the title field.
      {"Short", 1, 30, 12266, 12345, "Short" + std::string(23, ' '), "Line     1:   30 Col %12266:%12345"},
      // Eight columns more, with a title that fills its field: its last letters go, never a digit.
      {"Exactly twenty-nine letters..", 123456, 123456, 12266, 12345, "Exactly twenty-nine lett",
       "Line %123456:%123456 Col %12266:%12345"},
  };
  for (const Case& c : cases) {
    std::string status = formatTemplate(kStatusTemplate, {c.title, std::string("01/01/26"), c.topLine, c.lineCount,
                                                          c.leftColumn, c.longestLine});
    std::string fitted = fitStatusLine(status, kStatusTemplate);
    EXPECT_EQ(fitted, "==" + c.titleField + " 01/01/26       " + c.tail);
    EXPECT_EQ(fitted.size(), 80u) << fitted;
  }
  // Nothing to drop: a line that fits stays exactly as it is.
  std::string plain = formatTemplate(kStatusTemplate, {std::string("T"), std::string("d"), 1, 2, 1, 3});
  EXPECT_EQ(fitStatusLine(plain, kStatusTemplate), plain);
}

TEST(PageDrawing, MarkedRangeColoursOnlyVisibleCharacters) {
  ViewerFixture f;
  f.load({"one", "", "three", "four"});
  f.program.view.markFirst = 0;
  f.program.view.markFirst = 2;
  f.program.view.markLast = 3;
  f.drawPage();
  // Line 1 unmarked, the empty marked line in normal colours, only the text of line 3 marked.
  expectScreen(f, "marked_range");

  // A range that starts above the page colours only its lines on the page.
  f.program.view.topLine = 3;
  f.program.view.markFirst = 1;
  f.drawPage();
  expectScreen(f, "marked_range_from_above");
}

TEST(PageDrawing, FoundTextIsHighlightedWhileItsStartIsVisible) {
  ViewerFixture f;
  std::string longLine = std::string(74, '.') + "0123456789" + "tail";
  f.load({"alpha beta gamma", longLine});
  ViewState& view = f.program.view;
  view.searchText = "BETA";
  view.foundLine = 1;
  view.foundColumn = 7;
  f.drawPage();
  expectScreen(f, "found_text");

  // Start left of leftColumn: no highlight at all.
  view.leftColumn = 8;
  f.drawPage();
  expectScreen(f, "found_text_left_of_the_view");

  // A hit reaching past column 80 is cut there; nothing spills into the next row.
  view.leftColumn = 1;
  view.searchText = "0123456789";
  view.foundLine = 2;
  view.foundColumn = 75;
  f.drawPage();
  expectScreen(f, "found_text_cut_at_column_80");
}

TEST(PageDrawing, RulerExamples) {
  ViewerFixture f;
  f.load({std::string(300, 'x')});
  ViewState& view = f.program.view;
  view.rulerOn = 1;

  view.leftColumn = 1;
  f.drawPage();
  expectScreen(f, "ruler_from_column_1");  // the 0 of 80 would fall right of the screen
  EXPECT_EQ(f.console.pointerVisible(), false);  // the pointer is not shown with the ruler

  view.leftColumn = 95;
  f.drawPage();
  expectScreen(f, "ruler_from_column_95");

  view.leftColumn = 99;
  f.drawPage();
  expectScreen(f, "ruler_from_column_99");
  EXPECT_EQ(view.rulerColumn, 99);
}

TEST(PageDrawing, WindowReloadsOnlyWhenThePageLeavesIt) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(5000, "Some longer line of text number "));
  ViewState& view = f.program.view;
  f.drawPage();
  EXPECT_EQ(view.windowFirst, 0);
  EXPECT_EQ(view.windowLast, 24999);
  EXPECT_EQ(view.windowText.size(), 25000u);
  view.topLine = 100;
  f.drawPage();
  EXPECT_EQ(view.windowFirst, 0);  // still inside
  view.topLine = 2000;
  f.drawPage();
  EXPECT_EQ(view.windowFirst, lineStart(f.program.lineIndex, 2000) - 1000);
  expectScreen(f, "window_moved_to_line_2000");
  view.topLine = 4990;
  f.drawPage();
  expectScreen(f, "window_at_the_last_page");
}

// Text that ends just short of the 2 GB end of positions: the window's end
// stays a position above its start, and the lines show as on any page.
TEST(PageDrawing, WindowNearTheEndOfPositions) {
  ViewerFixture f;
  f.path = std::filesystem::temp_directory_path() / ("vuex-far-" + std::to_string(::getpid()) + ".bin");
  const int64_t base = INT32_MAX - int64_t{12000};
  std::string text;
  f.program.lineIndex[0] = static_cast<int32_t>(base - 1);
  for (int k = 1; k <= 100; ++k) {
    text += "far line " + std::to_string(k) + "\r\n";
    f.program.lineIndex[k] = static_cast<int32_t>(base + static_cast<int64_t>(text.size()) - 1);
  }
  {
    std::ofstream out(f.path, std::ios::binary);
    out.seekp(base);
    out << text << '\x1a';
    ASSERT_TRUE(out.good()) << "no room for a sparse 2 GB file";
  }
  f.program.document.lineCount = 100;
  f.program.document.longestLine = 12;
  ASSERT_TRUE(f.program.document.source.open(f.path.string()));
  ViewState& view = f.program.view;
  view.leftColumn = 1;
  for (int top : {1, 2, 50, 80}) {
    view.topLine = top;
    f.drawPage();
    EXPECT_GT(int64_t{view.windowLast}, int64_t{view.windowFirst}) << top;
    expectScreen(f, "far_window_from_line_" + std::to_string(top));
  }
}

TEST(PageDrawing, LinesAreCutAtTheWindowAndShownFromLeftColumn) {
  ViewerFixture f;
  std::string huge(30000, 'a');
  huge[100] = 'B';
  f.load({"short", huge, "after"});
  ViewState& view = f.program.view;
  view.leftColumn = 101;
  f.drawPage();
  // Line 1 is shorter than leftColumn; line 3 lies wholly behind the
  // 25000-byte window and shows empty.
  expectScreen(f, "lines_cut_at_the_window");
}

TEST(PageDrawing, ControlBytesShowAsTheirGlyphCodes) {
  ViewerFixture f;
  f.load({std::string("a\tb\x0c\x1b[2J", 8)});
  f.drawPage();
  expectScreen(f, "control_bytes");  // tab, form feed and Esc show as their glyphs
}

TEST(PageDrawing, EmptyDocumentShowsAnEmptyPage) {
  ViewerFixture f;
  f.load({});
  f.drawPage();
  expectScreen(f, "empty_document");
}

}  // namespace
}  // namespace vuex
