// The key tables of the real terminal: terminfo capabilities and escape
// sequences to keys, and the mouse reports.
#include "viewer/terminal_keys.h"

#include <array>
#include <string>

namespace vuex {
namespace {

using modifier::Alt;
using modifier::Ctrl;
using modifier::Shift;

constexpr KeyValue fkey(int n, int modifiers = 0) {
  return namedKey(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1), modifiers);
}

std::vector<CapabilityKey> buildCapabilityKeys() {
  using enum NamedKey;
  std::vector<CapabilityKey> keys = {
      {"khome", namedKey(Home)}, {"kend", namedKey(End)},   {"kcuu1", namedKey(Up)},
      {"kcud1", namedKey(Down)}, {"kcub1", namedKey(Left)}, {"kcuf1", namedKey(Right)},
      {"kpp", namedKey(PgUp)},   {"knp", namedKey(PgDn)},   {"kich1", namedKey(Ins)},
      {"kdch1", namedKey(Del)},  {"kcbt", characterKey('\t', Shift)}, {"kbs", characterKey(8)},
      {"kent", characterKey(13)},
      // vt220-style names for the keys above Home and End, and the keypad corners.
      {"kfnd", namedKey(Home)},  {"kslt", namedKey(End)},   {"ka1", namedKey(Home)},
      {"ka3", namedKey(PgUp)},   {"kb2", namedKey(KeypadMiddle)}, {"kc1", namedKey(End)},
      {"kc3", namedKey(PgDn)},   {"kll", namedKey(End)},
      // Shifted cursor keys (scroll forward and reverse are Shift-Down and Shift-Up).
      {"kri", namedKey(Up, Shift)},   {"kind", namedKey(Down, Shift)}, {"kLFT", namedKey(Left, Shift)},
      {"kRIT", namedKey(Right, Shift)}, {"kHOM", namedKey(Home, Shift)}, {"kEND", namedKey(End, Shift)},
      {"kPRV", namedKey(PgUp, Shift)}, {"kNXT", namedKey(PgDn, Shift)}, {"kIC", namedKey(Ins, Shift)},
      {"kDC", namedKey(Del, Shift)},
  };
  // The cursor and editing keys with Alt (xterm's modifier 3) and Ctrl (5).
  struct Named {
    std::string_view name;  // the capability's stem: kLFT3, kLFT5, ...
    NamedKey key;
  };
  static constexpr Named kModified[] = {{"kHOM", Home}, {"kEND", End}, {"kUP", Up},   {"kDN", Down},
                                        {"kLFT", Left}, {"kRIT", Right}, {"kPRV", PgUp}, {"kNXT", PgDn},
                                        {"kIC", Ins},   {"kDC", Del}};
  static const std::vector<std::string> modifiedNames = [] {
    std::vector<std::string> n;
    for (const Named& k : kModified)
      for (char digit : {'3', '5'}) n.push_back(std::string(k.name) + digit);
    return n;
  }();
  for (size_t i = 0; i < modifiedNames.size(); ++i)
    keys.push_back({modifiedNames[i], namedKey(kModified[i / 2].key, i % 2 == 0 ? Alt : Ctrl)});
  // Function keys in xterm's numbering: kf1-kf12 plain, kf13-kf24 with Shift,
  // kf25-kf36 with Ctrl, kf49-kf60 with Alt.
  static const std::array<std::string, 60> names = [] {
    std::array<std::string, 60> n;
    for (int i = 0; i < 60; ++i) n[i] = "kf" + std::to_string(i + 1);
    return n;
  }();
  struct Group {
    int firstName;  // index of the group's F1 in names
    int modifiers;
  };
  constexpr Group groups[] = {{0, 0}, {12, Shift}, {24, Ctrl}, {48, Alt}};
  for (const Group& g : groups)
    for (int f = 1; f <= 12; ++f) keys.push_back({names[g.firstName + f - 1], fkey(f, g.modifiers)});
  return keys;
}

constexpr SequenceKey kSequenceKeys[] = {
    // The Linux console's F1-F5.
    {"\033[[A", fkey(1)}, {"\033[[B", fkey(2)}, {"\033[[C", fkey(3)}, {"\033[[D", fkey(4)}, {"\033[[E", fkey(5)},
    // The numeric keypad in application mode: the grey keys are their
    // characters, the digits digits, the middle key the PC's keypad 5.
    {"\033Ok", characterKey('+')}, {"\033Om", characterKey('-')}, {"\033Oo", characterKey('/')},
    {"\033Oj", characterKey('*')}, {"\033On", characterKey('.')}, {"\033Ol", characterKey(',')},
    {"\033OX", characterKey('=')}, {"\033OM", characterKey(13)},  {"\033Op", characterKey('0')},
    {"\033Oq", characterKey('1')}, {"\033Or", characterKey('2')}, {"\033Os", characterKey('3')},
    {"\033Ot", characterKey('4')}, {"\033Ou", characterKey('5')}, {"\033Ov", characterKey('6')},
    {"\033Ow", characterKey('7')}, {"\033Ox", characterKey('8')}, {"\033Oy", characterKey('9')},
};

// The named key of xterm's "CSI n ~" and rxvt's "CSI n ^ / $ / @".
NamedKey numberedKey(int n) {
  using enum NamedKey;
  switch (n) {
    case 1: case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4: case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<NamedKey>(static_cast<int>(F1) + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<NamedKey>(static_cast<int>(F6) + n - 17);
    case 23: return F11;
    case 24: return F12;
    default: return None;
  }
}

// The named key of a final letter: CSI A-D, H, F, E and SS3 P-S as well.
NamedKey letterKey(char final) {
  using enum NamedKey;
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    case 'E': return KeypadMiddle;
    case 'P': return F1;
    case 'Q': return F2;
    case 'R': return F3;
    case 'S': return F4;
    default: return None;
  }
}

// Up to two decimal numbers separated by ";", none empty; false for anything else.
bool readParameters(std::string_view text, std::vector<int>& numbers) {
  numbers.clear();
  if (text.empty()) return true;
  int value = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value > 1000) return false;
      value = value * 10 + (c - '0');
      digits = true;
    } else if (c == ';' && digits) {
      numbers.push_back(value);
      value = 0;
      digits = false;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  numbers.push_back(value);
  return numbers.size() <= 2;
}

// xterm's modifier parameter (1 = none) as modifier bits.
std::optional<int> modifierBits(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  return parameter - 1;
}

}  // namespace

std::span<const CapabilityKey> capabilityKeys() {
  static const std::vector<CapabilityKey> keys = buildCapabilityKeys();
  return keys;
}

std::optional<int> keyForCapability(std::string_view capability) {
  for (const CapabilityKey& key : capabilityKeys())
    if (key.capability == capability) return pcCommand(key.key);
  return std::nullopt;
}

std::span<const SequenceKey> sequenceKeys() { return kSequenceKeys; }

std::optional<KeyValue> keyValueForSequence(std::string_view sequence) {
  for (const SequenceKey& key : kSequenceKeys)
    if (key.sequence == sequence) return key.key;
  if (sequence.size() < 3 || sequence[0] != '\033' || (sequence[1] != '[' && sequence[1] != 'O'))
    return std::nullopt;
  bool csi = sequence[1] == '[';
  char final = sequence.back();
  std::vector<int> numbers;
  if (!readParameters(sequence.substr(2, sequence.size() - 3), numbers)) return std::nullopt;
  if (!csi && !numbers.empty()) return std::nullopt;  // SS3 keys take no parameters
  // rxvt: Shift with the arrows as CSI a-d, Ctrl as SS3 a-d.
  if (final >= 'a' && final <= 'd' && numbers.empty())
    return namedKey(letterKey(static_cast<char>(final - 'a' + 'A')), csi ? Shift : Ctrl);
  if (csi && final == 'Z' && numbers.empty()) return characterKey('\t', Shift);
  if (NamedKey key = letterKey(final); key != NamedKey::None) {
    // CSI 1 ; m A, or the older CSI m A.
    if (numbers.size() == 2 && numbers[0] != 1) return std::nullopt;
    std::optional<int> bits = numbers.empty() ? 0 : modifierBits(numbers.back());
    if (!bits) return std::nullopt;
    return namedKey(key, *bits);
  }
  if (!csi || numbers.empty()) return std::nullopt;
  NamedKey key = numberedKey(numbers[0]);
  if (key == NamedKey::None) return std::nullopt;
  if (final == '~') {
    std::optional<int> bits = numbers.size() == 2 ? modifierBits(numbers[1]) : 0;
    if (!bits) return std::nullopt;
    return namedKey(key, *bits);
  }
  // rxvt marks the modifiers by the final byte.
  if (numbers.size() != 1) return std::nullopt;
  if (final == '^') return namedKey(key, Ctrl);
  if (final == '$') return namedKey(key, Shift);
  if (final == '@') return namedKey(key, Ctrl | Shift);
  return std::nullopt;
}

std::optional<int> keyForSequence(std::string_view sequence) {
  std::optional<KeyValue> key = keyValueForSequence(sequence);
  std::optional<int> command = key ? pcCommand(*key) : std::nullopt;
  if (!command || *command == 0) return std::nullopt;
  return command;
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
  auto keys = [&](int code) {
    for (int i = 0; i < kWheelLines; ++i) {
      InputEvent e;
      e.key = pcKeyText(code);
      e.sameNotch = i > 0;
      events.push_back(e);
    }
  };
  switch (action) {
    case MouseAction::LeftPress: press(1); break;
    case MouseAction::RightPress: press(2); break;
    case MouseAction::WheelUp: keys(key::Up); break;
    case MouseAction::WheelDown: keys(key::Down); break;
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
