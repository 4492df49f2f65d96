// The document builder as a library: reading a text into code page 437 lines,
// the document and logo blocks, the defaults fields of a program file, and the
// vuex-pack command itself (build, info, patch, emblem).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/fatal_error.h"
#include "document/program_file.h"

namespace vuex::pack {

// A failure the user is told about; the message names what is wrong. It is
// a FatalError, as the program file's readers throw, so one catch takes both.
struct PackError : FatalError {
  using FatalError::FatalError;
};
// Wrong usage of the command (exit status 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs a step whose errors, its own or the program file's, are named by the file.
template <typename Step>
auto aboutFile(const std::string& path, Step step) {
  try {
    return step();
  } catch (const FatalError& error) {
    throw PackError(path + ": " + error.what());
  }
}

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

// Logo blocks in the EMBLEM.ADD format: length, text length T, glyph count G,
// G records of a code byte and 16 bitmap bytes, then the T text bytes.
std::string defaultLogoBlock();
std::string defaultEmblemDrawing();
std::string logoBlockFromDrawing(std::string_view drawing);  // throws PackError
void checkLogoBlock(std::string_view block);                  // throws PackError

// Defaults field values to write; an empty slot keeps what the file stores.
// Values are given as typed (UTF-8 or code page 437 bytes).
using FieldValues = std::array<std::optional<std::string>, 4>;
// The stored form of a value: code page 437, padded with blanks to the
// field's width. Throws PackError when it does not fit or cannot be stored.
std::string storedFieldValue(int field, const std::string& value);

// The build name that a build takes without --name: the output file's name
// without its extension as a program name (letters A to Z without accents,
// digits, "-" and "_"; blanks and full stops dropped), cut to the field's 8
// characters. The viewer's default name (NEWSDOC1) stands instead of VUEX,
// which marks the plain viewer, and of a name without a letter or digit.
// warning is the line to give when the name is not the output's name as it
// stands, upper-cased; empty otherwise.
struct BuildName {
  std::string name;  // code page 437
  std::string warning;
};
BuildName defaultBuildName(const std::string& outputPath);

// A program file that carries the viewer: its bytes, where its image ends and
// where its defaults block stands. Throws PackError when it is not a viewer.
struct ViewerFile {
  std::string bytes;
  int64_t imageEnd = 0;
  size_t defaultsOffset = 0;
  size_t defaultsGap = kDefaultsFieldGap;  // 0 in files built before the fields stood apart
  unsigned mode = 0755;                    // permission bits
  std::optional<PeSignatureFields> pe;     // a PE file's checksum and signature entry
};
ViewerFile readViewer(const std::string& path);
// Writes the given values into the defaults block at defaultsOffset.
void writeFields(std::string& programBytes, size_t defaultsOffset, const FieldValues& values,
                 size_t gap = kDefaultsFieldGap);

// The bound program: the viewer's image with the fields written, the logo
// block and the document block. A PE viewer's signature entry is cleared (a
// signature does not survive binding; sign the bound program) and the
// checksum is made anew.
std::string buildProgram(const ViewerFile& viewer, std::string_view logoBlock,
                         const std::vector<std::string>& lines, const FieldValues& values);
// The same program written straight to path (atomically), the lines taken
// from the prepared text without another copy.
void writeProgram(const std::string& path, const ViewerFile& viewer, std::string_view logoBlock,
                  const PreparedText& text, const FieldValues& values, unsigned mode,
                  const Progress& progress = {});

// The `key: value` lines that `vuex-pack info` prints. Throws PackError.
std::string describeProgram(const std::string& path);

// Whole-file I/O. writeFileAtomically writes a temporary file beside path,
// syncs it and renames it over path, so path is never left half-written; on
// POSIX a FIFO or a character device at path is written into instead, and a
// directory, a block device or a socket is refused (tools/pack_files.h).
// A path of "-" reads standard input.
std::string readFile(const std::string& path);
// The permission bits mode less the umask: what a new file is given.
unsigned lessUmask(unsigned mode);
void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode);

// The command (tools/pack_command_line.cpp): args are the arguments after the
// program name; programName is argv[0] (a base name of "patchkit" runs
// patch); errIsTerminal lets long builds show a progress line on err. Returns
// the exit status: 0 done, 1 bad input or a failed read or write (nothing
// written), 2 wrong usage.
int runPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& programName = "vuex-pack", bool errIsTerminal = false);
// The name the command's messages begin with: "patchkit" when it runs under
// that name, else "vuex-pack".
std::string commandName(const std::string& programName);

}  // namespace vuex::pack
