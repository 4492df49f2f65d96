// The real terminal's pure parts: key tables, mouse reports, the block
// glyphs that stand for redefined characters, the size notice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/fixtures/key_texts.h"
#include "viewer/ncurses_terminal.h"
#include "viewer/terminal_keys.h"

namespace vuex {
namespace {

using testing::extended;
using testing::textOf;

TEST(TerminalKeys, EscapeSequencesOfXtermTmuxRxvtAndConsole) {
  struct Case {
    std::string sequence;
    int scanCode;
  } cases[] = {
      {"\033[1~", 71},   {"\033[7~", 71},   {"\033[H", 71},    {"\033OH", 71},    // Home
      {"\033[4~", 79},   {"\033[8~", 79},   {"\033[F", 79},    {"\033OF", 79},    // End
      {"\033[1;5D", 115}, {"\033Od", 115},  {"\033[1;5C", 116}, {"\033Oc", 116},  // Ctrl-Left/Right
      {"\033[5;5~", 132}, {"\033[5^", 132}, {"\033[6;5~", 118}, {"\033[6^", 118}, // Ctrl-PgUp/PgDn
      {"\033[Z", 15},    {"\033[5~", 73},   {"\033[6~", 81},   {"\033[2~", 82},
      {"\033[3~", 83},   {"\033OA", 72},    {"\033[B", 80},    {"\033[D", 75},
      {"\033OC", 77},    {"\033OP", 59},    {"\033OR", 61},    {"\033[11~", 59},
      {"\033[20~", 67},  {"\033[21~", 68},  {"\033[23~", 133}, {"\033[24~", 134},
      {"\033[[A", 59},   {"\033[[E", 63},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textOf(keyForSequence(c.sequence)), extended(c.scanCode)) << "sequence ESC" << c.sequence.substr(1);
  EXPECT_FALSE(keyForSequence("\033[99~"));
  EXPECT_FALSE(keyForSequence("\033"));
  EXPECT_FALSE(keyForSequence("[1~"));
}

TEST(TerminalKeys, SequenceTableIsUnambiguous) {
  std::set<std::string_view> seen;
  for (const SequenceKey& key : sequenceKeys()) {
    EXPECT_EQ(key.sequence.front(), '\033') << key.sequence.substr(1);
    EXPECT_GT(key.sequence.size(), 2u);
    EXPECT_TRUE(seen.insert(key.sequence).second) << "twice: ESC" << key.sequence.substr(1);
    // No sequence is a prefix of another: the decoder could never finish it.
    for (const SequenceKey& other : sequenceKeys()) {
      if (other.sequence == key.sequence) continue;
      EXPECT_FALSE(other.sequence.starts_with(key.sequence)) << key.sequence.substr(1) << " / " << other.sequence.substr(1);
    }
  }
}

TEST(TerminalKeys, TerminfoCapabilities) {
  struct Case {
    const char* capability;
    std::string expected;
  } cases[] = {
      {"kf1", extended(59)},   {"kf3", extended(61)},   {"kf9", extended(67)},   {"kf10", extended(68)},
      {"kf11", extended(133)}, {"kf12", extended(134)}, {"kf13", extended(84)},  {"kf22", extended(93)},
      {"kf23", extended(135)}, {"kf24", extended(136)}, {"kf25", extended(94)},  {"kf36", extended(138)},
      {"kf49", extended(104)}, {"kf58", extended(113)}, {"kf60", extended(140)}, {"khome", extended(71)},
      {"kend", extended(79)},  {"kfnd", extended(71)},  {"kslt", extended(79)},  {"kcuu1", extended(72)},
      {"kcud1", extended(80)}, {"kcub1", extended(75)}, {"kcuf1", extended(77)}, {"kpp", extended(73)},
      {"knp", extended(81)},   {"kich1", extended(82)}, {"kdch1", extended(83)}, {"kcbt", extended(15)},
      {"kLFT5", extended(115)}, {"kRIT5", extended(116)}, {"kPRV5", extended(132)}, {"kNXT5", extended(118)},
      {"kLFT", extended(75)},  {"kri", extended(72)},   {"kbs", "\b"},           {"kent", "\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(keyForCapability(c.capability)), c.expected) << c.capability;
  EXPECT_FALSE(keyForCapability("kf61"));
  EXPECT_FALSE(keyForCapability("kmous"));
  std::set<std::string_view> names;
  for (const CapabilityKey& key : capabilityKeys()) EXPECT_TRUE(names.insert(key.capability).second) << key.capability;
}

TEST(TerminalKeys, MouseReports) {
  auto left = eventsForMouse(MouseAction::LeftPress, 1, 53, false);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].kind, InputEvent::Kind::Press);
  EXPECT_EQ(left[0].button, 1);
  EXPECT_EQ(left[0].row, 1);
  EXPECT_EQ(left[0].col, 53);
  auto right = eventsForMouse(MouseAction::RightPress, 7, 2, false);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].button, 2);
  EXPECT_EQ(right[0].row, 7);

  struct Wheel {
    MouseAction action;
    int scanCode;
  } wheels[] = {{MouseAction::WheelUp, 72}, {MouseAction::WheelDown, 80}};
  for (const Wheel& w : wheels) {
    auto events = eventsForMouse(w.action, 5, 5, true);
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, InputEvent::Kind::Key);
      EXPECT_EQ(events[i].key, extended(w.scanCode));
      EXPECT_EQ(events[i].sameNotch, i > 0) << "key " << i << " of a notch";
    }
  }
  EXPECT_FALSE(eventsForMouse(MouseAction::LeftPress, 1, 1, false)[0].sameNotch);

  auto motion = eventsForMouse(MouseAction::Motion, 25, 40, true);
  ASSERT_EQ(motion.size(), 1u);
  EXPECT_EQ(motion[0].kind, InputEvent::Kind::Motion);
  EXPECT_EQ(motion[0].col, 40);
  EXPECT_TRUE(eventsForMouse(MouseAction::Motion, 25, 40, false).empty());
  EXPECT_TRUE(eventsForMouse(MouseAction::Other, 1, 1, true).empty());
}

GlyphBitmap rows(uint8_t upper, uint8_t lower) {
  GlyphBitmap b{};
  for (int r = 0; r < 16; ++r) b[r] = r < 8 ? upper : lower;
  return b;
}

TEST(BlockElements, QuadrantCoverageChoosesTheGlyph) {
  GlyphBitmap checker{};
  for (int r = 0; r < 16; ++r) checker[r] = r % 2 ? 0x55 : 0xAA;
  GlyphBitmap sparse{};
  for (int r = 0; r < 16; ++r) sparse[r] = r % 2 ? 0x00 : 0xAA;  // a quarter of every quadrant
  GlyphBitmap almostFull = rows(0xFF, 0xFF);
  almostFull[3] = 0xFE;
  struct Case {
    GlyphBitmap bitmap;
    char32_t expected;
  } cases[] = {
      {rows(0x00, 0x00), U' '},    {rows(0xFF, 0xFF), 0x2588}, {almostFull, 0x2588},
      {rows(0xFF, 0x00), 0x2580},  {rows(0x00, 0xFF), 0x2584}, {rows(0xF0, 0xF0), 0x258C},
      {rows(0x0F, 0x0F), 0x2590},  {rows(0xF0, 0x00), 0x2598}, {rows(0x0F, 0x00), 0x259D},
      {rows(0x00, 0xF0), 0x2596},  {rows(0x00, 0x0F), 0x2597}, {rows(0xF0, 0x0F), 0x259A},
      {rows(0x0F, 0xF0), 0x259E},  {rows(0xFF, 0xF0), 0x259B}, {rows(0xFF, 0x0F), 0x259C},
      {rows(0xF0, 0xFF), 0x2599},  {rows(0x0F, 0xFF), 0x259F}, {checker, 0x2592},
      {sparse, 0x2591},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<int>(blockElementFor(c.bitmap)), static_cast<int>(c.expected))
        << "rows " << std::hex << int(c.bitmap[0]) << "/" << int(c.bitmap[15]);
}

TEST(SizeNotice, NamesTheNeededAndTheActualSize) {
  EXPECT_EQ(sizeNotice(24, 10, 40), "VUEX needs 80x24; this terminal is 40x10");
  EXPECT_EQ(sizeNotice(50, 49, 80), "VUEX needs 80x50; this terminal is 80x49");
}

TEST(SizeNotice, BelowEightyByTwentyFourTheShortScreensNeedTwentyFourRows) {
  struct Case {
    int screenRows, lines, cols, needed;
  } cases[] = {
      {25, 23, 80, 24}, {25, 24, 79, 24}, {24, 23, 80, 24}, {25, 10, 40, 24}, {25, 25, 79, 24},
      // At least 80x24 but shorter than the screen: the screen's own rows.
      {25, 24, 80, 25}, {43, 42, 80, 43}, {50, 49, 80, 50}, {50, 23, 80, 50}, {43, 50, 79, 43},
  };
  for (const Case& c : cases)
    EXPECT_EQ(noticeRows(c.screenRows, c.lines, c.cols), c.needed)
        << c.screenRows << " rows on " << c.cols << "x" << c.lines;
}

}  // namespace
}  // namespace vuex
