// Keys as PC command codes: the named keys' table with every modifier, Alt
// letters, characters on their own, and the key texts readKey gives.
#include "viewer/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/key_texts.h"

namespace vuex {
namespace {

using testing::extended;
using testing::textOf;

TEST(PcKeys, PcKeyTextOfCharactersAndExtendedKeys) {
  EXPECT_EQ(pcKeyText('x'), "x");
  EXPECT_EQ(pcKeyText(27), "\x1b");
  EXPECT_EQ(pcKeyText(-72), extended(72));
  EXPECT_EQ(pcKeyText(-134).size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(pcKeyText(-134)[1]), 134);
}

TEST(PcKeys, KeyTextsReadBackAsTheirCommandCodes) {
  for (int code : {1, int{'x'}, 27, 255, -3, -72, -134, -255}) EXPECT_EQ(commandCode(pcKeyText(code)), code) << code;
  EXPECT_EQ(commandCode(""), 0);
  EXPECT_EQ(commandCode(std::string(1, '\0')), 0);  // a zero byte alone is no extended key
}

// The codes the commands are written in are the PC's own.
TEST(PcKeys, CommandCodesAreThePcScanCodes) {
  struct Case {
    const char* name;
    int code, scanCode;
  } cases[] = {
      {"F1", key::F1, 59},       {"F3", key::F3, 61},         {"F9", key::F9, 67},          {"Home", key::Home, 71},
      {"Up", key::Up, 72},       {"PgUp", key::PgUp, 73},     {"Left", key::Left, 75},      {"Right", key::Right, 77},
      {"End", key::End, 79},     {"Down", key::Down, 80},     {"PgDn", key::PgDn, 81},      {"Ins", key::Ins, 82},
      {"Del", key::Del, 83},     {"Shift-Tab", key::ShiftTab, 15}, {"Ctrl-Left", key::CtrlLeft, 115},
      {"Ctrl-Right", key::CtrlRight, 116}, {"Ctrl-PgUp", key::CtrlPgUp, 132}, {"Ctrl-PgDn", key::CtrlPgDn, 118},
      {"Alt-M", key::AltM, 50},  {"Alt-B", key::AltB, 48},     {"Alt-U", key::AltU, 22},     {"Alt-C", key::AltC, 46},
      {"Alt-D", key::AltD, 32},  {"Alt-P", key::AltP, 25},     {"Alt-E", key::AltE, 18},     {"Alt-R", key::AltR, 19},
      {"Alt-J", key::AltJ, 36},  {"Alt-G", key::AltG, 34},
  };
  for (const Case& c : cases) EXPECT_EQ(pcKeyText(c.code), extended(c.scanCode)) << c.name;
}

// The scan codes of one named key: plain, with Shift, with Ctrl, with Alt.
struct Codes {
  NamedKey key;
  int plain, shift, ctrl, alt;
};

std::vector<Codes> namedKeyCodes() {
  using enum NamedKey;
  std::vector<Codes> codes = {
      {Home, 71, 71, 119, 151}, {Up, 72, 72, 141, 152},    {PgUp, 73, 73, 132, 153}, {Left, 75, 75, 115, 155},
      {KeypadMiddle, 76, 76, 143, 0}, {Right, 77, 77, 116, 157}, {End, 79, 79, 117, 159}, {Down, 80, 80, 145, 160},
      {PgDn, 81, 81, 118, 161}, {Ins, 82, 82, 146, 162},   {Del, 83, 83, 147, 163},
  };
  // The function keys by the PC's rule: F1-F10 in four blocks of ten from 59,
  // 84, 94 and 104; F11 and F12 side by side from 133 for each modifier.
  for (int n = 1; n <= 12; ++n) {
    auto key = static_cast<NamedKey>(static_cast<int>(F1) + n - 1);
    if (n <= 10)
      codes.push_back({key, 58 + n, 83 + n, 93 + n, 103 + n});
    else
      codes.push_back({key, 122 + n, 124 + n, 126 + n, 128 + n});
  }
  return codes;
}

// Every named key with each modifier: Shift leaves the cursor keys as they
// are, one modifier at most otherwise, Meta counts as Alt.
TEST(PcKeys, NamedKeysWithTheirModifiers) {
  using namespace modifier;
  auto text = [](int scanCode) { return scanCode == 0 ? pcKeyText(0) : extended(scanCode); };
  for (const Codes& c : namedKeyCodes()) {
    int n = static_cast<int>(c.key);
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key))), text(c.plain)) << n;
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key, Shift))), text(c.shift)) << "Shift " << n;
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key, Ctrl))), text(c.ctrl)) << "Ctrl " << n;
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key, Alt))), text(c.alt)) << "Alt " << n;
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key, Meta))), text(c.alt)) << "Meta " << n;
    bool cursorKey = c.shift == c.plain;
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key, Ctrl | Shift))), text(cursorKey ? c.ctrl : 0)) << "Ctrl-Shift " << n;
    EXPECT_EQ(textOf(pcCommand(namedKey(c.key, Ctrl | Alt))), text(0)) << "Ctrl-Alt " << n;
  }
  EXPECT_EQ(pcCommand(namedKey(NamedKey::Unknown)), 0);
}

TEST(PcKeys, TabWithItsModifiers) {
  using namespace modifier;
  EXPECT_EQ(textOf(pcCommand(characterKey('\t'))), "\t");
  EXPECT_EQ(textOf(pcCommand(characterKey('\t', Shift))), extended(15));
  EXPECT_EQ(textOf(pcCommand(characterKey('\t', Ctrl))), extended(148));
  EXPECT_EQ(textOf(pcCommand(characterKey('\t', Alt))), extended(165));
  EXPECT_EQ(pcCommand(characterKey('\t', Shift | Alt)), 0);
  // Other characters take Alt alone, and that only as letters and digits.
  EXPECT_EQ(textOf(pcCommand(characterKey('m', Alt))), extended(50));
  EXPECT_EQ(pcCommand(characterKey('m', Ctrl)), 0);
  EXPECT_EQ(pcCommand(characterKey('-', Alt)), 0);
  EXPECT_EQ(pcCommand(characterKey(U'\u20ac')), std::nullopt);
}

TEST(PcKeys, AltLettersGiveThePcAltScanCodes) {
  const std::string letters = "qwertyuiopasdfghjklzxcvbnm";
  const int scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (size_t i = 0; i < letters.size(); ++i) {
    EXPECT_EQ(textOf(altKeyFor(letters[i])), extended(scans[i])) << "Alt-" << letters[i];
    EXPECT_EQ(textOf(altKeyFor(letters[i] - 32)), extended(scans[i])) << "Alt-Shift-" << letters[i];
  }
  EXPECT_EQ(textOf(altKeyFor('1')), extended(120));
  EXPECT_EQ(textOf(altKeyFor('0')), extended(129));
  for (char32_t c : {U'[', U' ', U'\033', U'-', U'\u00e9'}) EXPECT_FALSE(altKeyFor(c)) << static_cast<int>(c);
}

TEST(PcKeys, CharactersTypedOnTheirOwn) {
  struct Case {
    char32_t character;
    bool meta;
    std::string expected;
  } cases[] = {
      {U'x', false, "x"},          {U'G', false, "G"},          {U'#', false, "#"},
      {13, false, "\r"},           {9, false, "\t"},            {27, false, "\x1b"},
      {6, false, "\x06"},          {16, false, "\x10"},         {3, false, "\x03"},
      {127, false, "\b"},          {8, false, "\b"},            {0, false, extended(3)},
      {U'\u00e9', false, "\x82"},  {U'\u00c7', false, "\x80"},  {U'\u263a', false, "\x01"},
      {U'\u2588', false, "\xdb"},  {U'\u20ac', false, "<none>"}, {U'\u4e00', false, "<none>"},
      // 8-bit meta, read only where the locale is not UTF-8: 0x80 + letter.
      {U'\u00ed', true, extended(50)}, {U'\u00e4', true, extended(32)}, {U'\u00ed', false, "\xa1"},
      {U'x', true, "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textOf(keyForCharacter(c.character, c.meta)), c.expected) << "U+" << std::hex << static_cast<int>(c.character);
}

}  // namespace
}  // namespace vuex
