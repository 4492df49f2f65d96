// Console key and mouse records to PC keys and presses.
#include "viewer/console_keys.h"

#include "viewer/terminal_keys.h"

namespace vuex {
namespace {

using namespace console;

constexpr int ext(int scanCode) { return -scanCode; }

// The PC codes of a key without modifiers, with Shift, with Ctrl and with
// Alt (0: the PC has none). Shifted cursor keys act as the plain ones.
struct NamedKey {
  int virtualKey;
  int plain, shift, ctrl, alt;
};
constexpr NamedKey kNamedKeys[] = {
    {VkHome, 71, 71, 119, 151},  {VkUp, 72, 72, 141, 152},     {VkPrior, 73, 73, 132, 153},
    {VkLeft, 75, 75, 115, 155},  {VkClear, 76, 76, 143, 0},    {VkRight, 77, 77, 116, 157},
    {VkEnd, 79, 79, 117, 159},   {VkDown, 80, 80, 145, 160},   {VkNext, 81, 81, 118, 161},
    {VkInsert, 82, 82, 146, 162}, {VkDelete, 83, 83, 147, 163},
    // Function keys: F1-F10 in blocks of ten, F11 and F12 at 133-140.
    {VkF1, 59, 84, 94, 104},     {VkF1 + 1, 60, 85, 95, 105},  {VkF1 + 2, 61, 86, 96, 106},
    {VkF1 + 3, 62, 87, 97, 107}, {VkF1 + 4, 63, 88, 98, 108},  {VkF1 + 5, 64, 89, 99, 109},
    {VkF1 + 6, 65, 90, 100, 110}, {VkF1 + 7, 66, 91, 101, 111}, {VkF1 + 8, 67, 92, 102, 112},
    {VkF1 + 9, 68, 93, 103, 113}, {VkF1 + 10, 133, 135, 137, 139}, {VkF1 + 11, 134, 136, 138, 140},
};

bool isModifierOnly(int virtualKey) {
  return virtualKey == VkShift || virtualKey == VkControl || virtualKey == VkMenu || virtualKey == 0x14 ||
         virtualKey == 0x90 || virtualKey == 0x91 || virtualKey == 0x5B || virtualKey == 0x5C ||
         (virtualKey >= 0xA0 && virtualKey <= 0xA5);
}

// The command code of one key press; 0 when it has none.
int commandFor(const ConsoleKeyRecord& r) {
  bool ctrl = (r.controlKeys & (LeftCtrl | RightCtrl)) != 0;
  bool alt = (r.controlKeys & (LeftAlt | RightAlt)) != 0;
  bool shift = (r.controlKeys & Shift) != 0;
  // AltGr arrives as right Alt with left Ctrl; its characters are characters.
  bool altGr = (r.controlKeys & RightAlt) != 0 && (r.controlKeys & LeftCtrl) != 0 && r.character != 0;
  if (r.virtualKey == VkEscape) return 27;  // some consoles give Esc no character
  for (const NamedKey& key : kNamedKeys) {
    if (key.virtualKey != r.virtualKey) continue;
    int code = alt ? key.alt : ctrl ? key.ctrl : shift ? key.shift : key.plain;
    return code == 0 ? 0 : ext(code);
  }
  if (r.virtualKey == VkTab) return alt ? ext(165) : ctrl ? ext(148) : shift ? ext(scan::ShiftTab) : 9;
  if (alt && !altGr) {
    bool letterOrDigit = (r.virtualKey >= 'A' && r.virtualKey <= 'Z') || (r.virtualKey >= '0' && r.virtualKey <= '9');
    if (letterOrDigit) return *altKeyFor(static_cast<char32_t>(r.virtualKey));
    return 0;
  }
  if (r.character == 0) {
    // Ctrl-@ (Ctrl-2, Ctrl-Space) is the PC's extended code 3.
    if (ctrl && (r.virtualKey == '2' || r.virtualKey == VkSpace)) return ext(3);
    return 0;
  }
  if (r.character >= 0xD800 && r.character <= 0xDFFF) return 0;  // no code page 437 glyph beyond the BMP
  return keyForCharacter(static_cast<char32_t>(r.character)).value_or(0);
}

}  // namespace

std::vector<InputEvent> eventsForKey(const ConsoleKeyRecord& record) {
  std::vector<InputEvent> events;
  int code = 0;
  if (record.keyDown && !isModifierOnly(record.virtualKey)) {
    code = commandFor(record);
  } else if (!record.keyDown && record.virtualKey == VkMenu && record.character != 0) {
    // Alt with a number typed on the keypad: the character comes with Alt's release.
    code = keyForCharacter(static_cast<char32_t>(record.character)).value_or(0);
  }
  if (code == 0) return events;
  InputEvent event;
  event.key = pcKeyText(code);
  int count = record.keyDown ? std::max(1, record.repeatCount) : 1;
  events.assign(static_cast<size_t>(count), event);
  return events;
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
