// Plain lines in the screen of their own: filled from the top in grey on
// black, wrapped at 80 columns, scrolled up when full, host text shown as its
// characters, and the text after a full-screen page going on from its cursor.
#include "viewer/plain_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vuex {
namespace {

std::string rowText(const ScreenBuffer& screen, int row) {
  std::string text;
  for (int c = 1; c <= kScreenColumns; ++c) text.push_back(static_cast<char>(screen.at(row, c).ch));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(PlainScreen, LinesFillTheScreenFromTheTopInGreyOnBlack) {
  PlainScreen plain;
  plain.write("VUEX 1.0\n");
  plain.write("Usage: ");
  plain.write("VUEX file\n");
  const ScreenBuffer& screen = plain.screen();
  EXPECT_EQ(screen.rows, 25);
  EXPECT_EQ(rowText(screen, 1), "VUEX 1.0");
  EXPECT_EQ(rowText(screen, 2), "Usage: VUEX file");
  EXPECT_EQ(rowText(screen, 3), "");
  for (const Cell& cell : screen.cells) EXPECT_EQ(cell.attr, 0x07);
}

TEST(PlainScreen, ALongLineWrapsAndAFullLineEndsWithoutABlankRow) {
  PlainScreen plain;
  plain.write(std::string(80, 'a') + "\n");
  plain.write(std::string(85, 'b') + "\n");
  plain.write("c");
  const ScreenBuffer& screen = plain.screen();
  EXPECT_EQ(rowText(screen, 1), std::string(80, 'a'));
  EXPECT_EQ(rowText(screen, 2), std::string(80, 'b'));
  EXPECT_EQ(rowText(screen, 3), "bbbbb");
  EXPECT_EQ(rowText(screen, 4), "c");
}

TEST(PlainScreen, AFullScreenScrollsUp) {
  PlainScreen plain(3);
  for (const char* line : {"one\n", "two\n", "three\n", "four"}) plain.write(line);
  const ScreenBuffer& screen = plain.screen();
  EXPECT_EQ(rowText(screen, 1), "two");
  EXPECT_EQ(rowText(screen, 2), "three");
  EXPECT_EQ(rowText(screen, 3), "four");
}

TEST(PlainScreen, HostTextShowsAsItsCharactersAndOtherBytesAsTheirGlyphs) {
  PlainScreen plain;
  // é in UTF-8, é in code page 437, ☺, €, a CJK character
  plain.write("caf\xC3\xA9 \x82 \x01 \xE2\x82\xAC \xE4\xB8\xAD\n");
  EXPECT_EQ(rowText(plain.screen(), 1), "caf\x82 \x82 \x01 EUR ?");
}

TEST(PlainScreen, TextAfterAPageGoesOnFromItsCursor) {
  ScreenBuffer page;
  page.resize(25);
  page.at(1, 1) = Cell{'L', 0x1F};
  page.at(25, 1) = Cell{'S', 0x70};
  PlainScreen plain;
  plain.write("banner\n");
  plain.continueFrom(page, 25, 2);
  plain.write("done\nnext");
  const ScreenBuffer& screen = plain.screen();
  EXPECT_EQ(screen.at(1, 1).ch, ' ') << "the page's first row scrolled away";
  EXPECT_EQ(rowText(screen, 24), "Sdone");
  EXPECT_EQ(screen.at(24, 1).attr, 0x70) << "the page's own cells keep their colours";
  EXPECT_EQ(screen.at(24, 2).attr, 0x07);
  EXPECT_EQ(rowText(screen, 25), "next");
}

TEST(PlainScreen, RedefinedGlyphsGoWithTheScreen) {
  PlainScreen plain;
  GlyphBitmap bitmap{};
  bitmap.fill(0xFF);
  plain.setGlyphs({{0xB0, bitmap}});
  EXPECT_EQ(plain.screen().glyphOverrides.at(0xB0), bitmap);
}

}  // namespace
}  // namespace vuex
