// The Windows console's key and mouse records to PC keys and presses: the
// virtual keys as the keys the terminal reads too, the modifiers, and the
// characters that some consoles leave out.
#include "viewer/windows_console_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/fixtures/key_texts.h"
#include "viewer/terminal_keys.h"

namespace vuex {
namespace {

using namespace console;
using testing::extended;

// The key texts of the events, one after another.
std::string keysOf(const std::vector<InputEvent>& events) {
  std::string keys;
  for (const InputEvent& event : events) {
    EXPECT_EQ(event.kind, InputEvent::Kind::Key);
    keys += event.key;
  }
  return keys;
}

TEST(ConsoleKeys, KeyRecordsGiveThePcCodes) {
  constexpr uint32_t kCtrl = LeftCtrl, kAlt = LeftAlt, kAltGr = RightAlt | LeftCtrl;
  struct Case {
    const char* what;
    ConsoleKeyRecord record;
    std::string keys;
  } cases[] = {
      {"a letter", {true, 1, 'A', u'a', 0}, "a"},
      {"a letter, repeated", {true, 3, 'A', u'a', 0}, "aaa"},
      {"a release", {false, 1, 'A', u'a', 0}, ""},
      {"Esc with its character", {true, 1, VkEscape, 27, 0}, "\x1b"},
      {"Esc without a character", {true, 1, VkEscape, 0, 0}, "\x1b"},
      {"Enter", {true, 1, VkReturn, 13, 0}, "\r"},
      {"Backspace", {true, 1, VkBack, 8, 0}, "\b"},
      {"Tab", {true, 1, VkTab, 9, 0}, "\t"},
      {"Shift-Tab", {true, 1, VkTab, 9, Shift}, extended(scan::ShiftTab)},
      {"Ctrl-Tab", {true, 1, VkTab, 9, kCtrl}, extended(scan::CtrlTab)},
      {"Alt-Tab", {true, 1, VkTab, 9, kAlt}, extended(scan::AltTab)},
      {"Down", {true, 1, VkDown, 0, EnhancedKey}, extended(scan::Down)},
      {"Down on the keypad", {true, 1, VkDown, 0, 0}, extended(scan::Down)},
      {"Shift-Down acts as Down", {true, 1, VkDown, 0, Shift | EnhancedKey}, extended(scan::Down)},
      {"PgDn", {true, 1, VkNext, 0, EnhancedKey}, extended(scan::PgDn)},
      {"Home", {true, 1, VkHome, 0, EnhancedKey}, extended(scan::Home)},
      {"End", {true, 1, VkEnd, 0, EnhancedKey}, extended(scan::End)},
      {"Ins", {true, 1, VkInsert, 0, EnhancedKey}, extended(scan::Ins)},
      {"Del", {true, 1, VkDelete, 127, EnhancedKey}, extended(scan::Del)},
      {"Ctrl-Left", {true, 1, VkLeft, 0, kCtrl | EnhancedKey}, extended(scan::CtrlLeft)},
      {"Ctrl-Right", {true, 1, VkRight, 0, RightCtrl | EnhancedKey}, extended(scan::CtrlRight)},
      {"Ctrl-PgUp", {true, 1, VkPrior, 0, kCtrl}, extended(scan::CtrlPgUp)},
      {"Ctrl-End", {true, 1, VkEnd, 0, kCtrl}, extended(scan::CtrlEnd)},
      {"Alt-Up", {true, 1, VkUp, 0, kAlt}, extended(152)},
      {"Ctrl-Alt-Home is Alt-Home", {true, 1, VkHome, 0, kCtrl | kAlt}, extended(151)},
      {"Alt with the keypad middle has no PC code", {true, 1, VkClear, 0, kAlt}, ""},
      {"F1", {true, 1, VkF1, 0, 0}, extended(scan::F1)},
      {"F3", {true, 1, VkF1 + 2, 0, 0}, extended(scan::F3)},
      {"F9", {true, 1, VkF1 + 8, 0, 0}, extended(scan::F9)},
      {"Shift-F1", {true, 1, VkF1, 0, Shift}, extended(84)},
      {"Ctrl-F10", {true, 1, VkF1 + 9, 0, kCtrl}, extended(103)},
      {"Alt-F2", {true, 1, VkF1 + 1, 0, kAlt}, extended(105)},
      {"Ctrl-Shift-F1 is Ctrl-F1", {true, 1, VkF1, 0, kCtrl | Shift}, extended(94)},
      {"F12", {true, 1, VkF12, 0, 0}, extended(scan::F12)},
      {"Alt-M", {true, 1, 'M', u'm', kAlt}, extended(50)},
      {"Alt-M with no character", {true, 1, 'M', 0, kAlt}, extended(50)},
      {"Alt-E with the right Alt key", {true, 1, 'E', u'e', RightAlt}, extended(18)},
      {"Alt-1", {true, 1, '1', u'1', kAlt}, extended(120)},
      {"Alt with a sign has no PC code", {true, 1, 0xBC, u',', kAlt}, ""},
      {"AltGr gives its character", {true, 1, 'Q', u'@', kAltGr}, "@"},
      {"AltGr gives a code page 437 letter", {true, 1, 'E', u'\u00e9', kAltGr}, "\x82"},
      {"Ctrl-F", {true, 1, 'F', 6, kCtrl}, "\x06"},
      {"Ctrl-Space is Ctrl-@", {true, 1, VkSpace, 0, kCtrl}, extended(3)},
      {"a code page 437 character", {true, 1, 0xDE, u'\u00e4', 0}, "\x84"},
      {"a character beyond code page 437", {true, 1, 0, u'\u20ac', 0}, ""},
      {"half of a surrogate pair", {true, 1, 0, 0xD83D, 0}, ""},
      {"Shift alone", {true, 1, VkShift, 0, Shift}, ""},
      {"Ctrl alone", {true, 1, VkControl, 0, kCtrl}, ""},
      {"Alt alone", {true, 1, VkMenu, 0, kAlt}, ""},
      {"Alt released with a character typed on the keypad", {false, 1, VkMenu, u'\u00e9', 0}, "\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(keysOf(eventsForKey(c.record)), c.keys) << c.what;
}

// A record becomes the key the terminal would report, with the one modifier
// the PC reads; characters come as typed.
TEST(ConsoleKeys, KeyRecordsAsKeyValues) {
  using enum NamedKey;
  constexpr uint32_t kCtrl = LeftCtrl, kAlt = LeftAlt, kAltGr = RightAlt | LeftCtrl;
  struct Case {
    const char* what;
    ConsoleKeyRecord record;
    std::optional<KeyValue> key;
  } cases[] = {
      {"PgUp", {true, 1, VkPrior, 0, EnhancedKey}, namedKey(PgUp)},
      {"the keypad middle", {true, 1, VkClear, 0, 0}, namedKey(KeypadMiddle)},
      {"F12 with Shift", {true, 1, VkF12, 0, Shift}, namedKey(F12, modifier::Shift)},
      {"Alt before Ctrl", {true, 1, VkLeft, 0, kCtrl | kAlt | Shift}, namedKey(Left, modifier::Alt)},
      {"Ctrl before Shift", {true, 1, VkDelete, 127, kCtrl | Shift}, namedKey(Del, modifier::Ctrl)},
      {"Alt-M", {true, 1, 'M', u'm', kAlt}, characterKey('M', modifier::Alt)},
      {"Alt with a sign", {true, 1, 0xBC, u',', kAlt}, namedKey(Unknown)},
      {"Ctrl-F is its character", {true, 1, 'F', 6, kCtrl}, characterKey(6)},
      {"Shift-A is its character", {true, 1, 'A', u'A', Shift}, characterKey('A')},
      {"AltGr gives its character", {true, 1, 'Q', u'@', kAltGr}, characterKey('@')},
      {"Ctrl-2 is Ctrl-@", {true, 1, '2', 0, kCtrl}, characterKey(0)},
      {"a key with no character", {true, 1, 0x5D, 0, 0}, namedKey(Unknown)},
      {"Esc without a character", {true, 1, VkEscape, 0, Shift}, characterKey(27)},
      {"a release", {false, 1, VkDown, 0, 0}, std::nullopt},
      {"Alt released with no character", {false, 1, VkMenu, 0, 0}, std::nullopt},
      {"Alt released with a character typed on the keypad", {false, 1, VkMenu, u'\u00e9', 0}, characterKey(U'\u00e9')},
      {"Ctrl alone", {true, 1, VkControl, 0, kCtrl}, std::nullopt},
      {"half of a surrogate pair", {true, 1, 0, 0xDE00, 0}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keyValueFor(c.record), c.key) << c.what;
}

// A virtual key and the terminfo capability of the same key give one PC
// code, with each modifier the terminal has a capability for.
TEST(ConsoleKeys, VirtualKeysAgreeWithTheTerminalsCapabilities) {
  struct Case {
    int virtualKey;
    uint32_t controlKeys;
    std::string capability;
  };
  std::vector<Case> cases = {
      {VkHome, 0, "khome"}, {VkEnd, 0, "kend"},   {VkUp, 0, "kcuu1"},   {VkDown, 0, "kcud1"},
      {VkLeft, 0, "kcub1"}, {VkRight, 0, "kcuf1"}, {VkPrior, 0, "kpp"},  {VkNext, 0, "knp"},
      {VkInsert, 0, "kich1"}, {VkDelete, 0, "kdch1"}, {VkClear, 0, "kb2"}, {VkTab, Shift, "kcbt"},
      {VkBack, 0, "kbs"},   {VkReturn, 0, "kent"},
  };
  const std::pair<int, std::string> modified[] = {{VkHome, "kHOM"}, {VkEnd, "kEND"}, {VkUp, "kUP"},
                                                  {VkDown, "kDN"},  {VkLeft, "kLFT"}, {VkRight, "kRIT"},
                                                  {VkPrior, "kPRV"}, {VkNext, "kNXT"}, {VkInsert, "kIC"},
                                                  {VkDelete, "kDC"}};
  for (const auto& [virtualKey, stem] : modified) {
    cases.push_back({virtualKey, LeftAlt, stem + "3"});
    cases.push_back({virtualKey, LeftCtrl, stem + "5"});
  }
  // Function keys in xterm's numbering: plain, Shift, Ctrl, Alt from kf1, kf13, kf25, kf49.
  const std::pair<uint32_t, int> groups[] = {{0, 1}, {Shift, 13}, {LeftCtrl, 25}, {LeftAlt, 49}};
  for (const auto& [controlKeys, first] : groups)
    for (int f = 0; f < 12; ++f) cases.push_back({VkF1 + f, controlKeys, "kf" + std::to_string(first + f)});
  for (const Case& c : cases) {
    std::optional<int> code = keyForCapability(c.capability);
    ASSERT_TRUE(code) << c.capability;
    char16_t character = c.virtualKey == VkBack ? 8 : c.virtualKey == VkReturn ? 13 : 0;
    EXPECT_EQ(keysOf(eventsForKey({true, 1, c.virtualKey, character, c.controlKeys})), pcKeyText(*code))
        << c.capability;
  }
}

TEST(ConsoleKeys, MouseRecordsGivePressesWheelStepsAndMotion) {
  struct Step {
    ConsoleMouseRecord record;
    bool motionReports;
    std::vector<InputEvent::Kind> kinds;
    int button;  // of the first press
  };
  using K = InputEvent::Kind;
  const uint32_t wheelUp = 120u << 16, wheelDown = static_cast<uint32_t>(-120) << 16;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a left click", {{{4, 0, LeftButton, 0, 0}, false, {K::Press}, 1}, {{4, 0, 0, 0, 0}, false, {}, 0}}},
      {"a right click", {{{79, 24, RightButton, 0, 0}, false, {K::Press}, 2}}},
      {"a held button presses once",
       {{{4, 0, LeftButton, 0, 0}, false, {K::Press}, 1}, {{5, 0, LeftButton, 0, MouseMoved}, false, {}, 0}}},
      {"a double click presses again",
       {{{4, 0, LeftButton, 0, 0}, false, {K::Press}, 1}, {{4, 0, LeftButton, 0, DoubleClick}, false, {K::Press}, 1}}},
      {"the right button while the left is held",
       {{{4, 0, LeftButton, 0, 0}, false, {K::Press}, 1},
        {{4, 0, LeftButton | RightButton, 0, 0}, false, {K::Press}, 2}}},
      {"motion while a field is edited", {{{10, 3, 0, 0, MouseMoved}, true, {K::Motion}, 0}}},
      {"motion otherwise", {{{10, 3, 0, 0, MouseMoved}, false, {}, 0}}},
      {"the wheel up", {{{0, 5, wheelUp, 0, MouseWheeled}, false, {K::Key, K::Key, K::Key}, 0}}},
      {"the wheel down", {{{0, 5, wheelDown, 0, MouseWheeled}, false, {K::Key, K::Key, K::Key}, 0}}},
  };
  for (const Case& c : cases) {
    ConsoleMouseDecoder decoder;
    for (const Step& step : c.steps) {
      std::vector<InputEvent> events = decoder.decode(step.record, step.motionReports);
      std::vector<K> kinds;
      for (const InputEvent& e : events) kinds.push_back(e.kind);
      EXPECT_EQ(kinds, step.kinds) << c.what;
      if (!events.empty() && events[0].kind != K::Key) {
        EXPECT_EQ(events[0].row, step.record.y + 1) << c.what;
        EXPECT_EQ(events[0].col, step.record.x + 1) << c.what;
        if (events[0].kind == K::Press) {
          EXPECT_EQ(events[0].button, step.button) << c.what;
        }
      }
    }
  }
  // A wheel step moves three lines.
  ConsoleMouseDecoder decoder;
  std::string up = extended(scan::Up), down = extended(scan::Down);
  EXPECT_EQ(keysOf(decoder.decode({0, 0, wheelUp, 0, MouseWheeled}, false)), up + up + up);
  EXPECT_EQ(keysOf(decoder.decode({0, 0, wheelDown, 0, MouseWheeled}, false)), down + down + down);
}

}  // namespace
}  // namespace vuex
