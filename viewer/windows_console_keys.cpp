// The Windows console's key and mouse records as keys and presses.
#include "viewer/windows_console_keys.h"

#include <algorithm>

#include "viewer/terminal_keys.h"

namespace vuex {
namespace {

using namespace console;

// The virtual keys that are named keys; the function keys follow VkF1 in order.
struct VirtualKey {
  int virtualKey;
  NamedKey key;
};
constexpr VirtualKey kVirtualKeys[] = {
    {VkHome, NamedKey::Home},          {VkUp, NamedKey::Up},       {VkPrior, NamedKey::PgUp}, {VkLeft, NamedKey::Left},
    {VkClear, NamedKey::KeypadMiddle}, {VkRight, NamedKey::Right}, {VkEnd, NamedKey::End},    {VkDown, NamedKey::Down},
    {VkNext, NamedKey::PgDn},          {VkInsert, NamedKey::Ins},  {VkDelete, NamedKey::Del},
};

NamedKey namedKeyOf(int virtualKey) {
  if (virtualKey >= VkF1 && virtualKey <= VkF12)
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + virtualKey - VkF1);
  for (const VirtualKey& key : kVirtualKeys)
    if (key.virtualKey == virtualKey) return key.key;
  return NamedKey::None;
}

bool isModifierOnly(int virtualKey) {
  return virtualKey == VkShift || virtualKey == VkControl || virtualKey == VkMenu || virtualKey == 0x14 ||
         virtualKey == 0x90 || virtualKey == 0x91 || virtualKey == 0x5B || virtualKey == 0x5C ||
         (virtualKey >= 0xA0 && virtualKey <= 0xA5);
}

// The one modifier the PC reads of those held: Alt before Ctrl before Shift.
int pcModifier(uint32_t controlKeys) {
  if (controlKeys & (LeftAlt | RightAlt)) return modifier::Alt;
  if (controlKeys & (LeftCtrl | RightCtrl)) return modifier::Ctrl;
  if (controlKeys & Shift) return modifier::Shift;
  return 0;
}

bool isLetterOrDigit(int virtualKey) {
  return (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
}

// A key going down that is no modifier on its own.
std::optional<KeyValue> keyOfPress(const ConsoleKeyRecord& r) {
  if (r.virtualKey == VkEscape) return characterKey(27);  // some consoles give Esc no character
  int modifiers = pcModifier(r.controlKeys);
  if (NamedKey key = namedKeyOf(r.virtualKey); key != NamedKey::None) return namedKey(key, modifiers);
  if (r.virtualKey == VkTab) return characterKey('\t', modifiers);
  // AltGr arrives as right Alt with left Ctrl; its characters are characters.
  bool altGr = (r.controlKeys & RightAlt) != 0 && (r.controlKeys & LeftCtrl) != 0 && r.character != 0;
  if (modifiers == modifier::Alt && !altGr) {
    if (isLetterOrDigit(r.virtualKey)) return characterKey(static_cast<char32_t>(r.virtualKey), modifier::Alt);
    return namedKey(NamedKey::Unknown);
  }
  if (r.character == 0) {
    // Ctrl-@ (Ctrl-2, Ctrl-Space) is the character 0, as the terminal sends it.
    if (modifiers == modifier::Ctrl && (r.virtualKey == '2' || r.virtualKey == VkSpace)) return characterKey(0);
    return namedKey(NamedKey::Unknown);
  }
  if (r.character >= 0xD800 && r.character <= 0xDFFF) return std::nullopt;  // half of a character beyond the BMP
  return characterKey(static_cast<char32_t>(r.character));                  // Ctrl and Shift are in the character
}

}  // namespace

std::optional<KeyValue> keyValueFor(const ConsoleKeyRecord& record) {
  if (record.keyDown) {
    if (isModifierOnly(record.virtualKey)) return std::nullopt;
    return keyOfPress(record);
  }
  // Alt with a number typed on the keypad: the character comes with Alt's release.
  if (record.virtualKey == VkMenu && record.character != 0) return characterKey(record.character);
  return std::nullopt;
}

std::vector<InputEvent> eventsForKey(const ConsoleKeyRecord& record) {
  std::optional<KeyValue> key = keyValueFor(record);
  std::optional<int> code = key ? pcCommand(*key) : std::nullopt;
  if (!code || *code == 0) return {};
  InputEvent event;
  event.key = pcKeyText(*code);
  int count = record.keyDown ? std::max(1, record.repeatCount) : 1;
  return std::vector<InputEvent>(static_cast<size_t>(count), event);
}

std::vector<InputEvent> ConsoleMouseDecoder::decode(const ConsoleMouseRecord& record, bool motionReports) {
  int row = record.y + 1, col = record.x + 1;
  if (record.flags & MouseWheeled) {
    int16_t step = static_cast<int16_t>(record.buttons >> 16);
    return eventsForMouse(step > 0 ? MouseAction::WheelUp : MouseAction::WheelDown, row, col, motionReports);
  }
  uint32_t buttons = record.buttons & (LeftButton | RightButton);
  uint32_t pressed = buttons & ~buttonsDown_;
  if (record.flags & DoubleClick) pressed |= buttons & LeftButton;
  buttonsDown_ = buttons;
  std::vector<InputEvent> events;
  if (pressed & LeftButton) events = eventsForMouse(MouseAction::LeftPress, row, col, motionReports);
  if (pressed & RightButton) {
    std::vector<InputEvent> right = eventsForMouse(MouseAction::RightPress, row, col, motionReports);
    events.insert(events.end(), right.begin(), right.end());
  }
  if (events.empty() && (record.flags & MouseMoved))
    events = eventsForMouse(MouseAction::Motion, row, col, motionReports);
  return events;
}

}  // namespace vuex
