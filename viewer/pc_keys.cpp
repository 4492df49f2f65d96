// Keys as PC command codes: the table of the named keys' scan codes, the
// rules for characters and Alt, and the key texts readKey gives.
#include "viewer/pc_keys.h"

#include "viewer/cp437.h"

namespace vuex {
namespace {

using modifier::Alt;
using modifier::Ctrl;
using modifier::Shift;

// PC scan codes of a key: plain, with Shift, with Ctrl, with Alt (0: none).
struct PcCodes {
  NamedKey key;
  int plain, shift, ctrl, alt;
};
constexpr PcCodes kPcCodes[] = {
    // The cursor and editing keys are the same with Shift, as on a PC.
    {NamedKey::Home, 71, 71, 119, 151},
    {NamedKey::Up, 72, 72, 141, 152},
    {NamedKey::PgUp, 73, 73, 132, 153},
    {NamedKey::Left, 75, 75, 115, 155},
    {NamedKey::KeypadMiddle, 76, 76, 143, 0},
    {NamedKey::Right, 77, 77, 116, 157},
    {NamedKey::End, 79, 79, 117, 159},
    {NamedKey::Down, 80, 80, 145, 160},
    {NamedKey::PgDn, 81, 81, 118, 161},
    {NamedKey::Ins, 82, 82, 146, 162},
    {NamedKey::Del, 83, 83, 147, 163},
    // Function keys: F1-F10 in blocks of ten, F11 and F12 at 133-140.
    {NamedKey::F1, 59, 84, 94, 104},
    {NamedKey::F2, 60, 85, 95, 105},
    {NamedKey::F3, 61, 86, 96, 106},
    {NamedKey::F4, 62, 87, 97, 107},
    {NamedKey::F5, 63, 88, 98, 108},
    {NamedKey::F6, 64, 89, 99, 109},
    {NamedKey::F7, 65, 90, 100, 110},
    {NamedKey::F8, 66, 91, 101, 111},
    {NamedKey::F9, 67, 92, 102, 112},
    {NamedKey::F10, 68, 93, 103, 113},
    {NamedKey::F11, 133, 135, 137, 139},
    {NamedKey::F12, 134, 136, 138, 140},
};
// Tab is a character on its own; with Shift, Ctrl or Alt it is an extended key.
constexpr PcCodes kTab = {NamedKey::None, 0, scan::ShiftTab, scan::CtrlTab, scan::AltTab};

// The code of a key with one modifier at most; a Shift that leaves the key as
// it is counts for nothing (Ctrl-Shift-Home is Ctrl-Home).
int codeWith(const PcCodes& codes, int modifiers) {
  if (codes.shift == codes.plain) modifiers &= ~Shift;
  int scanCode = modifiers == 0       ? codes.plain
                 : modifiers == Shift ? codes.shift
                 : modifiers == Ctrl  ? codes.ctrl
                 : modifiers == Alt   ? codes.alt
                                      : 0;
  return scanCode == 0 ? 0 : extendedKey(scanCode);
}

std::optional<int> characterCommand(char32_t c, int modifiers) {
  if (c == '\t' && modifiers != 0) return codeWith(kTab, modifiers);
  if (modifiers == Alt) return altKeyFor(c).value_or(0);
  if (modifiers != 0) return 0;
  return keyForCharacter(c);
}

}  // namespace

std::string pcKeyText(int commandCode) {
  if (commandCode > 0) return std::string(1, static_cast<char>(commandCode));
  return std::string{'\0', static_cast<char>(-commandCode)};
}

int commandCode(const std::string& keyText) {
  if (keyText.empty()) return 0;
  if (keyText[0] == '\0' && keyText.size() >= 2) return -static_cast<int>(static_cast<unsigned char>(keyText[1]));
  return static_cast<unsigned char>(keyText[0]);
}

std::optional<int> pcCommand(const KeyValue& key) {
  int modifiers = key.modifiers & (Shift | Alt | Ctrl | modifier::Meta);
  if (modifiers & modifier::Meta) modifiers = (modifiers & ~modifier::Meta) | Alt;  // Meta is Alt on a PC
  if (key.key == NamedKey::Unknown) return 0;
  if (key.key == NamedKey::None) return characterCommand(key.character, modifiers);
  for (const PcCodes& codes : kPcCodes)
    if (codes.key == key.key) return codeWith(codes, modifiers);
  return 0;
}

std::optional<int> altKeyFor(char32_t c) {
  if (c >= 'a' && c <= 'z') return extendedKey(scan::kAltLetters[c - 'a']);
  if (c >= 'A' && c <= 'Z') return extendedKey(scan::kAltLetters[c - 'A']);
  if (c >= '1' && c <= '9') return extendedKey(scan::Alt1 + static_cast<int>(c - '1'));
  if (c == '0') return extendedKey(scan::Alt0);
  return std::nullopt;
}

std::optional<int> keyForCharacter(char32_t c, bool eightBitMeta) {
  if (c == 0) return extendedKey(scan::CtrlAt);  // Ctrl-@ / Ctrl-Space, as the PC reports Ctrl-2
  if (c == 8 || c == 127) return 8;
  if (c < 127) return static_cast<int>(c);
  if (eightBitMeta && c >= 0x80 && c <= 0xFF) {
    if (auto alt = altKeyFor(c & 0x7F)) return alt;
  }
  auto byte = unicodeToCp437(c);
  if (!byte || *byte == 0) return std::nullopt;
  return static_cast<int>(*byte);
}

}  // namespace vuex
