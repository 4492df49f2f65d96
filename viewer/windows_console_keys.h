// The Windows console's input records (key and mouse events as it delivers
// them) decoded to the viewer's input events: a key record becomes a
// KeyValue, whose PC code pcCommand gives as for the terminal's keys, and
// mouse records become presses by their button changes. Pure code, built on
// every platform, so that tests feed it records directly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "viewer/pc_keys.h"
#include "viewer/terminal.h"

namespace vuex {

// The console's numbers for the keys and states the records use.
namespace console {
constexpr int VkBack = 0x08, VkTab = 0x09, VkClear = 0x0C, VkReturn = 0x0D, VkShift = 0x10, VkControl = 0x11,
              VkMenu = 0x12, VkEscape = 0x1B, VkSpace = 0x20, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23,
              VkHome = 0x24, VkLeft = 0x25, VkUp = 0x26, VkRight = 0x27, VkDown = 0x28, VkInsert = 0x2D,
              VkDelete = 0x2E, VkF1 = 0x70, VkF12 = 0x7B;
constexpr uint32_t RightAlt = 0x01, LeftAlt = 0x02, RightCtrl = 0x04, LeftCtrl = 0x08, Shift = 0x10,
                   EnhancedKey = 0x100;
constexpr uint32_t LeftButton = 0x01, RightButton = 0x02;
constexpr uint32_t MouseMoved = 0x01, DoubleClick = 0x02, MouseWheeled = 0x04;
}  // namespace console

struct ConsoleKeyRecord {
  bool keyDown = true;
  int repeatCount = 1;
  int virtualKey = 0;
  char16_t character = 0;
  uint32_t controlKeys = 0;
};

struct ConsoleMouseRecord {
  int x = 0, y = 0;      // cell in the window, from 0
  uint32_t buttons = 0;  // wheel records: the high 16 bits hold the signed step
  uint32_t controlKeys = 0;
  uint32_t flags = 0;
};

// The key a key record stands for, with one modifier at most (Alt before
// Ctrl before Shift, as the PC reads them); characters come as the console
// typed them, with Ctrl and Shift already applied. Unknown for keys the PC
// has no code for; none for releases (but Alt's after a character typed on
// the keypad), lone modifiers and half of a surrogate pair.
std::optional<KeyValue> keyValueFor(const ConsoleKeyRecord& record);
// The PC key of a key record, repeated as often as it says; nothing for
// records with no key and keys the PC has no code for.
std::vector<InputEvent> eventsForKey(const ConsoleKeyRecord& record);

// Mouse records to presses, wheel steps and motion; a press is a button that
// is down now and was not in the record before.
class ConsoleMouseDecoder {
 public:
  std::vector<InputEvent> decode(const ConsoleMouseRecord& record, bool motionReports);

 private:
  uint32_t buttonsDown_ = 0;
};

}  // namespace vuex
