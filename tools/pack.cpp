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

#include "app/defaults_block.h"
#include "app/program.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "viewer/cp437.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFieldOptions[4] = {"--name", "--title", "--date", "--options"};
constexpr unsigned kExecutableMode = 0755;
constexpr unsigned kDataMode = 0644;

// Wrong usage: the message, then the usage text, exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string systemError() { return std::strerror(errno); }

size_t fieldOffset(int field) {
  size_t at = 0;
  for (int f = 0; f < field; ++f) at += kDefaultsFields[f].length();
  return at;
}

// The arguments of one command: options with a value, and the rest in order.
struct Arguments {
  std::map<std::string, std::string> options;
  std::vector<std::string> positional;
  bool help = false;
};

Arguments parseArguments(const std::vector<std::string>& args, size_t from,
                         const std::vector<std::string>& valueOptions) {
  Arguments parsed;
  for (size_t i = from; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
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
  if (std::optional<std::string> tabs = option(parsed, "--tabs")) {
    auto [end, error] = std::from_chars(tabs->data(), tabs->data() + tabs->size(), text.tabs);
    if (tabs->empty() || error != std::errc() || end != tabs->data() + tabs->size() || text.tabs < 0 ||
        text.tabs > 255)
      throw UsageError("--tabs takes a number of columns from 0 to 255, not \"" + *tabs + "\"");
  }
  return text;
}

// The viewer beside the running vuex-pack (vuex.exe beside vuex-pack.exe).
std::string defaultViewerPath() {
  fs::path self = runningProgramPath();
  if (self.empty()) throw PackError("cannot find the viewer beside vuex-pack; name it with --viewer FILE");
  return (self.parent_path() / ("vuex" + self.extension().string())).string();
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

int runBuild(const std::vector<std::string>& args, std::ostream& out) {
  Arguments parsed = parseArguments(args, 1,
                                    {"-o", "--output", "--name", "--title", "--date", "--options", "--logo",
                                     "--viewer", "--encoding", "--tabs"});
  if (parsed.help) {
    out << usageText();
    return 0;
  }
  if (parsed.positional.size() != 1) throw UsageError("build takes one TEXTFILE");
  std::string output = outputOption(parsed);
  TextOptions text = textOptions(parsed);
  FieldValues values = fieldValues(parsed);
  checkFieldValues(values);
  const std::string& textPath = parsed.positional[0];
  std::vector<std::string> lines =
      aboutFile(textPath, [&] { return readTextLines(readFile(textPath), text); });
  std::string viewerPath = option(parsed, "--viewer").value_or("");
  if (viewerPath.empty()) viewerPath = defaultViewerPath();
  ViewerFile viewer = readViewer(viewerPath);
  std::string logo = defaultLogoBlock();
  if (std::optional<std::string> logoPath = option(parsed, "--logo")) {
    logo = readFile(*logoPath);
    aboutFile(*logoPath, [&] { checkLogoBlock(logo); });
  }
  std::string program = buildProgram(viewer, logo, lines, values);
  unsigned mode = (viewer.mode & 0111) != 0 ? viewer.mode : kExecutableMode;
  writeFileAtomically(output, program, mode);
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
  writeFields(file.bytes, file.defaultsOffset, values);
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
  writeFileAtomically(output, block, kDataMode);
  return 0;
}

bool invokedAsPatchkit(const std::string& programName) {
  std::string base = fs::path(programName).filename().string();
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::tolower(c); });
  return base == "patchkit" || base == "patchkit.exe";
}

int dispatch(const std::vector<std::string>& args, std::ostream& out, const std::string& programName) {
  if (invokedAsPatchkit(programName)) return runPatch(args, 0, out);
  if (args.empty()) throw UsageError("no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << usageText();
    return 0;
  }
  if (command == "build") return runBuild(args, out);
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
  SourceFile file;
  if (!file.open(path)) throw PackError("cannot read " + path + ": " + systemError());
  std::optional<int64_t> end = imageEnd(file);
  if (!end) throw PackError(path + " is not a VUEX program file: its headers are damaged");
  if (*end <= 0 || *end > static_cast<int64_t>(bytes.size()))
    throw PackError(path + " is not a VUEX program file: its image ends at " + std::to_string(*end) +
                    ", and the file has " + std::to_string(bytes.size()) + " bytes");
  viewer.imageEnd = *end;
  std::optional<size_t> block = findDefaultsBlock(std::string_view(bytes).substr(0, *end));
  if (!block) throw PackError(path + " is not a VUEX program file: no defaults block found");
  viewer.defaultsOffset = *block;
  std::error_code error;
  fs::perms perms = fs::status(path, error).permissions();
  if (!error) viewer.mode = static_cast<unsigned>(perms) & 07777;
  return viewer;
}

void writeFields(std::string& programBytes, size_t defaultsOffset, const FieldValues& values) {
  for (int f = 0; f < 4; ++f) {
    if (!values[f]) continue;
    std::string stored = storedFieldValue(f, *values[f]);
    programBytes.replace(defaultsOffset + fieldOffset(f) + kDefaultsFields[f].opening.size(), stored.size(), stored);
  }
}

std::string buildProgram(const ViewerFile& viewer, std::string_view logoBlock,
                         const std::vector<std::string>& lines, const FieldValues& values) {
  std::string program = viewer.bytes.substr(0, static_cast<size_t>(viewer.imageEnd));
  writeFields(program, viewer.defaultsOffset, values);
  program += logoBlock;
  program += documentBlock(lines);
  if (program.size() > static_cast<size_t>(INT32_MAX)) throw PackError("the document is too large");
  return program;
}

std::string describeProgram(const std::string& path) {
  ViewerFile viewer = readViewer(path);
  DefaultsBlock defaults =
      parseDefaultsBlock(std::string_view(viewer.bytes).substr(viewer.defaultsOffset, kDefaultsBlockLength));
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

std::string readFile(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) throw PackError("cannot read " + path + ": it is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError("cannot read " + path + ": " + systemError());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw PackError("cannot read " + path + ": " + systemError());
  return bytes.str();
}

int runPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& programName) {
  std::string name = invokedAsPatchkit(programName) ? "patchkit" : "vuex-pack";
  try {
    return dispatch(args, out, programName);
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

build   Binds TEXTFILE into a copy of the viewer and writes the program OUTPUT.
        --viewer FILE     the viewer to copy (default: vuex beside vuex-pack)
        --name TEXT       build name, at most 8 characters (VUEX: the plain viewer)
        --title TEXT      document title, at most 30 characters
        --date TEXT       date text, at most 14 characters
        --options TEXT    default options, at most 25 characters, e.g. "/MONO /PLPT2:"
        --logo FILE       logo block in the EMBLEM.ADD format (default: the VUEX eye)
        --encoding E      auto: UTF-8 when the text is valid UTF-8, else code page 437;
                          utf-8: UTF-8 only; cp437: the bytes as they are
        --tabs N          expand tabs to stops of N columns (default 8; 0 keeps them)
        Fields that are not given keep the viewer's values. A line ends at CR LF,
        LF or CR; a trailing byte 26 is dropped. At most 16000 lines.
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
