// Terminal keys as PC keys: one table from terminfo key capabilities and
// escape sequences to PC key texts, plus the rules for characters, Alt and the wheel.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/terminal.h"

namespace vuex {

// PC scan codes of the extended keys the viewer knows by name.
namespace scan {
constexpr int ShiftTab = 15, F1 = 59, F3 = 61, F9 = 67, F10 = 68, Home = 71, Up = 72,
              PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
              Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117,
              CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132, F11 = 133, F12 = 134;
}  // namespace scan

// The key text of a command code: > 0 one character, < 0 a zero byte and
// minus the code as scan code.
std::string pcKeyText(int commandCode);

// Keys that are not characters, as terminals name them. Unknown stands for
// a key the terminal sent that has no name here: it beeps.
enum class NamedKey {
  None, Unknown, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, KeypadMiddle,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// Modifier bits in xterm's numbering (its modifier parameter minus one).
namespace modifier {
constexpr int Shift = 1, Alt = 2, Ctrl = 4, Meta = 8;
}  // namespace modifier

// One key as the terminal reports it: a character (key None) or a named key,
// and the modifiers held with it.
struct KeyValue {
  NamedKey key = NamedKey::None;
  char32_t character = 0;
  int modifiers = 0;
  bool operator==(const KeyValue&) const = default;
};
constexpr KeyValue characterKey(char32_t c, int modifiers = 0) { return {NamedKey::None, c, modifiers}; }
constexpr KeyValue namedKey(NamedKey key, int modifiers = 0) { return {key, 0, modifiers}; }

// The PC command code of a key: the one place where keys become PC keys.
// 0 for a key the PC has no code for (it beeps); none for a character that
// code page 437 lacks (it is ignored).
std::optional<int> pcCommand(const KeyValue& key);

// The key an escape sequence stands for: xterm's CSI and SS3 keys with any
// modifier parameter, rxvt's and the Linux console's forms, the keypad in
// application mode. None for sequences that are no key known here.
std::optional<KeyValue> keyValueForSequence(std::string_view sequence);

// A terminfo key capability ("kf1", "khome", "kLFT5", ...) and its key.
struct CapabilityKey {
  std::string_view capability;
  KeyValue key;
};
// Every capability the terminal looks up, function keys with their Shift,
// Ctrl and Alt variants included.
std::span<const CapabilityKey> capabilityKeys();
std::optional<int> keyForCapability(std::string_view capability);

// Escape sequences that follow no general rule (the keypad in application
// mode, the Linux console's F1-F5), and their keys.
struct SequenceKey {
  std::string_view sequence;
  KeyValue key;
};
std::span<const SequenceKey> sequenceKeys();
// The PC command code of an escape sequence (keyValueForSequence, then
// pcCommand); none when it is no key or one the PC has no code for.
std::optional<int> keyForSequence(std::string_view sequence);

// A character typed on its own: printable characters as their code page 437
// byte (none when the character has no such byte), Backspace and Delete as 8,
// Ctrl-@ as the extended code 3. In a locale that is not UTF-8, eightBitMeta
// reads 0x80 + letter as Alt + letter, as terminals that set the high bit send it.
std::optional<int> keyForCharacter(char32_t character, bool eightBitMeta = false);

// Alt + a letter or digit (ESC followed at once by the character): minus
// the PC Alt scan code; none for other characters.
std::optional<int> altKeyFor(char32_t character);

// What one mouse report becomes.
enum class MouseAction { LeftPress, RightPress, WheelUp, WheelDown, Motion, Other };
constexpr int kWheelLines = 3;
// Events for one report at (row, col), both from 1. Motion gives an event
// only while motion reports are on; a wheel step gives kWheelLines keys, all
// but the first marked as of the same notch.
std::vector<InputEvent> eventsForMouse(MouseAction action, int row, int col, bool motionReports);

}  // namespace vuex
