// The command line of vuex-pack: the table of commands with their options and
// help, the reading of the words (getopt_long, see tools/pack_options.h), and
// how wrong usage and failures are told: one line on standard error, then
// "Try 'vuex-pack COMMAND --help'." for wrong usage.
#include "tools/pack_command_line.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include "tools/pack_commands.h"
#include "tools/pack_error.h"
#include "tools/pack_extract.h"
#include "tools/pack_import.h"
#include "tools/pack_options.h"

#ifndef VUEX_VERSION
#define VUEX_VERSION "unknown"
#endif

// Where the whole story is told, and the line ends an extract has by default.
#ifdef _WIN32
#define VUEX_MANUAL "VUEX's README.md"
#define VUEX_HOST_LINE_ENDS "crlf"
#else
#define VUEX_MANUAL "\"man vuex-pack\""
#define VUEX_HOST_LINE_ENDS "lf"
#endif

namespace vuex::pack {
namespace {

struct Command {
  const char* name;
  const char* fileArgument;  // the one file it takes, as the usage error names it
  std::vector<OptionSpec> options;
  const char* help;
  int (*run)(const ParsedOptions&, CommandStreams&);
};

const std::vector<OptionSpec> kFieldOptionSpecs = {
    {"name", 0, true}, {"title", 0, true}, {"date", 0, true}, {"options", 0, true}};

std::vector<OptionSpec> withFields(std::vector<OptionSpec> options) {
  options.insert(options.end(), kFieldOptionSpecs.begin(), kFieldOptionSpecs.end());
  return options;
}

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"build", "TEXTFILE (- for standard input)",
       withFields({{"output", 'o', true}, {"viewer", 0, true}, {"target", 0, true}, {"logo", 0, true}, {"encoding", 0, true},
                   {"tabs", 0, true}, {"unmappable", 0, true}, {"binary", 0, false}}),
       R"(Usage: vuex-pack build TEXTFILE -o OUTPUT [OPTION]...
Binds TEXTFILE (- for standard input) into a copy of the viewer and writes
the program OUTPUT.

  -o, --output FILE   the program to write
      --viewer FILE   the viewer to copy (default: the installed viewer, else
                      vuex beside vuex-pack)
      --target T      linux, windows or web: that platform's viewer (vuex,
                      vuex.exe, the page vuex.html); this platform's is the
                      default viewer, another's is looked for beside
                      vuex-pack, beside the installed viewer (the page: in
                      share/vuex) and in the build tree (build/bin,
                      build-win/bin, build-web/bin)
      --name TEXT     build name, at most 8 characters (default: the
                      output's name without its extension, in capitals and
                      cut to 8, never VUEX; VUEX: the plain viewer; "" keeps
                      the viewer's)
      --title TEXT    document title, at most 30 characters (default: the
                      text's file name, for standard input the output's; ""
                      keeps the viewer's)
      --date TEXT     date text, at most 14 characters (default: the text's
                      date as MM/DD/YY; "" keeps the viewer's)
      --options TEXT  default options, at most 23 characters, e.g.
                      "/MONO /PLPT2:", stored in capitals after the "." that
                      marks a document build (default: the viewer's)
      --logo FILE     logo block in the EMBLEM.ADD format (default: the VUEX
                      emblem)
      --encoding E    auto: UTF-8 when the text is valid UTF-8, else code
                      page 437, with a warning when it looks Windows-1252;
                      utf-8: UTF-8 only; cp437: the bytes as they are; or
                      any character set iconv knows (cp1252, latin1,
                      iso-8859-15, cp850, koi8-r, ...), read into UTF-8
      --tabs N        expand tabs to stops of N columns (default 8; 0 keeps
                      them)
      --unmappable M  a character that code page 437 lacks: translit (default)
                      stores a near form ("--" for a dash, "?" when none),
                      question stores "?", error refuses the text
      --binary        bind a file that looks binary (NUL bytes, ELF, gzip, zip,
                      MZ) instead of refusing it
  -h, --help          show this help

A line ends at CR LF, LF or CR; a trailing byte 26 and a UTF-8 byte order
mark are dropped. At most 16000 lines. What was changed is reported on
standard error; a long build shows its progress there when it is a terminal.
A web viewer (a page) makes a page: one HTML file that opens in a browser;
name it NAME.html.
)",
       runBuild},
      {"info", "FILE", {},
       R"(Usage: vuex-pack info FILE
Prints what the program file FILE (- for standard input) carries, one
"key: value" a line. For a web page, what the program file in its payload
carries, and its sizes.

  -h, --help  show this help
)",
       runInfo},
      {"patch", "FILE", kFieldOptionSpecs,
       R"(Usage: vuex-pack patch FILE [--name TEXT] [--title TEXT] [--date TEXT]
                       [--options TEXT]
Rewrites the given defaults fields of the program file FILE in place; every
other byte and the file's mode are kept (a web page: its payload is written
anew, the rest of the page kept). Run as patchkit, the command is patch.

      --name TEXT     build name, at most 8 characters
      --title TEXT    document title, at most 30 characters
      --date TEXT     date text, at most 14 characters
      --options TEXT  default options, at most 23 characters, stored in
                      capitals after the "." that marks a document build
  -h, --help          show this help
)",
       runPatch},
      {"emblem", "DRAWING", {{"output", 'o', true}},
       R"(Usage: vuex-pack emblem DRAWING -o OUTPUT
Makes a logo block (EMBLEM.ADD) from a text drawing (- for standard input;
-o - writes the block to standard output):
  code N        starts the glyph for character code N (0 to 255);
                at most 5 glyphs, each code once
  then 16 rows of exactly 8 characters, top row first:
                "#" a set pixel, "." or a blank an unset one
  text N N ...  the character codes that show the logo (1 to 255 codes)
Empty lines and lines that start with ";" are skipped.

  -o, --output FILE  the block to write
  -h, --help         show this help
)",
       runEmblem},
      {"extract",
       "FILE",
       {{"output", 'o', true}, {"encoding", 0, true}, {"line-ends", 0, true}, {"crlf", 0, false}},
       R"(Usage: vuex-pack extract FILE [-o TEXT] [--encoding utf-8|cp437]
                         [--line-ends lf|crlf]
Writes the document bound into the program file FILE (or a web page) back
out as a text.

  -o, --output FILE  the text to write (default and -: standard output)
      --encoding E   utf-8 (default): each character as its Unicode form;
                     cp437: the stored bytes exactly
      --line-ends L  lf or crlf (default: )" VUEX_HOST_LINE_ENDS R"( for utf-8, crlf as stored for
                     cp437)
      --crlf         the same as --line-ends crlf
  -h, --help         show this help
)",
       runExtract},
      {"import",
       "OLD.EXE",
       {{"output", 'o', true}, {"viewer", 0, true}},
       R"(Usage: vuex-pack import OLD.EXE -o NEW [--viewer FILE]
Binds the document, the logo and the defaults fields of an MS-DOS document
program into the viewer, so that it can be read here.

  -o, --output FILE  the program to write
      --viewer FILE  the viewer to copy (default: the installed viewer, else
                     vuex beside vuex-pack); a web viewer makes a page
  -h, --help         show this help
)",
       runImport},
  };
  return table;
}

constexpr const char* kGeneralHelp = R"(Usage: vuex-pack COMMAND [OPTION]... FILE
Binds a text document into the VUEX viewer, and looks after document programs.

  build TEXTFILE -o OUTPUT  bind a text into a copy of the viewer
  info FILE                 show what a program file carries
  patch FILE --title TEXT   rewrite the defaults fields of a program file
  emblem DRAWING -o OUTPUT  make a logo block from a text drawing
  extract FILE [-o TEXT]    write the bound document back out as a text
  import OLD.EXE -o NEW     bind an MS-DOS document program into the viewer

  -h, --help     show this help
      --version  show the version

'vuex-pack COMMAND --help' shows a command's options; )" VUEX_MANUAL R"( tells
everything. Options may stand before or after the file; -- ends them.
Exit status: 0 done, 1 bad input or a failed read or write (nothing is
written), 2 wrong usage.
)";

// Wrong usage, and the help that the user should read about it.
struct UsageFault {
  std::string message;
  std::string helpCommand;  // "vuex-pack build --help" without the quotes
};

bool invokedAsPatchkit(const std::string& programName) {
  std::string base = std::filesystem::path(programName).filename().string();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  return base == "patchkit" || base == "patchkit.exe";
}

const Command* findCommand(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

int runCommand(const Command& command, const std::vector<std::string>& words, CommandStreams& streams,
               const std::string& helpCommand) {
  ParsedOptions parsed;
  try {
    parsed = parseOptions(words, command.options);
    if (!parsed.help && parsed.files.size() != 1)
      throw UsageError(std::string(command.name) + " takes one " + command.fileArgument);
  } catch (const UsageError& error) {
    throw UsageFault{error.what(), helpCommand};
  }
  if (parsed.help) {
    streams.out << command.help;
    return 0;
  }
  try {
    return command.run(parsed, streams);
  } catch (const UsageError& error) {
    throw UsageFault{error.what(), helpCommand};
  }
}

int dispatch(const std::vector<std::string>& args, CommandStreams& streams, const std::string& programName) {
  if (invokedAsPatchkit(programName)) return runCommand(*findCommand("patch"), args, streams, "patchkit --help");
  if (args.empty()) throw UsageFault{"no command given", "vuex-pack --help"};
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    const Command* about = args.size() == 2 ? findCommand(args[1]) : nullptr;
    if (first == "help" && args.size() == 2 && !about)
      throw UsageFault{"unknown command \"" + args[1] + "\"", "vuex-pack --help"};
    streams.out << (about ? about->help : kGeneralHelp);
    return 0;
  }
  if (first == "--version") {
    streams.out << "vuex-pack (VUEX) " << VUEX_VERSION << "\n";
    return 0;
  }
  if (first.starts_with("-")) throw UsageFault{"unknown option '" + first + "'", "vuex-pack --help"};
  const Command* command = findCommand(first);
  if (!command) throw UsageFault{"unknown command \"" + first + "\"", "vuex-pack --help"};
  std::vector<std::string> words(args.begin() + 1, args.end());
  return runCommand(*command, words, streams, "vuex-pack " + first + " --help");
}

}  // namespace

std::string commandName(const std::string& programName) {
  return invokedAsPatchkit(programName) ? "patchkit" : "vuex-pack";
}

int runPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& programName, bool errIsTerminal) {
  std::string name = commandName(programName);
  CommandStreams streams{out, err, errIsTerminal};
  try {
    return dispatch(args, streams, programName);
  } catch (const UsageFault& fault) {
    err << name << ": " << fault.message << "\nTry '" << fault.helpCommand << "'.\n";
    return 2;
  } catch (const std::exception& error) {
    err << name << ": " << error.what() << "\n";
    return 1;
  }
}

}  // namespace vuex::pack
