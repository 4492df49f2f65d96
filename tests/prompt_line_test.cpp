// The field editor and the timed key wait.
#include <gtest/gtest.h>

#include "tests/fixtures/viewer_fixture.h"
#include "viewer/pc_keys.h"
#include "viewer/prompt_line.h"

namespace vuex {
namespace {

using testing::ViewerFixture;

TEST(EditField, TypingAndEditingKeys) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string answer;
  } cases[] = {
      {"12", {'1', '2', key::Enter}, "12"},
      {"overwrite", {'1', key::Left, '3', key::Enter}, "3"},
      {"insert", {'1', key::Left, key::Ins, '3', key::Enter}, "31"},
      {"leading blank", {' ', '5', key::Enter}, " 5"},
      {"six digits", {'1', '2', '3', '4', '5', '6', key::Enter}, "12346"},
      {"esc", {'1', '2', key::Esc}, ""},
      {"backspace", {'1', '2', '3', key::Backspace, key::Enter}, "12"},
      {"backspace at start", {key::Backspace, '7', key::Enter}, "7"},
      {"del", {'1', '2', '3', key::Left, key::Left, key::Del, key::Enter}, "13"},
      {"right stops at width", {key::Right, key::Right, key::Right, key::Right, key::Right, key::Right, '9', key::Enter},
       "    9"},
      {"ignored keys", {'4', key::F1, 1, 200, '2', key::Enter}, "42"},
      {"insert pushes the last out", {'1', '2', '3', '4', '5', key::Home, key::Ins, key::Left, key::Left, key::Left,
                                      key::Left, '0', key::Enter}, "01234"},
  };
  for (const Case& c : cases) {
    ViewerFixture f;
    for (int k : c.keys) f.terminal.key(k);
    EXPECT_EQ(editField(f.console, 18, 25, "", 5, 15, 1), c.answer) << c.name;
  }
}

TEST(EditField, CursorCellShowsSwappedColoursAndEndsInFieldColours) {
  ViewerFixture f;
  f.console.writeText(std::string(80, ' '), 25, 1, 0x1F);
  f.terminal.key('4');
  f.terminal.key(key::Enter);
  // Watch the screen as presented while the field waits for its second key.
  editField(f.console, 18, 25, "", 5, 15, 1);
  const ScreenBuffer& during = f.terminal.lastPresented;
  EXPECT_EQ(during.at(25, 18).ch, '4');
  EXPECT_EQ(during.at(25, 19).attr, attributeOf(1, 7));  // the cursor: fg = bg, bg = fg - 8
  EXPECT_EQ(f.attr(25, 19), 0x1F);                        // afterwards: the field's own colours
  EXPECT_EQ(f.attr(25, 18), 0x1F);
}

TEST(EditField, PointerMovesTheCursorAndAClickAccepts) {
  ViewerFixture f;
  f.console.mouseMoveTo(10, 10);
  f.terminal.key('1');
  f.terminal.key('2');
  f.terminal.key('3');
  f.terminal.motion(25, 19);  // onto the second cell
  f.terminal.key('9');
  f.terminal.click(3, 3);     // anywhere: the pointer cannot leave the field
  EXPECT_EQ(editField(f.console, 18, 25, "", 5, 15, 1), "193");
  // The pointer is free again and back where it was.
  EXPECT_EQ(f.console.mousePosition(), std::make_pair(10, 10));
  EXPECT_TRUE(f.console.pointerVisible());
  EXPECT_FALSE(f.terminal.motionReports);
}

TEST(EditField, APointerMoveAfterKeysInOneBurstStillMovesTheCursor) {
  // The digits and the move arrive in one read: the digits' own cursor steps
  // (which take the pointer along) must not undo the move that came after them.
  ViewerFixture f;
  f.terminal.typeAhead('1');
  f.terminal.typeAhead('5');
  f.terminal.typeAhead('0');
  f.terminal.motionAt(0, 25, 19);  // onto the field's second cell, the "5"
  f.terminal.key('9');
  f.terminal.key(key::Enter);
  EXPECT_EQ(editField(f.console, 18, 25, "", 5, 15, 1), "190");
}

TEST(WaitForKey, AWheelNotchIsOneKey) {
  struct Case {
    bool down;
    int scanCode;
  } cases[] = {{true, 80}, {false, 72}};
  for (const Case& c : cases) {
    ViewerFixture f;
    f.terminal.wheel(c.down);
    EXPECT_EQ(waitForKey(f.console, 20), std::string({'\0', static_cast<char>(c.scanCode)}));
    EXPECT_EQ(f.console.readKey(), "") << "the notch's other keys were left behind";
  }
  // Outside a wait the notch is its three keys.
  ViewerFixture f;
  f.terminal.wheel(true);
  f.console.waitForInput(ConsoleServices::kNoTimeLimit);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.console.readKey(), std::string("\0P", 2)) << "key " << i;
  EXPECT_EQ(f.console.readKey(), "");
}

TEST(WaitForKey, ANewTerminalSizeDoesNotEndIt) {
  ViewerFixture f;
  f.terminal.resize(24);
  f.terminal.keyAt(1.0, 'k');
  EXPECT_EQ(waitForKey(f.console, 20), "k");
  EXPECT_TRUE(f.console.takeResize());
  EXPECT_FALSE(f.console.takeResize());
}

TEST(WaitForKey, TimesOutAfterItsTenths) {
  ViewerFixture f;
  EXPECT_EQ(waitForKey(f.console, 20), "");
  EXPECT_NEAR(f.terminal.now(), 2.0, 0.01);
  EXPECT_EQ(waitForKey(f.console, 0), "");
  EXPECT_NEAR(f.terminal.now(), 6002.0, 0.01);
}

TEST(WaitForKey, KeysTypedBeforeDoNotEndIt) {
  ViewerFixture f;
  f.terminal.typeAhead('a');
  f.terminal.keyAt(1.5, 'b');
  EXPECT_EQ(waitForKey(f.console, 20), "b");
  EXPECT_NEAR(f.terminal.now(), 1.5, 0.01);
}

TEST(WaitForKey, AClickGivesX) {
  ViewerFixture f;
  f.terminal.clickAt(0.5, 12, 12, 2);
  EXPECT_EQ(waitForKey(f.console, 20), "X");
  EXPECT_EQ(waitForKey(f.console, 1), "");
}

TEST(WaitForKey, EndsOnTimeAcrossMidnight) {
  ViewerFixture f;
  f.terminal.setMidnightBase(86399.0);  // one second before midnight
  EXPECT_EQ(waitForKey(f.console, 20), "");
  EXPECT_NEAR(f.terminal.now(), 2.0, 0.01);
}

}  // namespace
}  // namespace vuex
