// The stored screens themselves: a screen written to its file reads back as
// the same screen, a file that lost its form is refused, and a screen that
// differs is reported row by row.
#include "tests/fixtures/golden_screen.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace vuex {
namespace {

using testing::parseScreenFile;
using testing::screenDifferences;
using testing::screenFileText;
using testing::screenText;
using testing::ScreenText;

// Every byte on the screen once, in changing colours, on 25 rows.
ScreenBuffer everyByte() {
  ScreenBuffer screen;
  for (int k = 0; k < 256; ++k)
    screen.at(1 + k / kScreenColumns, 1 + k % kScreenColumns) = {uint8_t(k), uint8_t(k % 7 * 0x11)};
  screen.at(25, 80) = {'z', 0xFF};
  return screen;
}

ScreenText readBack(const std::string& fileText) {
  testing::AttributeLegend legend;
  std::string error;
  std::optional<ScreenText> stored = parseScreenFile(fileText, legend, error);
  EXPECT_TRUE(stored) << error;
  return stored.value_or(ScreenText{});
}

TEST(GoldenScreen, StoredFileReadsBackAsTheScreen) {
  ScreenText drawn = screenText(everyByte());
  std::string file = screenFileText(drawn);
  ScreenText stored = readBack(file);
  EXPECT_EQ(stored.rows, drawn.rows);
  EXPECT_EQ(stored.attributes, drawn.attributes);
  EXPECT_EQ(stored.attributes[24][79], 0xFF);
  EXPECT_EQ(screenDifferences(stored, drawn, {}), "");
  // Line ends that an editor on Windows wrote read the same.
  std::string crlf;
  for (char ch : file) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(readBack(crlf).attributes, drawn.attributes);
}

TEST(GoldenScreen, ScreenOfAnotherHeightKeepsItsRows) {
  ScreenBuffer tall;
  tall.resize(50);
  tall.at(50, 1) = {'E', 0x1F};
  ScreenText stored = readBack(screenFileText(screenText(tall)));
  ASSERT_EQ(stored.rows.size(), 50u);
  EXPECT_EQ(stored.rows[49], "E");
  EXPECT_EQ(screenDifferences(screenText(ScreenBuffer{}), stored, {}).substr(0, 30), "stored 25 rows, drawn 50 rows\n");
}

TEST(GoldenScreen, FilesOutOfFormAreRefused) {
  std::string good = screenFileText(screenText(ScreenBuffer{}));
  std::string letters(kScreenColumns, 'A');
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"a row missing", good.substr(good.find('\n') + 1)},
      {"no legend line", std::string(good).replace(good.find("attributes"), 10, "colours")},
      {"a letter outside the legend", std::string(good).replace(good.rfind(letters), 1, "Q")},
      {"a short letter row", std::string(good).replace(good.rfind(letters), kScreenColumns, "AAA")},
      {"a legend entry that is no byte", std::string(good).replace(good.find("A=07"), 4, "A=7")},
  };
  for (const Case& c : cases) {
    testing::AttributeLegend legend;
    std::string error;
    EXPECT_FALSE(parseScreenFile(c.file, legend, error)) << c.what;
    EXPECT_NE(error, "") << c.what;
  }
}

TEST(GoldenScreen, DifferencesShowOnlyTheRowsThatDiffer) {
  ScreenBuffer screen = everyByte();
  ScreenText stored = screenText(screen);
  screen.at(3, 10).ch = '#';
  screen.at(5, 4).attr = 0x4E;  // a colour the stored screen does not have
  std::string differences = screenDifferences(stored, screenText(screen), {});
  EXPECT_NE(differences.find("row 3 characters"), std::string::npos) << differences;
  EXPECT_NE(differences.find("row 5 attributes"), std::string::npos) << differences;
  EXPECT_EQ(differences.find("row 3 attributes"), std::string::npos) << differences;
  EXPECT_EQ(differences.find("row 4"), std::string::npos) << differences;
  EXPECT_NE(differences.find("\n" + std::string(10 + 3, ' ') + "^\n"), std::string::npos) << differences;  // under column 4
  EXPECT_NE(differences.find("=4E"), std::string::npos) << differences;                // the new colour named
}

TEST(GoldenScreen, NewColoursGetLettersTheStoredLegendDoesNotUse) {
  ScreenBuffer screen;
  screen.at(1, 1).attr = 0x1F;
  screen.at(1, 2).attr = 0x4E;
  testing::AttributeLegend stored = {{0x07, 'A'}, {0x1F, 'C'}};  // a legend written by hand
  testing::AttributeLegend legend = testing::extendLegend(stored, screenText(screen));
  EXPECT_EQ(legend.at(0x07), 'A');
  EXPECT_EQ(legend.at(0x1F), 'C');
  EXPECT_EQ(legend.at(0x4E), 'B');
}

// A screen unlike the stored one fails the check and names the stored file.
ScreenBuffer blankScreen;

TEST(GoldenScreen, AScreenUnlikeTheStoredOneFails) {
  if (testing::updatingScreens()) GTEST_SKIP() << "the stored screens are being rewritten";
  EXPECT_NONFATAL_FAILURE(testing::expectScreen(blankScreen, "first_page"), "first_page.txt");
  EXPECT_NONFATAL_FAILURE(testing::expectScreen(blankScreen, "no_such_screen"), "VUEX_UPDATE_SCREENS=1");
}

}  // namespace
}  // namespace vuex
