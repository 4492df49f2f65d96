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

// A terminfo key capability ("kf1", "khome", "kLFT5", ...) and its command code.
struct CapabilityKey {
  std::string_view capability;
  int commandCode;
};
// Every capability the terminal looks up, function keys with their Shift,
// Ctrl and Alt variants included.
std::span<const CapabilityKey> capabilityKeys();
std::optional<int> keyForCapability(std::string_view capability);

// An escape sequence that common terminals (xterm, tmux, rxvt, the Linux
// console) send, and its command code. The terminal teaches these to the
// key decoder when the terminal description lacks them.
struct SequenceKey {
  std::string_view sequence;
  int commandCode;
};
std::span<const SequenceKey> sequenceKeys();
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
// only while motion reports are on; a wheel step gives kWheelLines keys.
std::vector<InputEvent> eventsForMouse(MouseAction action, int row, int col, bool motionReports);

}  // namespace vuex
