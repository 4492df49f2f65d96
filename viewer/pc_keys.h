// PC keys, the codes the viewer's commands are written in, and the one table
// that gives a key and its modifiers their PC code, whichever platform read it.
#pragma once

#include <optional>
#include <string>

namespace vuex {

// PC scan codes of the extended keys the viewer knows by name.
namespace scan {
constexpr int CtrlAt = 3, ShiftTab = 15, F1 = 59, F3 = 61, F9 = 67, F10 = 68, Home = 71, Up = 72, PgUp = 73,
              Left = 75, KeypadMiddle = 76, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82, Del = 83,
              CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119, CtrlPgUp = 132,
              F11 = 133, F12 = 134, CtrlTab = 148, AltTab = 165;

// The PC Alt scan codes of the letters a to z, and of the digits 1 to 9 and 0.
inline constexpr int kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr int Alt1 = 120, Alt0 = 129;
constexpr int alt(char letter) { return kAltLetters[letter - 'a']; }
}  // namespace scan

// A command code: > 0 one character, < 0 an extended key as minus its scan code.
constexpr int extendedKey(int scanCode) { return -scanCode; }

// The command codes the viewer's commands and prompts act on.
namespace key {
inline constexpr int F1 = extendedKey(scan::F1), F3 = extendedKey(scan::F3), F9 = extendedKey(scan::F9);
inline constexpr int Home = extendedKey(scan::Home), Up = extendedKey(scan::Up), PgUp = extendedKey(scan::PgUp),
                     Left = extendedKey(scan::Left), Right = extendedKey(scan::Right);
inline constexpr int End = extendedKey(scan::End), Down = extendedKey(scan::Down), PgDn = extendedKey(scan::PgDn),
                     Ins = extendedKey(scan::Ins), Del = extendedKey(scan::Del);
inline constexpr int ShiftTab = extendedKey(scan::ShiftTab), CtrlLeft = extendedKey(scan::CtrlLeft),
                     CtrlRight = extendedKey(scan::CtrlRight);
inline constexpr int CtrlPgUp = extendedKey(scan::CtrlPgUp), CtrlPgDn = extendedKey(scan::CtrlPgDn);
inline constexpr int AltM = extendedKey(scan::alt('m')), AltB = extendedKey(scan::alt('b')),
                     AltU = extendedKey(scan::alt('u')), AltC = extendedKey(scan::alt('c')),
                     AltD = extendedKey(scan::alt('d'));
inline constexpr int AltP = extendedKey(scan::alt('p')), AltE = extendedKey(scan::alt('e')),
                     AltR = extendedKey(scan::alt('r')), AltJ = extendedKey(scan::alt('j')),
                     AltG = extendedKey(scan::alt('g'));
inline constexpr int Esc = 27, Enter = 13, Backspace = 8, Tab = 9, CtrlF = 6, CtrlP = 16;
}  // namespace key

// The key text of a command code, as the console's readKey gives it: one
// character, or a zero byte and the scan code.
std::string pcKeyText(int commandCode);
// A key text as its command code; 0 for no key.
int commandCode(const std::string& keyText);

// Keys that are not characters, as the platforms name them. Unknown stands
// for a key that was sent but has no name here: it beeps.
enum class NamedKey {
  None, Unknown, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, KeypadMiddle,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// Modifier bits in xterm's numbering (its modifier parameter minus one).
namespace modifier {
constexpr int Shift = 1, Alt = 2, Ctrl = 4, Meta = 8;
}  // namespace modifier

// One key as the platform reports it: a character (key None) or a named key,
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

// A character typed on its own: printable characters as their code page 437
// byte (none when the character has no such byte), Backspace and Delete as 8,
// Ctrl-@ as the extended code 3. In a locale that is not UTF-8, eightBitMeta
// reads 0x80 + letter as Alt + letter, as terminals that set the high bit send it.
std::optional<int> keyForCharacter(char32_t character, bool eightBitMeta = false);

// Alt + a letter or digit: minus the PC Alt scan code; none for other characters.
std::optional<int> altKeyFor(char32_t character);

}  // namespace vuex
