// Box pieces and blocks as letters of the line-drawing set, and what a
// terminal shows for each with and without them in its description.
#include "viewer/line_drawing.h"

#include <gtest/gtest.h>

#include "viewer/cp437.h"

namespace vuex {
namespace {

TEST(LineDrawing, CodePage437PiecesTakeTheLetterOfTheirShape) {
  struct Case {
    uint8_t cp437;
    char letter;
  } cases[] = {
      {196, 'q'}, {205, 'q'}, {179, 'x'}, {186, 'x'}, {218, 'l'}, {201, 'l'}, {214, 'l'}, {191, 'k'},
      {187, 'k'}, {192, 'm'}, {200, 'm'}, {217, 'j'}, {188, 'j'}, {195, 't'}, {204, 't'}, {180, 'u'},
      {185, 'u'}, {193, 'v'}, {202, 'v'}, {194, 'w'}, {203, 'w'}, {197, 'n'}, {206, 'n'}, {216, 'n'},
      {176, 'h'}, {177, 'a'}, {178, 'a'}, {219, '0'}, {254, '0'}, {248, 'f'}, {241, 'g'}, {27, ','},
      {26, '+'},  {24, '-'},  {25, '.'},  {243, 'y'}, {242, 'z'}, {227, '{'}, {156, '}'},
  };
  for (const Case& c : cases) {
    auto letter = lineDrawingLetter(cp437ToUnicode(c.cp437));
    ASSERT_TRUE(letter) << int(c.cp437);
    EXPECT_EQ(*letter, c.letter) << int(c.cp437);
  }
  // Nothing in the set fits a half block, a smiley or a letter with an accent.
  for (uint8_t none : {220, 223, 1, 130}) EXPECT_FALSE(lineDrawingLetter(cp437ToUnicode(none))) << int(none);
}

TEST(LineDrawing, OutputUsesTheDescriptionOrAStandIn) {
  const std::string vt100 = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  EXPECT_EQ(lineDrawingOutput('q', vt100, "\033(0", "\033(B"), "\033(0q\033(B");
  EXPECT_EQ(lineDrawingOutput('0', vt100, "\033(0", "\033(B"), "#");   // vt100 has no block
  EXPECT_EQ(lineDrawingOutput('l', "lZ", "<", ">"), "<Z>");           // the description's own byte
  EXPECT_EQ(lineDrawingOutput('l', vt100, "", ""), "+");               // no way into the set
  EXPECT_EQ(lineDrawingOutput('x', "", "\033(0", "\033(B"), "|");
}

}  // namespace
}  // namespace vuex
