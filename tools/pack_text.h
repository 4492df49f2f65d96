// Reading a text into code page 437 lines (tools/pack_text.cpp): UTF-8 is
// transcoded, another character set read into UTF-8 first, and what code page
// 437 lacks transliterated or refused; and the document block of the lines.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuex::pack {

// automatic: UTF-8 when the text is valid UTF-8, else code page 437;
// characterSet: the set TextOptions names, read into UTF-8 first.
enum class Encoding { automatic, utf8, cp437, characterSet };
// What becomes of a character that code page 437 lacks: transliterated ("?"
// when it has no form at all), refused, or "?" at once.
enum class Unmappable { transliterate, error, question };

// Told how far long work has come: done of total lines, every kProgressStep lines.
using Progress = std::function<void(size_t done, size_t total)>;
inline constexpr size_t kProgressStep = 256;

struct TextOptions {
  Encoding encoding = Encoding::automatic;
  int tabs = 8;  // tab stops every N columns; 0 keeps tabs
  Unmappable unmappable = Unmappable::transliterate;
  std::string characterSet;  // under Encoding::characterSet, as iconv names it ("cp1252")
};

// One character that was stored in another form; column counts the stored line.
struct CharacterChange {
  size_t line = 0;
  size_t column = 0;
  char32_t codePoint = 0;
  std::string became;
};

// A text that was read as code page 437 and reads far better in another set.
struct EncodingHint {
  std::string encoding;  // what --encoding to give: "cp1252"
  size_t line = 0;       // where the first byte that tells so stands
  unsigned char byte = 0;
};

// A text ready to be bound: its lines in code page 437, each either a part of
// the bytes read or a line of changedLines (for lines that were transcoded).
struct PreparedText {
  std::string bytes;
  std::deque<std::string> changedLines;
  std::vector<std::string_view> lines;
  size_t changedCharacters = 0;
  std::vector<CharacterChange> changes;  // the first few
  bool keptTabs = false;                  // a line holds a tab that --tabs 0 kept
  std::optional<EncodingHint> hint;       // under Encoding::automatic only
};

// Reads a text. A line ends at CR LF, LF or a lone CR; a trailing byte 26 and a
// UTF-8 byte order mark are dropped. Throws PackError for invalid UTF-8 under
// Encoding::utf8, a byte that the character set lacks under
// Encoding::characterSet, a character that would be stored as a line end, characters
// without a code page 437 form under Unmappable::error (up to 10 positions
// listed), an empty text, or more lines than a document holds.
// progress, when given, is told as the lines are prepared.
PreparedText prepareText(std::string bytes, const TextOptions& options, const Progress& progress = {});
// The same lines as strings.
std::vector<std::string> readTextLines(std::string_view bytes, const TextOptions& options);
// A name in code page 437, transliterated where it has to be.
std::string transliteratedName(std::string_view text);
// A text in the named character set as UTF-8; throws PackError naming the line
// and column of the first byte that the set lacks.
std::string textFromCharacterSet(std::string_view bytes, const std::string& characterSet);
// "U+XXXX" for a code point.
std::string hexCodePoint(char32_t cp);

// A text as code page 437 bytes: transcoded when it is valid UTF-8, taken as
// it is otherwise. Throws PackError for a character with no code page 437 form.
std::string textToCp437(std::string_view text);

// The document block: headerLength, lineCount, longestLine, lineEnds[0..N],
// then every line followed by CR LF, then one byte 26.
std::string documentBlock(const std::vector<std::string>& lines);
// The block's header and line table alone.
std::string documentHead(const std::vector<std::string_view>& lines);

}  // namespace vuex::pack
