// Tests of the transliteration table that the builder and the viewer share:
// the table's own rules, the forms the README promises, and host text on its
// way to the PC screen.
#include "document/transliteration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "viewer/cp437.h"

namespace vuex {
namespace {

std::string hex(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

// Sorted, so that the look-up finds every entry; nothing that code page 437
// holds; no form that would end a line or the text.
TEST(TransliterationTable, IsSortedAndHoldsOnlyWhatCodePage437Lacks) {
  auto table = transliterationTable();
  ASSERT_GT(table.size(), 1000u);
  for (size_t i = 0; i < table.size(); ++i) {
    const TransliterationEntry& entry = table[i];
    if (i > 0) {
      EXPECT_LT(table[i - 1].codePoint, entry.codePoint) << i;
    }
    EXPECT_FALSE(unicodeToCp437(entry.codePoint).has_value()) << hex(entry.codePoint);
    EXPECT_EQ(std::string(entry.form).find_first_of("\r\n\x1a"), std::string::npos) << hex(entry.codePoint);
    EXPECT_EQ(transliteration(entry.codePoint), std::string_view(entry.form)) << hex(entry.codePoint);
  }
  EXPECT_FALSE(transliterationUnicodeVersion().empty());
}

// The forms the README names, and one of each rule the table is made by.
TEST(TransliterationTable, GivesTheFormsOfEveryClass) {
  struct Case {
    char32_t codePoint;
    std::optional<std::string> form;
  } cases[] = {
      {U'\u2018', "'"},        {U'\u2019', "'"},     {U'\u201C', "\""},  {U'\u201D', "\""},   // curly quotes
      {U'\u201E', ",,"},       {U'\u2039', "<"},                                             // low and angle quotes
      {U'\u2014', "--"},       {U'\u2013', "-"},     {U'\u2010', "-"},   {U'\u2212', "-"},    // dashes, minus
      {U'\u2026', "..."},      {U'\u00A9', "(C)"},   {U'\u00AE', "(R)"}, {U'\u2122', "(TM)"},
      {U'\u20AC', "EUR"},      {U'\u2260', "!="},    {U'\u2262', "!\xF0"},                    // negated: "!" and the sign
      {U'\u0153', "oe"},       {U'\u0152', "OE"},    {U'\u0142', "l"},   {U'\u0161', "s"},    // accents dropped
      {U'\u01D8', "\x81"},     {U'\u212B', "\x8F"},  {U'\u03BC', "\xE6"},                     // the accent 437 holds kept
      {U'\uFB01', "fi"},       {U'\u2460', "(1)"},   {U'\uFF21', "A"},   {U'\U0001D400', "A"}, // compatibility forms
      {U'\u00BE', " 3/4 "},    {U'\u2002', " "},     {U'\u202F', "\xFF"},                     // fraction, spaces
      {U'\u0253', "b"},        {U'\u1D00', "A"},                                             // by the letter's name
      {U'\u0301', ""},         {U'\u200B', ""},      {U'\uFEFF', ""},                         // shown as nothing
      {U'\u6587', std::nullopt}, {U'\U0001F600', std::nullopt}, {U'\u00E9', std::nullopt},   // none; in 437 itself
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> form = transliteration(c.codePoint);
    if (!c.form) {
      EXPECT_FALSE(form.has_value()) << hex(c.codePoint);
      continue;
    }
    ASSERT_TRUE(form.has_value()) << hex(c.codePoint);
    EXPECT_EQ(*form, *c.form) << hex(c.codePoint);
  }
}

TEST(TransliterationTable, DecodesUtf8AsTheBuilderReadsIt) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> codePoint;
    size_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xC3", std::nullopt, 0},              // cut short
      {"\xE2\x82", std::nullopt, 0},
      {"\xC0\xAF", std::nullopt, 0},          // overlong
      {"\xED\xA0\x80", std::nullopt, 0},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, 0},  // above U+10FFFF
      {"\x82", std::nullopt, 0},              // a continuation byte alone
  };
  for (const Case& c : cases) {
    size_t at = 0;
    EXPECT_EQ(decodeUtf8(c.bytes, at), c.codePoint) << c.bytes;
    EXPECT_EQ(at, c.length) << c.bytes;
  }
}

// Host text on the PC screen: UTF-8 in code page 437, code page 437 bytes
// (a name typed on the viewer's keyboard) as they are; in a name the host's
// characters then upper-cased as MS-DOS does (the MS-DOS form upper-cased a
// to z already; what was given in lower case, such as a port, stays so).
TEST(HostTextOnScreen, IsCodePage437ThenUpperCased) {
  struct Case {
    std::string host, cp437, screenName;
  } cases[] = {
      {"C:\\HOME\\B\xC3\xBC" "CHER", "C:\\HOME\\B\x81" "CHER", "C:\\HOME\\B\x9A" "CHER"},
      {"C:\\B\xC3\xA4R \xC3\x85NGSTR\xC3\xB6M\\RO.TXT", "C:\\B\x84R \x8FNGSTR\x94M\\RO.TXT",
       "C:\\B\x8ER \x8FNGSTR\x99M\\RO.TXT"},
      {"CAF\xC3\xA9", "CAF\x82", "CAF\x90"},                                      // é to É, 0x90
      {"N\xC3\xB6tes \xE6\x96\x87.txt", "N\x94tes ?.txt", "N\x99tes ?.txt"},      // no form: "?"
      {"\xC5\x93uvre", "oeuvre", "OEuvre"},                                        // a form upper-cased whole
      {"\xE2\x82\xAC-\xE2\x80\x94", "EUR---", "EUR---"},
      {"lpt1:", "lpt1:", "lpt1:"},                                                 // as it was given
      {"TYPED\\\x82T\x90", "TYPED\\\x82T\x90", "TYPED\\\x82T\x90"},           // code page 437 already
      {"cut \xC3", "cut \xC3", "cut \xC3"},                                       // a character cut short
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostTextToCp437(c.host), c.cp437) << c.host;
    EXPECT_EQ(hostNameForScreen(c.host), c.screenName) << c.host;
  }
}

}  // namespace
}  // namespace vuex
