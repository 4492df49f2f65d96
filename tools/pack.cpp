// The vuex-pack command: binding a text into a copy of the viewer, showing
// what a program file carries, patching its defaults fields, making emblems.
#include "tools/pack.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <ctime>

#include "app/defaults_block.h"
#include "app/program.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "document/program_file.h"
#include "tools/pack_files.h"
#include "viewer/cp437.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFieldOptions[4] = {"--name", "--title", "--date", "--options"};
constexpr unsigned kProgramMode = 0777;  // less the umask
constexpr unsigned kDataMode = 0666;     // less the umask
constexpr size_t kScreenWidth = 80;
// The viewer reads a page through a window of about 25000 bytes that starts
// 1000 bytes before the top line: a longer line is cut.
constexpr size_t kViewerWindowColumns = 24000;
constexpr size_t kWideLinesListed = 5;

// Wrong usage: the message, then the usage text, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string systemError() { return std::strerror(errno); }

// The arguments of one command: options with a value, and the rest in order.
struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  std::vector<std::string> flags;
  bool help = false;
  bool flag(const std::string& name) const { return std::find(flags.begin(), flags.end(), name) != flags.end(); }
};

Arguments parseArguments(const std::vector<std::string>& args, size_t from,
                         const std::vector<std::string>& valueOptions,
                         const std::vector<std::string>& flagOptions = {}) {
  Arguments parsed;
  for (size_t i = from; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (std::find(flagOptions.begin(), flagOptions.end(), arg) != flagOptions.end()) {
      if (parsed.flag(arg)) throw UsageError(arg + " is given twice");
      parsed.flags.push_back(arg);
      continue;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    std::optional<std::string> value;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    if (std::find(valueOptions.begin(), valueOptions.end(), arg) == valueOptions.end())
      throw UsageError("unknown option " + arg);
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      value = args[++i];
    }
    if (parsed.options.count(arg)) throw UsageError(arg + " is given twice");
    parsed.options[arg] = *value;
  }
  return parsed;
}

std::optional<std::string> option(const Arguments& parsed, const std::string& name) {
  auto found = parsed.options.find(name);
  if (found == parsed.options.end()) return std::nullopt;
  return found->second;
}

FieldValues fieldValues(const Arguments& parsed) {
  FieldValues values;
  for (int f = 0; f < 4; ++f) values[f] = option(parsed, kFieldOptions[f]);
  return values;
}

// Checks every given value before anything is read or written.
void checkFieldValues(const FieldValues& values) {
  for (int f = 0; f < 4; ++f)
    if (values[f]) storedFieldValue(f, *values[f]);
}

std::string outputOption(const Arguments& parsed) {
  std::optional<std::string> output = option(parsed, "-o");
  if (!output) output = option(parsed, "--output");
  if (!output || output->empty()) throw UsageError("-o OUTPUT is missing");
  return *output;
}

TextOptions textOptions(const Arguments& parsed) {
  TextOptions text;
  std::string encoding = option(parsed, "--encoding").value_or("auto");
  if (encoding == "auto") text.encoding = Encoding::automatic;
  else if (encoding == "utf-8" || encoding == "utf8") text.encoding = Encoding::utf8;
  else if (encoding == "cp437") text.encoding = Encoding::cp437;
  else throw UsageError("--encoding takes auto, utf-8 or cp437, not \"" + encoding + "\"");
  std::string unmappable = option(parsed, "--unmappable").value_or("translit");
  if (unmappable == "translit") text.unmappable = Unmappable::transliterate;
  else if (unmappable == "error") text.unmappable = Unmappable::error;
  else if (unmappable == "question") text.unmappable = Unmappable::question;
  else throw UsageError("--unmappable takes translit, error or question, not \"" + unmappable + "\"");
  if (std::optional<std::string> tabs = option(parsed, "--tabs")) {
    auto [end, error] = std::from_chars(tabs->data(), tabs->data() + tabs->size(), text.tabs);
    if (tabs->empty() || error != std::errc() || end != tabs->data() + tabs->size() || text.tabs < 0 ||
        text.tabs > 255)
      throw UsageError("--tabs takes a number of columns from 0 to 255, not \"" + *tabs + "\"");
  }
  return text;
}

// The viewer for a target: by default the one beside the running vuex-pack
// (vuex.exe beside vuex-pack.exe). "linux" is vuex, "windows" is vuex.exe,
// beside vuex-pack or, in a build tree, in the Windows build beside it
// (build/bin/vuex-pack finds build-win/bin/vuex.exe).
std::string defaultViewerPath(const std::string& target) {
  fs::path self = runningProgramPath();
  if (self.empty()) throw PackError("cannot find the viewer beside vuex-pack; name it with --viewer FILE");
  fs::path directory = self.parent_path();
  if (target.empty()) return (directory / ("vuex" + self.extension().string())).string();
  if (target == "linux") return (directory / "vuex").string();
  if (target != "windows") throw UsageError("--target takes linux or windows, not \"" + target + "\"");
  std::vector<fs::path> places = {directory / "vuex.exe",
                                  directory.parent_path().parent_path() / "build-win" / "bin" / "vuex.exe"};
  for (const fs::path& place : places) {
    std::error_code error;
    if (fs::is_regular_file(place, error)) return place.string();
  }
  throw PackError("no Windows viewer vuex.exe beside vuex-pack or in " + places.back().parent_path().string() +
                  " (make windows builds it); name it with --viewer FILE");
}

// Runs a step whose errors name a file.
template <typename Step>
auto aboutFile(const std::string& path, Step step) {
  try {
    return step();
  } catch (const PackError& error) {
    throw PackError(path + ": " + error.what());
  } catch (const FatalError& error) {
    throw PackError(path + ": " + error.what());
  }
}

// Refuses an output that is the text or the viewer itself (links included).
void checkOutputIsNew(const std::string& output, const std::string& textPath, const std::string& viewerPath) {
  std::optional<FileIdentity> target = fileIdentity(output);
  if (!target) return;
  if (target == fileIdentity(textPath))
    throw PackError("the output " + output + " is the input text itself; name another output file");
  if (target == fileIdentity(viewerPath))
    throw PackError("the output " + output + " is the viewer itself; name another output file");
}

// What kind of binary file the bytes look like, or nothing for a text.
std::optional<std::string> binaryKind(std::string_view bytes) {
  static constexpr std::pair<std::string_view, std::string_view> kSignatures[] = {
      {"\x7f" "ELF", "an ELF program"},     {"\x1f\x8b", "gzip data"},        {"PK\x03\x04", "a zip archive"},
      {"PK\x05\x06", "a zip archive"},      {"MZ", "an MZ or PE program"},
  };
  for (const auto& [signature, kind] : kSignatures)
    if (bytes.starts_with(signature)) return std::string(kind);
  if (bytes.find('\0') != std::string_view::npos) return std::string("binary data (it holds NUL bytes)");
  return std::nullopt;
}

std::string dateText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m/%d/%y", &local);
  return text;
}

// The title and date a build takes when none is given: the text's file name
// (cut to the field) and its modification date; for standard input the
// viewer's title and today's date. An empty value keeps the viewer's.
void fillDefaultFields(FieldValues& values, const std::string& textPath) {
  bool keep[4] = {};
  for (int f : {1, 2}) {
    keep[f] = values[f] && values[f]->empty();
    if (keep[f]) values[f] = std::nullopt;
  }
  bool fromStdin = textPath == "-";
  if (!values[1] && !keep[1] && !fromStdin) {
    std::string name = transliteratedName(fs::path(textPath).filename().string());
    name.resize(std::min(name.size(), kDefaultsFields[1].width));
    values[1] = cp437ToUtf8(name);
  }
  if (!values[2] && !keep[2]) {
    std::optional<std::time_t> modified = fromStdin ? std::nullopt : modificationTime(textPath);
    values[2] = dateText(modified.value_or(std::time(nullptr)));
  }
}

std::string plural(size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The warnings about what the build changed or the viewer cannot show well.
void warnAbout(const PreparedText& text, const std::string& textPath, std::ostream& err) {
  std::string name = textPath == "-" ? "standard input" : textPath;
  if (text.changedCharacters > 0) {
    std::string line = "vuex-pack: warning: " + name + ": " + plural(text.changedCharacters, "character") +
                       " that code page 437 lacks changed: ";
    for (size_t i = 0; i < text.changes.size(); ++i) {
      const CharacterChange& c = text.changes[i];
      line += (i > 0 ? "; " : "") + std::string("line ") + std::to_string(c.line) + ", column " +
              std::to_string(c.column) + ": " + hexCodePoint(c.codePoint) + " became \"" + cp437ToUtf8(c.became) +
              "\"";
    }
    if (text.changedCharacters > text.changes.size()) line += "; ...";
    err << line << "\n";
  }
  size_t wide = 0, widest = 0, widestLine = 0;
  std::vector<std::string> cut;
  size_t cutCount = 0;
  for (size_t k = 0; k < text.lines.size(); ++k) {
    size_t width = text.lines[k].size();
    if (width > kScreenWidth) ++wide;
    if (width > widest) {
      widest = width;
      widestLine = k + 1;
    }
    if (width > kViewerWindowColumns && ++cutCount <= kWideLinesListed)
      cut.push_back("line " + std::to_string(k + 1) + " (" + std::to_string(width) + " columns)");
  }
  if (wide > 0)
    err << "vuex-pack: warning: " << name << ": " << plural(wide, "line") << " wider than " << kScreenWidth
        << " columns; the widest is line " << widestLine << " (" << widest << " columns)\n";
  if (cutCount > 0) {
    err << "vuex-pack: warning: " << name << ": " << plural(cutCount, "line") << " wider than the viewer shows whole (about "
        << kViewerWindowColumns << " columns): ";
    for (size_t i = 0; i < cut.size(); ++i) err << (i > 0 ? "; " : "") << cut[i];
    err << (cutCount > cut.size() ? "; ...\n" : "\n");
  }
  if (text.keptTabs)
    err << "vuex-pack: warning: " << name << ": tabs are kept (--tabs 0); the viewer shows each as one character\n";
}

int runBuild(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Arguments parsed = parseArguments(args, 1,
                                    {"-o", "--output", "--name", "--title", "--date", "--options", "--logo",
                                     "--viewer", "--target", "--encoding", "--tabs", "--unmappable"},
                                    {"--binary"});
  if (parsed.help) {
    out << usageText();
    return 0;
  }
  if (parsed.positional.size() != 1) throw UsageError("build takes one TEXTFILE (- for standard input)");
  std::string output = outputOption(parsed);
  TextOptions readOptions = textOptions(parsed);
  FieldValues values = fieldValues(parsed);
  const std::string& textPath = parsed.positional[0];
  fillDefaultFields(values, textPath);
  checkFieldValues(values);
  std::string viewerPath = option(parsed, "--viewer").value_or("");
  std::optional<std::string> target = option(parsed, "--target");
  if (target && !viewerPath.empty()) throw UsageError("--viewer and --target name the viewer twice; give one");
  if (viewerPath.empty()) viewerPath = defaultViewerPath(target.value_or(""));
  checkOutputIsNew(output, textPath, viewerPath);
  std::string bytes = readFile(textPath);
  if (!parsed.flag("--binary"))
    if (std::optional<std::string> kind = binaryKind(bytes))
      throw PackError(textPath + " looks like " + *kind + ", not a text; --binary binds it anyway");
  PreparedText text = aboutFile(textPath, [&] { return prepareText(std::move(bytes), readOptions); });
  ViewerFile viewer = readViewer(viewerPath);
  std::string logo = defaultLogoBlock();
  if (std::optional<std::string> logoPath = option(parsed, "--logo")) {
    logo = readFile(*logoPath);
    aboutFile(*logoPath, [&] { checkLogoBlock(logo); });
  }
  writeProgram(output, viewer, logo, text, values, lessUmask(kProgramMode));
  warnAbout(text, textPath, err);
  return 0;
}

int runInfo(const std::vector<std::string>& args, std::ostream& out) {
  Arguments parsed = parseArguments(args, 1, {});
  if (parsed.help) {
    out << usageText();
    return 0;
  }
  if (parsed.positional.size() != 1) throw UsageError("info takes one FILE");
  out << describeProgram(parsed.positional[0]);
  return 0;
}

int runPatch(const std::vector<std::string>& args, size_t from, std::ostream& out) {
  Arguments parsed = parseArguments(args, from, {"--name", "--title", "--date", "--options"});
  if (parsed.help) {
    out << usageText();
    return 0;
  }
  if (parsed.positional.size() != 1) throw UsageError("patch takes one FILE");
  FieldValues values = fieldValues(parsed);
  if (std::none_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }))
    throw UsageError("patch needs at least one of --name, --title, --date, --options");
  checkFieldValues(values);
  std::error_code error;
  fs::path path = fs::canonical(parsed.positional[0], error);
  if (error) throw PackError("cannot read " + parsed.positional[0] + ": " + error.message());
  ViewerFile file = readViewer(path.string());
  writeFields(file.bytes, file.defaultsOffset, values, file.defaultsGap);
  writeFileAtomically(path.string(), file.bytes, file.mode);
  return 0;
}

int runEmblem(const std::vector<std::string>& args, std::ostream& out) {
  Arguments parsed = parseArguments(args, 1, {"-o", "--output"});
  if (parsed.help) {
    out << usageText();
    return 0;
  }
  if (parsed.positional.size() != 1) throw UsageError("emblem takes one DRAWING");
  std::string output = outputOption(parsed);
  const std::string& drawingPath = parsed.positional[0];
  std::string block = aboutFile(drawingPath, [&] { return logoBlockFromDrawing(readFile(drawingPath)); });
  writeFileAtomically(output, block, lessUmask(kDataMode));
  return 0;
}

bool invokedAsPatchkit(const std::string& programName) {
  std::string base = fs::path(programName).filename().string();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  return base == "patchkit" || base == "patchkit.exe";
}

int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::string& programName) {
  if (invokedAsPatchkit(programName)) return runPatch(args, 0, out);
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << usageText();
    return 0;
  }
  if (command == "build") return runBuild(args, out, err);
  if (command == "info") return runInfo(args, out);
  if (command == "patch") return runPatch(args, 1, out);
  if (command == "emblem") return runEmblem(args, out);
  throw UsageError("unknown command \"" + command + "\"");
}

}  // namespace

std::string storedFieldValue(int field, const std::string& value) {
  std::string stored;
  try {
    stored = textToCp437(value);
  } catch (const PackError& error) {
    throw PackError(std::string(kFieldOptions[field]) + ": " + error.what());
  }
  size_t width = kDefaultsFields[field].width;
  if (stored.size() > width)
    throw PackError(std::string(kFieldOptions[field]) + " \"" + value + "\" has " + std::to_string(stored.size()) +
                    " characters; the field holds at most " + std::to_string(width));
  stored.append(width - stored.size(), ' ');
  return stored;
}

ViewerFile readViewer(const std::string& path) {
  ViewerFile viewer;
  viewer.bytes = readFile(path);
  const std::string& bytes = viewer.bytes;
  if (!bytes.starts_with("\x7f" "ELF") && !bytes.starts_with("MZ"))
    throw PackError(path + " is not a VUEX program file: neither ELF nor MZ");
  std::optional<int64_t> end = imageEnd(bytes);
  if (!end) throw PackError(path + " is not a VUEX program file: its headers are damaged");
  if (*end <= 0 || *end > static_cast<int64_t>(bytes.size()))
    throw PackError(path + " is not a VUEX program file: its image ends at " + std::to_string(*end) +
                    ", and the file has " + std::to_string(bytes.size()) + " bytes");
  viewer.imageEnd = *end;
  std::string_view image = std::string_view(bytes).substr(0, *end);
  std::optional<size_t> block = findDefaultsBlock(image);
  if (!block) {
    block = findDefaultsBlock(image, 0);
    viewer.defaultsGap = 0;
  }
  if (!block) throw PackError(path + " is not a VUEX program file: no defaults block found");
  viewer.defaultsOffset = *block;
  std::error_code error;
  fs::perms perms = fs::status(path, error).permissions();
  if (!error) viewer.mode = static_cast<unsigned>(perms) & 07777;
  return viewer;
}

void writeFields(std::string& programBytes, size_t defaultsOffset, const FieldValues& values, size_t gap) {
  for (int f = 0; f < 4; ++f) {
    if (!values[f]) continue;
    std::string stored = storedFieldValue(f, *values[f]);
    programBytes.replace(defaultsOffset + defaultsValueOffset(f, gap), stored.size(), stored);
  }
}

std::string buildProgram(const ViewerFile& viewer, std::string_view logoBlock,
                         const std::vector<std::string>& lines, const FieldValues& values) {
  std::string program = viewer.bytes.substr(0, static_cast<size_t>(viewer.imageEnd));
  writeFields(program, viewer.defaultsOffset, values, viewer.defaultsGap);
  program += logoBlock;
  program += documentBlock(lines);
  if (program.size() > static_cast<size_t>(INT32_MAX)) throw PackError("the document is too large");
  return program;
}

std::string describeProgram(const std::string& path) {
  ViewerFile viewer = readViewer(path);
  DefaultsBlock defaults =
      parseDefaultsBlock(std::string_view(viewer.bytes).substr(viewer.defaultsOffset, kDefaultsBlockLength),
                         viewer.defaultsGap);
  auto trimmed = [](std::string text) {
    text.erase(std::min(text.size(), text.find_last_not_of(' ') + 1));
    return cp437ToUtf8(text);
  };
  std::ostringstream out;
  out << "name: " << cp437ToUtf8(defaults.buildName()) << "\n";
  out << "title: " << cp437ToUtf8(markedFieldText(defaults.fields[1])) << "\n";
  out << "date: " << cp437ToUtf8(markedFieldText(defaults.fields[2])) << "\n";
  out << "options: " << trimmed(defaults.defaultOptions()) << "\n";
  out << "image_end: " << viewer.imageEnd << "\n";
  if (viewer.imageEnd == static_cast<int64_t>(viewer.bytes.size())) {
    out << "document: none\n";
    return out.str();
  }
  SourceFile file;
  if (!file.open(path)) throw PackError("cannot read " + path + ": " + systemError());
  AppendedDocument doc = aboutFile(path, [&] { return readAppendedDocument(file); });
  bool logoHead = doc.logoLength >= 6;
  auto logoByte = [&](int64_t at) { return static_cast<unsigned char>(viewer.bytes[doc.imageEnd + at]); };
  out << "logo_glyphs: " << (logoHead ? logoByte(5) : 0) << "\n";
  out << "logo_text_length: " << (logoHead ? logoByte(4) : 0) << "\n";
  out << "lines: " << doc.lineCount << "\n";
  out << "longest_line: " << doc.longestLine << "\n";
  out << "text_base: " << doc.textBase << "\n";
  out << "text_bytes: " << static_cast<int64_t>(viewer.bytes.size()) - doc.textBase << "\n";
  return out.str();
}


void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit(mode);
}

void writeProgram(const std::string& path, const ViewerFile& viewer, std::string_view logoBlock,
                  const PreparedText& text, const FieldValues& values, unsigned mode) {
  std::string image = viewer.bytes.substr(0, static_cast<size_t>(viewer.imageEnd));
  writeFields(image, viewer.defaultsOffset, values, viewer.defaultsGap);
  std::string head = documentHead(text.lines);
  AtomicFile file(path);
  file.write(image);
  file.write(logoBlock);
  file.write(head);
  for (std::string_view line : text.lines) {
    file.write(line);
    file.write("\r\n");
  }
  file.write(std::string_view(&kEndOfText, 1));
  file.commit(mode);
}

int runPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& programName) {
  std::string name = invokedAsPatchkit(programName) ? "patchkit" : "vuex-pack";
  try {
    return dispatch(args, out, err, programName);
  } catch (const UsageError& error) {
    err << name << ": " << error.what() << "\n\n" << usageText();
    return 2;
  } catch (const PackError& error) {
    err << name << ": " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    err << name << ": " << error.what() << "\n";
    return 1;
  }
}

std::string usageText() {
  return R"(Usage: vuex-pack build TEXTFILE -o OUTPUT [options]
       vuex-pack info FILE
       vuex-pack patch FILE [--name TEXT] [--title TEXT] [--date TEXT] [--options TEXT]
       vuex-pack emblem DRAWING -o OUTPUT
       vuex-pack --help

build   Binds TEXTFILE (- for standard input) into a copy of the viewer and
        writes the program OUTPUT.
        --viewer FILE     the viewer to copy (default: vuex beside vuex-pack)
        --target T        linux: vuex beside vuex-pack; windows: vuex.exe beside
                          it, or in the Windows build (build-win/bin) of its tree
        --name TEXT       build name, at most 8 characters (VUEX: the plain viewer)
        --title TEXT      document title, at most 30 characters
                          (default: the text's file name; "" keeps the viewer's)
        --date TEXT       date text, at most 14 characters
                          (default: the text's date as MM/DD/YY; "" keeps the viewer's)
        --options TEXT    default options, at most 25 characters, e.g. "/MONO /PLPT2:"
        --logo FILE       logo block in the EMBLEM.ADD format (default: the VUEX eye)
        --encoding E      auto: UTF-8 when the text is valid UTF-8, else code page 437;
                          utf-8: UTF-8 only; cp437: the bytes as they are
        --tabs N          expand tabs to stops of N columns (default 8; 0 keeps them)
        --unmappable M    a character that code page 437 lacks: translit (default)
                          stores a near form ("--" for a dash, "?" when none),
                          question stores "?", error refuses the text
        --binary          binds a file that looks binary (NUL bytes, ELF, gzip,
                          zip, MZ) instead of refusing it
        Other fields keep the viewer's values. A line ends at CR LF, LF or CR;
        a trailing byte 26 and a UTF-8 byte order mark are dropped. At most
        16000 lines. What was changed is reported on standard error.
info    Prints what FILE carries, one "key: value" a line.
patch   Rewrites the given defaults fields of FILE in place (also run as patchkit).
emblem  Makes a logo block (EMBLEM.ADD) from a text drawing:
          code N        starts the glyph for character code N (0 to 255);
                        at most 5 glyphs, each code once
          then 16 rows of exactly 8 characters, top row first:
                        "#" a set pixel, "." or a blank an unset one
          text N N ...  the character codes that show the logo (1 to 255 codes)
        Empty lines and lines that start with ";" are skipped.

Exit status: 0 done, 1 bad input (nothing is written), 2 wrong usage.
)";
}

}  // namespace vuex::pack
