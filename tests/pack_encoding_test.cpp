// The character sets that --encoding names, read into code page 437 through
// UTF-8, and the rule that tells a Windows-1252 text that auto took for code
// page 437.
#include <gtest/gtest.h>

#include "tools/encoding_hint.h"
#include "tools/pack.h"
#include "tools/character_sets.h"

namespace vuex::pack {
namespace {

TEST(PackEncoding, CharacterSetsTheSystemConverts) {
  for (const char* known : {"cp1252", "CP1252", "latin1", "iso-8859-15", "cp850", "koi8-r", "windows-1252"})
    EXPECT_TRUE(knowsCharacterSet(known)) << known;
  for (const char* unknown : {"", "klingon", "cp1252//IGNORE", "cp1252//TRANSLIT", "iso-8859-99"})
    EXPECT_FALSE(knowsCharacterSet(unknown)) << unknown;
}

// Characters that code page 437 holds, so that what they become does not
// depend on the transliteration.
TEST(PackEncoding, TextsInOtherSetsBecomeCodePage437) {
  struct Case {
    const char* set;
    std::string text;
    std::string line;  // as stored
  } cases[] = {
      {"latin1", "caf\xE9 \xE0 \xA7", "caf\x82 \x85 \x15"},
      {"cp1252", "\xC9t\xE9 \xFC", "\x90t\x82 \x81"},
      {"iso-8859-15", "\xE9\xE8", "\x82\x8A"},
      {"koi8-r", "\x82\x80\x83", "\xDA\xC4\xBF"},   // box drawing, not the accented letters of code page 437
      {"cp850", "\xC9\xCD\xBB \x82", "\xC9\xCD\xBB \x82"},  // the box drawing that it shares with code page 437
      {"CP1252", "\xE4", "\x84"},
  };
  for (const Case& c : cases) {
    PreparedText text = prepareText(c.text, {.encoding = Encoding::characterSet, .characterSet = c.set});
    ASSERT_EQ(text.lines.size(), 1u) << c.set;
    EXPECT_EQ(text.lines[0], c.line) << c.set;
    EXPECT_EQ(text.changedCharacters, 0u) << c.set;
    EXPECT_FALSE(text.hint) << c.set;
  }
}

// Each clause of the rule, on the smallest text that shows it. Bytes are
// code page 437 or Windows-1252 as the case says.
TEST(PackEncoding, WhenATextReadsAsWindows1252) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<size_t> telltale;
  } cases[] = {
      {"curly quotes around a word", "say \x93hi\x94 now", 4},
      {"an apostrophe and a closing quote", "it\x92s \x93so\x94", 2},
      {"dashes between blanks and digits", "a \x96 b, 1990\x96" "2000", 2},
      {"an em dash joining words", "this\x97that\x97then", 4},
      {"a bullet after blanks", "  \x95 one\n  \x95 two", 2},
      {"a line's edges count as blanks", "\x93quoted\x94\n\x96 item", 0},
      {"a single telltale is not enough", "only \x93one", std::nullopt},
      {"umlauts inside words", "sch\x94n, gr\x94\xE1" "er \x84rger, K\x94" "ln", std::nullopt},
      {"four votes for one against", "\x93" "a\x94 \x93" "b\x94 caf\x82", 0},
      {"two votes for one against", "\x93" "a\x94 caf\x82", std::nullopt},
      {"French: a-grave alone, a final u-grave", "\x85 la caf\x82 o\x97 il \x85 \x93t\x82", std::nullopt},
      {"a run of three box bytes", "\xDA\xC4\xBF\n\x93quoted\x94", std::nullopt},
      {"two box bytes are no box", "\xDA\xC4\n\x93quoted\x94", 3},
      {"a vertical line between blanks", "\xB3 \x93quoted\x94 \xB3", std::nullopt},
      {"a byte that Windows-1252 leaves undefined", "\x93quoted\x94 \x81", std::nullopt},
      {"ASCII", "plain \"text\" - nothing else", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(windows1252Telltale(c.text), c.telltale) << c.what;
}

}  // namespace
}  // namespace vuex::pack
