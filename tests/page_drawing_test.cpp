// Page drawing against the in-memory screen: rows, colours, the status
// line, the ruler, the read-ahead window and the marked and found colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "tests/viewer_fixture.h"
#include "viewer/page_drawing.h"

namespace vuex {
namespace {

using testing::ViewerFixture;

TEST(PageDrawing, FirstPageLayout) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(30));
  drawPage(f.program);
  EXPECT_EQ(f.row(1), legendLineText(true));
  EXPECT_EQ(f.row(2).substr(0, 7), "Line 1 ");
  EXPECT_EQ(f.row(24).substr(0, 8), "Line 23 ");
  std::string title = "Test document";
  title.resize(29, ' ');
  EXPECT_EQ(f.row(25), "==" + title + " 12/20/26 10:00 Line     1:   30 Col    1:   7===");
  EXPECT_EQ(f.attr(1, 1), 0x1F);
  EXPECT_EQ(f.attr(25, 40), 0x1F);
  EXPECT_EQ(f.attr(2, 1), 0x0F);
  EXPECT_EQ(f.attr(2, 79), 0x0F);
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
  drawPage(f.program);
  EXPECT_EQ(f.row(4).substr(0, 7), "Line 30");
  EXPECT_EQ(f.row(5), std::string(80, ' '));
  EXPECT_EQ(f.attr(24, 1), 0x0F);
  EXPECT_EQ(f.row(25).substr(46, 17), " Line    28:   30");
}

TEST(PageDrawing, StatusLineCutsTheTitleAndOverflowsWideNumbers) {
  ViewerFixture f;
  f.load({"x"});
  f.program.document.title = "A title that is much longer than twenty-nine";
  f.program.document.longestLine = 12345;
  drawPage(f.program);
  EXPECT_EQ(f.row(25).substr(2, 30), "A title that is much longer t ");
  EXPECT_EQ(f.row(25).substr(63, 17), " Col    1:%12345=");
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
  drawPage(f.program);
  EXPECT_EQ(f.attr(2, 1), 0x0F);  // line 1, unmarked
  EXPECT_EQ(f.attr(3, 1), 0x0F);  // empty marked line keeps normal colours
  EXPECT_EQ(f.attr(4, 1), 0x7F);
  EXPECT_EQ(f.attr(4, 5), 0x7F);
  EXPECT_EQ(f.attr(4, 6), 0x0F);  // right of the text
  EXPECT_EQ(f.attr(5, 1), 0x0F);

  // A range that starts above the page colours only its lines on the page.
  f.program.view.topLine = 3;
  f.program.view.markFirst = 1;
  drawPage(f.program);
  EXPECT_EQ(f.attr(2, 1), 0x7F);
  EXPECT_EQ(f.attr(3, 1), 0x0F);
}

TEST(PageDrawing, FoundTextIsHighlightedWhileItsStartIsVisible) {
  ViewerFixture f;
  std::string longLine = std::string(74, '.') + "0123456789" + "tail";
  f.load({"alpha beta gamma", longLine});
  ViewState& view = f.program.view;
  view.searchText = "BETA";
  view.foundLine = 1;
  view.foundColumn = 7;
  drawPage(f.program);
  EXPECT_EQ(f.attr(2, 6), 0x0F);
  EXPECT_EQ(f.attr(2, 7), 0x3E);
  EXPECT_EQ(f.attr(2, 10), 0x3E);
  EXPECT_EQ(f.attr(2, 11), 0x0F);

  // Start left of leftColumn: no highlight at all.
  view.leftColumn = 8;
  drawPage(f.program);
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(f.attr(2, c), 0x0F);

  // A hit reaching past column 80 is cut there; nothing spills into the next row.
  view.leftColumn = 1;
  view.searchText = "0123456789";
  view.foundLine = 2;
  view.foundColumn = 75;
  drawPage(f.program);
  EXPECT_EQ(f.attr(3, 74), 0x0F);
  EXPECT_EQ(f.attr(3, 75), 0x3E);
  EXPECT_EQ(f.attr(3, 80), 0x3E);
  EXPECT_EQ(f.attr(4, 1), 0x0F);
}

TEST(PageDrawing, RulerExamples) {
  ViewerFixture f;
  f.load({std::string(300, 'x')});
  ViewState& view = f.program.view;
  view.rulerOn = 1;

  view.leftColumn = 1;
  drawPage(f.program);
  EXPECT_EQ(f.row(1).substr(8, 3), "1.0");
  EXPECT_EQ(f.row(1).substr(18, 3), "2.0");
  EXPECT_EQ(f.console.cellChar(1, 5), 216);
  EXPECT_EQ(f.console.cellChar(1, 1), 209);
  EXPECT_EQ(f.row(1).substr(78, 2), "8.");  // the 0 of 80 would fall right of the screen
  EXPECT_EQ(f.attr(1, 1), 0x1F);
  EXPECT_EQ(f.console.pointerVisible(), false);  // the pointer is not shown with the ruler

  view.leftColumn = 95;
  drawPage(f.program);
  EXPECT_EQ(f.row(1).substr(3, 4), "10.0");

  view.leftColumn = 99;
  drawPage(f.program);
  EXPECT_EQ(f.console.cellChar(1, 1), 209);
  EXPECT_EQ(f.row(1).substr(1, 2), ".0");
  EXPECT_EQ(f.row(1).substr(8, 5), std::string(1, static_cast<char>(209)) + "11.0");
  EXPECT_EQ(view.rulerColumn, 99);
}

TEST(PageDrawing, WindowReloadsOnlyWhenThePageLeavesIt) {
  ViewerFixture f;
  f.load(ViewerFixture::numberedLines(5000, "Some longer line of text number "));
  ViewState& view = f.program.view;
  drawPage(f.program);
  EXPECT_EQ(view.windowFirst, 0);
  EXPECT_EQ(view.windowLast, 24999);
  EXPECT_EQ(view.windowText.size(), 25000u);
  view.topLine = 100;
  drawPage(f.program);
  EXPECT_EQ(view.windowFirst, 0);  // still inside
  view.topLine = 2000;
  drawPage(f.program);
  EXPECT_EQ(view.windowFirst, lineStart(f.program.lineIndex, 2000) - 1000);
  EXPECT_EQ(f.row(2).substr(0, 36), "Some longer line of text number 2000");
  view.topLine = 4990;
  drawPage(f.program);
  EXPECT_EQ(f.row(12).substr(0, 36), "Some longer line of text number 5000");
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
    drawPage(f.program);
    EXPECT_GT(int64_t{view.windowLast}, int64_t{view.windowFirst}) << top;
    EXPECT_EQ(f.row(2).substr(0, 12), ("far line " + std::to_string(top) + "   ").substr(0, 12)) << top;
  }
}

TEST(PageDrawing, LinesAreCutAtTheWindowAndShownFromLeftColumn) {
  ViewerFixture f;
  std::string huge(30000, 'a');
  huge[100] = 'B';
  f.load({"short", huge, "after"});
  ViewState& view = f.program.view;
  view.leftColumn = 101;
  drawPage(f.program);
  EXPECT_EQ(f.row(2), std::string(80, ' '));  // shorter than leftColumn
  EXPECT_EQ(f.row(3).substr(0, 2), "Ba");
  // Line 3 lies wholly behind the 25000-byte window and shows empty.
  EXPECT_EQ(f.row(4), std::string(80, ' '));
}

TEST(PageDrawing, ControlBytesShowAsTheirGlyphCodes) {
  ViewerFixture f;
  f.load({std::string("a\tb\x0c\x1b[2J", 8)});
  drawPage(f.program);
  EXPECT_EQ(f.console.cellChar(2, 2), 9);
  EXPECT_EQ(f.console.cellChar(2, 4), 12);
  EXPECT_EQ(f.console.cellChar(2, 5), 27);
}

TEST(PageDrawing, EmptyDocumentShowsAnEmptyPage) {
  ViewerFixture f;
  f.load({});
  drawPage(f.program);
  EXPECT_EQ(f.row(2), std::string(80, ' '));
  EXPECT_EQ(f.row(25).substr(46, 17), " Line     0:    0");
}

}  // namespace
}  // namespace vuex
