// The key tables of the real terminal: terminfo capabilities and escape
// sequences to PC command codes, and the rules for characters, Alt and the mouse.
#include "viewer/terminal_keys.h"

#include <array>
#include <string>

#include "viewer/cp437.h"

namespace vuex {
namespace {

// Negative: an extended key with that scan code; positive: a character.
constexpr int ext(int scanCode) { return -scanCode; }

std::vector<CapabilityKey> buildCapabilityKeys() {
  std::vector<CapabilityKey> keys = {
      {"khome", ext(scan::Home)},  {"kend", ext(scan::End)},     {"kcuu1", ext(scan::Up)},
      {"kcud1", ext(scan::Down)},  {"kcub1", ext(scan::Left)},   {"kcuf1", ext(scan::Right)},
      {"kpp", ext(scan::PgUp)},    {"knp", ext(scan::PgDn)},     {"kich1", ext(scan::Ins)},
      {"kdch1", ext(scan::Del)},   {"kcbt", ext(scan::ShiftTab)}, {"kbs", 8},
      {"kent", 13},
      // vt220-style names for the keys above Home and End, and the keypad corners.
      {"kfnd", ext(scan::Home)},   {"kslt", ext(scan::End)},     {"ka1", ext(scan::Home)},
      {"ka3", ext(scan::PgUp)},    {"kb2", ext(76)},             {"kc1", ext(scan::End)},
      {"kc3", ext(scan::PgDn)},    {"kll", ext(scan::End)},
      // Shifted cursor keys act as the plain ones, as on a PC.
      {"kri", ext(scan::Up)},      {"kind", ext(scan::Down)},    {"kLFT", ext(scan::Left)},
      {"kRIT", ext(scan::Right)},  {"kHOM", ext(scan::Home)},    {"kEND", ext(scan::End)},
      {"kPRV", ext(scan::PgUp)},   {"kNXT", ext(scan::PgDn)},    {"kIC", ext(scan::Ins)},
      {"kDC", ext(scan::Del)},
      // Ctrl with the cursor keys (xterm's modifier 5).
      {"kLFT5", ext(scan::CtrlLeft)}, {"kRIT5", ext(scan::CtrlRight)},
      {"kPRV5", ext(scan::CtrlPgUp)}, {"kNXT5", ext(scan::CtrlPgDn)},
      {"kHOM5", ext(scan::CtrlHome)}, {"kEND5", ext(scan::CtrlEnd)},
      {"kUP5", ext(141)},          {"kDN5", ext(145)},           {"kIC5", ext(146)},
      {"kDC5", ext(147)},
      // Alt with the cursor keys (modifier 3).
      {"kHOM3", ext(151)},         {"kUP3", ext(152)},           {"kPRV3", ext(153)},
      {"kLFT3", ext(155)},         {"kRIT3", ext(157)},          {"kEND3", ext(159)},
      {"kDN3", ext(160)},          {"kNXT3", ext(161)},          {"kIC3", ext(162)},
      {"kDC3", ext(163)},
  };
  // Function keys in xterm's numbering: kf1-kf12 plain, kf13-kf24 with Shift,
  // kf25-kf36 with Ctrl, kf49-kf60 with Alt. F1-F10 of each group have their
  // own PC block of ten codes; F11 and F12 live at 133-140.
  static const std::array<std::string, 60> names = [] {
    std::array<std::string, 60> n;
    for (int i = 0; i < 60; ++i) n[i] = "kf" + std::to_string(i + 1);
    return n;
  }();
  struct Group {
    int firstName;  // index of the group's F1 in names
    int f1Scan;     // PC scan code of F1 in this group
    int f11Scan;    // PC scan code of F11 in this group
  };
  constexpr Group groups[] = {{0, 59, 133}, {12, 84, 135}, {24, 94, 137}, {48, 104, 139}};
  for (const Group& g : groups) {
    for (int f = 0; f < 12; ++f) {
      int scanCode = f < 10 ? g.f1Scan + f : g.f11Scan + (f - 10);
      keys.push_back({names[g.firstName + f], ext(scanCode)});
    }
  }
  return keys;
}

constexpr SequenceKey kSequenceKeys[] = {
    // Home and End in their many spellings (tmux sends ESC [1~ and ESC [4~).
    {"\033[1~", ext(scan::Home)}, {"\033[7~", ext(scan::Home)}, {"\033[H", ext(scan::Home)},
    {"\033OH", ext(scan::Home)},  {"\033[4~", ext(scan::End)},  {"\033[8~", ext(scan::End)},
    {"\033[F", ext(scan::End)},   {"\033OF", ext(scan::End)},
    // Editing and paging keys.
    {"\033[2~", ext(scan::Ins)},  {"\033[3~", ext(scan::Del)},  {"\033[5~", ext(scan::PgUp)},
    {"\033[6~", ext(scan::PgDn)}, {"\033[Z", ext(scan::ShiftTab)},
    // Arrows in normal and application mode.
    {"\033[A", ext(scan::Up)},    {"\033OA", ext(scan::Up)},    {"\033[B", ext(scan::Down)},
    {"\033OB", ext(scan::Down)},  {"\033[C", ext(scan::Right)}, {"\033OC", ext(scan::Right)},
    {"\033[D", ext(scan::Left)},  {"\033OD", ext(scan::Left)},
    // Function keys: xterm, rxvt and the Linux console.
    {"\033OP", ext(59)},          {"\033OQ", ext(60)},          {"\033OR", ext(61)},
    {"\033OS", ext(62)},          {"\033[11~", ext(59)},        {"\033[12~", ext(60)},
    {"\033[13~", ext(61)},        {"\033[14~", ext(62)},        {"\033[15~", ext(63)},
    {"\033[17~", ext(64)},        {"\033[18~", ext(65)},        {"\033[19~", ext(66)},
    {"\033[20~", ext(67)},        {"\033[21~", ext(68)},        {"\033[23~", ext(scan::F11)},
    {"\033[24~", ext(scan::F12)}, {"\033[[A", ext(59)},         {"\033[[B", ext(60)},
    {"\033[[C", ext(61)},         {"\033[[D", ext(62)},         {"\033[[E", ext(63)},
    // Ctrl with the cursor keys: xterm and tmux (modifier 5), older xterm, rxvt.
    {"\033[1;5D", ext(scan::CtrlLeft)},  {"\033[5D", ext(scan::CtrlLeft)},
    {"\033Od", ext(scan::CtrlLeft)},     {"\033[1;5C", ext(scan::CtrlRight)},
    {"\033[5C", ext(scan::CtrlRight)},   {"\033Oc", ext(scan::CtrlRight)},
    {"\033[5;5~", ext(scan::CtrlPgUp)},  {"\033[5^", ext(scan::CtrlPgUp)},
    {"\033[6;5~", ext(scan::CtrlPgDn)},  {"\033[6^", ext(scan::CtrlPgDn)},
    {"\033[1;5H", ext(scan::CtrlHome)},  {"\033[7^", ext(scan::CtrlHome)},
    {"\033[1;5F", ext(scan::CtrlEnd)},   {"\033[8^", ext(scan::CtrlEnd)},
    // The numeric keypad in application mode: the grey keys are their
    // characters, the digits digits, the middle key the PC's keypad 5.
    {"\033Ok", '+'}, {"\033Om", '-'}, {"\033Oo", '/'}, {"\033Oj", '*'}, {"\033On", '.'},
    {"\033Ol", ','}, {"\033OX", '='}, {"\033OM", 13},  {"\033Op", '0'}, {"\033Oq", '1'},
    {"\033Or", '2'}, {"\033Os", '3'}, {"\033Ot", '4'}, {"\033Ou", '5'}, {"\033Ov", '6'},
    {"\033Ow", '7'}, {"\033Ox", '8'}, {"\033Oy", '9'}, {"\033OE", ext(76)}, {"\033[E", ext(76)},
};

// PC Alt scan codes of the letters a to z.
constexpr int kAltLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

}  // namespace

std::string pcKeyText(int commandCode) {
  if (commandCode > 0) return std::string(1, static_cast<char>(commandCode));
  return std::string{'\0', static_cast<char>(-commandCode)};
}

std::span<const CapabilityKey> capabilityKeys() {
  static const std::vector<CapabilityKey> keys = buildCapabilityKeys();
  return keys;
}

std::optional<int> keyForCapability(std::string_view capability) {
  for (const CapabilityKey& key : capabilityKeys())
    if (key.capability == capability) return key.commandCode;
  return std::nullopt;
}

std::span<const SequenceKey> sequenceKeys() { return kSequenceKeys; }

std::optional<int> keyForSequence(std::string_view sequence) {
  for (const SequenceKey& key : kSequenceKeys)
    if (key.sequence == sequence) return key.commandCode;
  return std::nullopt;
}

std::optional<int> altKeyFor(char32_t c) {
  if (c >= 'a' && c <= 'z') return ext(kAltLetters[c - 'a']);
  if (c >= 'A' && c <= 'Z') return ext(kAltLetters[c - 'A']);
  if (c >= '1' && c <= '9') return ext(120 + static_cast<int>(c - '1'));
  if (c == '0') return ext(129);
  return std::nullopt;
}

std::optional<int> keyForCharacter(char32_t c, bool eightBitMeta) {
  if (c == 0) return ext(3);  // Ctrl-@ / Ctrl-Space, as the PC reports Ctrl-2
  if (c == 8 || c == 127) return 8;
  if (c < 127) return static_cast<int>(c);
  if (eightBitMeta && c >= 0x80 && c <= 0xFF) {
    if (auto alt = altKeyFor(c & 0x7F)) return alt;
  }
  auto byte = unicodeToCp437(c);
  if (!byte || *byte == 0) return std::nullopt;
  return static_cast<int>(*byte);
}

std::vector<InputEvent> eventsForMouse(MouseAction action, int row, int col, bool motionReports) {
  std::vector<InputEvent> events;
  auto press = [&](int button) {
    InputEvent e;
    e.kind = InputEvent::Kind::Press;
    e.button = button;
    e.row = row;
    e.col = col;
    events.push_back(e);
  };
  auto keys = [&](int scanCode) {
    for (int i = 0; i < kWheelLines; ++i) {
      InputEvent e;
      e.key = pcKeyText(ext(scanCode));
      events.push_back(e);
    }
  };
  switch (action) {
    case MouseAction::LeftPress: press(1); break;
    case MouseAction::RightPress: press(2); break;
    case MouseAction::WheelUp: keys(scan::Up); break;
    case MouseAction::WheelDown: keys(scan::Down); break;
    case MouseAction::Motion:
      if (motionReports) {
        InputEvent e;
        e.kind = InputEvent::Kind::Motion;
        e.row = row;
        e.col = col;
        events.push_back(e);
      }
      break;
    case MouseAction::Other: break;
  }
  return events;
}

}  // namespace vuex
