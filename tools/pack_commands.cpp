// The vuex-pack commands build, info, patch and emblem: each reads its
// options, calls the library (tools/pack_build.h, tools/pack_info.h,
// tools/pack_emblem.h) and tells what it changed or warns about.
#include "tools/pack_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <ctime>

#include "app/defaults_block.h"
#include "document/program_file.h"
#include "tools/atomic_file.h"
#include "tools/character_sets.h"
#include "tools/input_file.h"
#include "tools/pack_build.h"
#include "tools/pack_emblem.h"
#include "tools/pack_error.h"
#include "tools/pack_files.h"
#include "tools/pack_info.h"
#include "tools/pack_text.h"
#include "tools/progress_line.h"
#include "tools/viewer_lookup.h"
#include "viewer/cp437.h"
#include "viewer/screen_buffer.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kDataMode = 0666;  // less the umask
// The viewer reads a page through a window of about 25000 bytes that starts
// 1000 bytes before the top line: a longer line is cut.
constexpr size_t kViewerWindowColumns = 24000;
constexpr size_t kWideLinesListed = 5;

constexpr int kOptionsField = 3;
constexpr size_t kArgumentPlaces = 7;  // the program reads seven arguments, the field's first
const std::string kDocumentMark = ".";

std::string upperCased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::vector<std::string> blankSeparated(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; std::getline(in, word, ' ');)
    if (!word.empty()) words.push_back(word);
  return words;
}

// The options field that the user's options become: their letters upper-cased,
// as the program upper-cases its command line but compares the field as
// stored, and "." in front, the mark of a document build, which makes the
// usage screen the document's. Options that hold the mark keep it where it is.
// Throws PackError when the options leave no room for it.
std::string optionsField(const std::string& options) {
  std::vector<std::string> words = blankSeparated(upperCased(options));
  bool marked = std::find(words.begin(), words.end(), kDocumentMark) != words.end();
  if (!marked) words.insert(words.begin(), kDocumentMark);
  std::string field;
  for (const std::string& word : words) field += (field.empty() ? "" : " ") + word;
  const std::string given = "--options \"" + options + "\"";
  const std::string besideMark = " fit beside the \"" + kDocumentMark + "\" that marks a document build";
  size_t width = kDefaultsFields[kOptionsField].width;
  if (!marked && field.size() > width)
    throw PackError(given + " has " + std::to_string(field.size() - 2) + " characters; at most " +
                    std::to_string(width - 2) + besideMark);
  if (words.size() > kArgumentPlaces)
    throw PackError(given + " holds " + std::to_string(words.size() - !marked) + " options; the program reads " +
                    std::to_string(kArgumentPlaces) + (marked ? "" : ", and at most " +
                    std::to_string(kArgumentPlaces - 1) + besideMark));
  return field;
}

// The field values the command line gives, the options as optionsField makes them.
FieldValues fieldValues(const ParsedOptions& parsed) {
  FieldValues values;
  for (int f = 0; f < 4; ++f) values[f] = parsed.value(std::string(kFieldOptions[f]).substr(2));  // without "--"
  if (values[kOptionsField]) values[kOptionsField] = optionsField(*values[kOptionsField]);
  return values;
}

// Checks every given value before anything is read or written.
void checkFieldValues(const FieldValues& values) {
  for (int f = 0; f < 4; ++f)
    if (values[f]) storedFieldValue(f, *values[f]);
}

std::string outputOption(const ParsedOptions& parsed) {
  std::optional<std::string> output = parsed.value("output");
  if (!output || output->empty()) throw UsageError("-o OUTPUT is missing");
  return *output;
}

// An output that must be a file of its own: a program or a block.
std::string outputFileOption(const ParsedOptions& parsed) {
  std::string output = outputOption(parsed);
  if (output == "-") throw UsageError("-o - (standard output) cannot take a program; name a file");
  return output;
}

std::string lowerCased(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

TextOptions textOptions(const ParsedOptions& parsed) {
  TextOptions text;
  std::string encoding = parsed.value("encoding").value_or("auto");
  std::string name = lowerCased(encoding);
  if (name == "auto") text.encoding = Encoding::automatic;
  else if (name == "utf-8" || name == "utf8") text.encoding = Encoding::utf8;
  else if (name == "cp437") text.encoding = Encoding::cp437;
  else if (knowsCharacterSet(encoding)) text.encoding = Encoding::characterSet;
  else
    throw UsageError("--encoding takes auto, utf-8, cp437 or a character set that this system converts, such as "
                     "cp1252, latin1, iso-8859-15, cp850 or koi8-r; \"" + encoding + "\" is none");
  if (text.encoding == Encoding::characterSet) text.characterSet = encoding;
  std::string unmappable = parsed.value("unmappable").value_or("translit");
  if (unmappable == "translit") text.unmappable = Unmappable::transliterate;
  else if (unmappable == "error") text.unmappable = Unmappable::error;
  else if (unmappable == "question") text.unmappable = Unmappable::question;
  else throw UsageError("--unmappable takes translit, error or question, not \"" + unmappable + "\"");
  if (std::optional<std::string> tabs = parsed.value("tabs")) {
    auto [end, error] = std::from_chars(tabs->data(), tabs->data() + tabs->size(), text.tabs);
    if (tabs->empty() || error != std::errc() || end != tabs->data() + tabs->size() || text.tabs < 0 ||
        text.tabs > 255)
      throw UsageError("--tabs takes a number of columns from 0 to 255, not \"" + *tabs + "\"");
  }
  return text;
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

// The title a text gives: its file name, code page 437, cut to the field.
std::string titleFromName(const std::string& path) {
  std::string name = transliteratedName(utf8FileName(path, false));
  name.resize(std::min(name.size(), kDefaultsFields[1].width));
  return cp437ToUtf8(name);
}

// The name, title and date a build takes when none is given: the output's
// name (see defaultBuildName), the text's file name (for standard input the
// output's) and its modification date (for standard input today's). An empty
// value keeps the viewer's. Returns the warning about the name, if any.
std::string fillDefaultFields(FieldValues& values, const std::string& textPath, const std::string& output) {
  bool keep[3] = {};
  for (int f : {0, 1, 2}) {
    keep[f] = values[f] && values[f]->empty();
    if (keep[f]) values[f] = std::nullopt;
  }
  std::string warning;
  if (!values[0] && !keep[0]) {
    BuildName name = defaultBuildName(output);
    values[0] = cp437ToUtf8(name.name);
    warning = name.warning;
  }
  bool fromStdin = textPath == "-";
  if (!values[1] && !keep[1]) values[1] = titleFromName(fromStdin ? output : textPath);
  if (!values[2] && !keep[2]) {
    std::optional<std::time_t> modified = fromStdin ? std::nullopt : modificationTime(textPath);
    values[2] = dateText(modified.value_or(std::time(nullptr)));
  }
  return warning;
}

std::string plural(size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The warnings about what the build changed or the viewer cannot show well.
void warnAbout(const PreparedText& text, const std::string& textPath, std::ostream& err) {
  std::string name = fileName(textPath);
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
    if (width > static_cast<size_t>(kScreenColumns)) ++wide;
    if (width > widest) {
      widest = width;
      widestLine = k + 1;
    }
    if (width > kViewerWindowColumns && ++cutCount <= kWideLinesListed)
      cut.push_back("line " + std::to_string(k + 1) + " (" + std::to_string(width) + " columns)");
  }
  if (wide > 0)
    err << "vuex-pack: warning: " << name << ": " << plural(wide, "line") << " wider than " << kScreenColumns
        << " columns; the widest is line " << widestLine << " (" << widest << " columns)\n";
  if (cutCount > 0) {
    err << "vuex-pack: warning: " << name << ": " << plural(cutCount, "line") << " wider than the viewer shows whole (about "
        << kViewerWindowColumns << " columns): ";
    for (size_t i = 0; i < cut.size(); ++i) err << (i > 0 ? "; " : "") << cut[i];
    err << (cutCount > cut.size() ? "; ...\n" : "\n");
  }
  if (text.keptTabs)
    err << "vuex-pack: warning: " << name << ": tabs are kept (--tabs 0); the viewer shows each as one character\n";
  if (text.hint) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", text.hint->byte);
    err << "vuex-pack: warning: " << name << ": read as code page 437, but its bytes 0x80-0x9F stand where "
        << "Windows-1252 quotes and dashes stand (the first, " << byte << ", on line " << text.hint->line
        << "); --encoding " << text.hint->encoding << " reads them so\n";
  }
}

// The build's progress on a terminal: preparing the lines is the first half,
// writing them the second.
class BuildProgress {
 public:
  BuildProgress(const std::string& output, const CommandStreams& streams)
      : line_("vuex-pack: building " + output, streams.err, streams.progressShown) {}
  Progress preparing() {
    return [this](size_t done, size_t total) { line_.update(done, 2 * uint64_t{total}); };
  }
  Progress writing() {
    return [this](size_t done, size_t total) { line_.update(total + uint64_t{done}, 2 * uint64_t{total}); };
  }
  void finish() { line_.finish(); }

 private:
  ProgressLine line_;
};

}  // namespace

std::string fileName(const std::string& argument) { return argument == "-" ? "standard input" : argument; }

int runBuild(const ParsedOptions& parsed, CommandStreams& streams) {
  std::string output = outputFileOption(parsed);
  TextOptions readOptions = textOptions(parsed);
  FieldValues values = fieldValues(parsed);
  const std::string& textPath = parsed.files[0];
  std::optional<std::string> logoPath = parsed.value("logo");
  std::string viewerPath = parsed.value("viewer").value_or("");
  int fromStdin = (textPath == "-") + (logoPath == "-") + (viewerPath == "-");
  if (fromStdin > 1) throw UsageError("standard input (-) can be read only once");
  std::string nameWarning = fillDefaultFields(values, textPath, output);
  checkFieldValues(values);
  std::optional<std::string> target = parsed.value("target");
  if (target && !viewerPath.empty()) throw UsageError("--viewer and --target both name the viewer; give one");
  if (viewerPath.empty()) viewerPath = target ? viewerForTarget(*target) : defaultViewerPath();
  checkOutputIsNew(output, textPath, viewerPath);
  BuildProgress progress(output, streams);
  std::string bytes = readFile(textPath);
  // A text in another character set is looked at as the UTF-8 it becomes:
  // UTF-16 holds NUL bytes and is still a text.
  if (readOptions.encoding == Encoding::characterSet) {
    bytes = aboutFile(fileName(textPath), [&] { return textFromCharacterSet(bytes, readOptions.characterSet); });
    readOptions.encoding = Encoding::utf8;
  }
  if (!parsed.flag("binary"))
    if (std::optional<std::string> kind = binaryKind(bytes))
      throw PackError(fileName(textPath) + " looks like " + *kind + ", not a text; --binary binds it anyway");
  PreparedText text =
      aboutFile(fileName(textPath), [&] { return prepareText(std::move(bytes), readOptions, progress.preparing()); });
  ViewerFile viewer = readViewer(viewerPath);
  std::string logo = defaultLogoBlock();
  if (logoPath) {
    logo = readFile(*logoPath);
    aboutFile(fileName(*logoPath), [&] { checkLogoBlock(logo); });
  }
  writeProgram(output, viewer, logo, text, values, newFileMode(viewer), progress.writing());
  progress.finish();
  if (!nameWarning.empty()) streams.err << "vuex-pack: warning: " << nameWarning << "\n";
  warnAbout(text, textPath, streams.err);
  streams.err << programNameWarning(output, viewer.fileBytes());
  return 0;
}

int runInfo(const ParsedOptions& parsed, CommandStreams& streams) {
  InputFile input(parsed.files[0]);
  streams.out << input.read([&](const std::string& path) { return describeProgram(path); });
  if (const std::optional<InputFile::PageSizes>& page = input.page())
    streams.out << "web_page: program file of " << page->program << " bytes, gzip-compressed to " << page->compressed
                << "\n";
  return 0;
}

int runPatch(const ParsedOptions& parsed, CommandStreams& streams) {
  const std::string& target = parsed.files[0];
  if (target == "-") throw UsageError("patch rewrites a file in place; standard input (-) cannot be patched");
  FieldValues values = fieldValues(parsed);
  if (std::none_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }))
    throw UsageError("patch needs at least one of --name, --title, --date, --options");
  checkFieldValues(values);
  std::error_code error;
  fs::path path = fs::canonical(target, error);
  if (error) throw PackError("cannot read " + target + ": " + error.message());
  ViewerFile file = readViewer(path.string());
  std::string block = file.bytes.substr(file.defaultsOffset, defaultsBlockLength(file.defaultsGap));
  writeFields(file.bytes, file.defaultsOffset, values, file.defaultsGap);
  // The checksum lies outside what a signature covers; the fields do not.
  if (file.pe) putChecksum(file.bytes, file.pe->checksumOffset, peChecksum(file.bytes, file.pe->checksumOffset));
  writeFileAtomically(path.string(), asViewerFile(file, file.bytes), file.mode);
  bool changed = file.bytes.compare(file.defaultsOffset, block.size(), block) != 0;
  if (file.pe && file.pe->isSigned() && changed)
    streams.err << "vuex-pack: warning: " << target
                << ": the code signature no longer matches the patched program; sign it again\n";
  return 0;
}

int runEmblem(const ParsedOptions& parsed, CommandStreams& streams) {
  std::string output = outputOption(parsed);
  const std::string& drawingPath = parsed.files[0];
  std::string drawing = readFile(drawingPath);
  std::string block = aboutFile(fileName(drawingPath), [&] { return logoBlockFromDrawing(drawing); });
  if (output != "-") {
    writeFileAtomically(output, block, lessUmask(kDataMode));
    return 0;
  }
  binaryStandardOutput();
  streams.out << block;
  return 0;
}

}  // namespace vuex::pack
