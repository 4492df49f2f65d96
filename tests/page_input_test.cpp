// The web page's records, in the layout web/terminal.js queues them, as input
// events: keys through the console's key decoder, the mouse through its
// mouse decoder, and resizes.
#include "viewer/page_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "tests/fixtures/key_texts.h"

namespace vuex {
namespace {

using testing::extended;

std::deque<InputEvent> eventsOf(std::initializer_list<std::pair<PageRecord, PageRecordFields>> records,
                                bool motion = false) {
  PageInput input;
  std::deque<InputEvent> events;
  for (const auto& [kind, fields] : records) input.take(kind, fields, motion, events);
  return events;
}

std::string keysOf(const std::deque<InputEvent>& events) {
  std::string keys;
  for (const InputEvent& event : events) {
    EXPECT_EQ(event.kind, InputEvent::Kind::Key);
    keys += event.key;
  }
  return keys;
}

TEST(PageInput, KeyRecordsAreTheConsolesInThePagesOrder) {
  constexpr int kLeftCtrl = 0x08, kLeftAlt = 0x02, kShift = 0x10;
  struct Case {
    const char* what;
    PageRecordFields fields;  // key down, virtual key, character, control keys, repeat count
    std::string keys;
  } cases[] = {
      {"a letter", {1, 'A', 'a', 0, 1}, "a"},
      {"a repeat count", {1, 'A', 'a', 0, 3}, "aaa"},
      {"a release", {0, 'A', 'a', 0, 1}, ""},
      {"PgDn", {1, 0x22, 0, 0, 1}, extended(81)},
      {"Shift-Tab", {1, 0x09, 9, kShift, 1}, extended(15)},
      {"Ctrl-F", {1, 'F', 6, kLeftCtrl, 1}, "\x06"},
      {"Alt-E by its key", {1, 'E', 'e', kLeftAlt, 1}, extended(18)},
      {"F1", {1, 0x70, 0, 0, 1}, extended(59)},
      {"a lone Shift", {1, 0x10, 0, kShift, 1}, ""},
      {"Esc", {1, 0x1B, 27, 0, 1}, "\x1b"},
  };
  for (const Case& c : cases) EXPECT_EQ(keysOf(eventsOf({{PageRecord::Key, c.fields}})), c.keys) << c.what;
}

TEST(PageInput, MouseRecordsArePressesAtTheirCellsCountedFromOne) {
  // cell column, cell row, buttons, control keys, flags
  auto events = eventsOf({{PageRecord::Mouse, {52, 0, 1, 0, 0}},
                          {PageRecord::Mouse, {52, 0, 0, 0, 0}},
                          {PageRecord::Mouse, {3, 9, 2, 0, 0}}});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Press);
  EXPECT_EQ(events[0].button, 1);
  EXPECT_EQ(events[0].row, 1);
  EXPECT_EQ(events[0].col, 53);
  EXPECT_EQ(events[1].button, 2);
  EXPECT_EQ(events[1].row, 10);
  EXPECT_EQ(events[1].col, 4);
}

TEST(PageInput, AButtonHeldDownIsOnePress) {
  auto events = eventsOf({{PageRecord::Mouse, {1, 1, 1, 0, 0}}, {PageRecord::Mouse, {2, 1, 1, 0, 0x01}}});
  EXPECT_EQ(events.size(), 1u);
}

TEST(PageInput, MotionCountsOnlyWhileReportsAreOn) {
  PageRecordFields moved{10, 24, 0, 0, 0x01};
  EXPECT_TRUE(eventsOf({{PageRecord::Mouse, moved}}, false).empty());
  auto events = eventsOf({{PageRecord::Mouse, moved}}, true);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Motion);
  EXPECT_EQ(events[0].row, 25);
  EXPECT_EQ(events[0].col, 11);
}

TEST(PageInput, WheelStepsScrollByTheirSign) {
  auto step = [](int delta) { return static_cast<int>(static_cast<uint32_t>(delta & 0xFFFF) << 16); };
  std::string up = keysOf(eventsOf({{PageRecord::Mouse, {40, 10, step(120), 0, 0x04}}}));
  std::string down = keysOf(eventsOf({{PageRecord::Mouse, {40, 10, step(-120), 0, 0x04}}}));
  EXPECT_FALSE(up.empty());
  EXPECT_NE(up.find(extended(72)), std::string::npos) << "up scrolls with Up";
  EXPECT_NE(down.find(extended(80)), std::string::npos) << "down scrolls with Down";
}

TEST(PageInput, AResizeIsAResizeEventAndNoRecordIsNothing) {
  auto events = eventsOf({{PageRecord::Resize, {}}, {PageRecord::None, {}}});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Resize);
}

}  // namespace
}  // namespace vuex
