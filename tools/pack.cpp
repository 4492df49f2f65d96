// The vuex-pack commands build, info, patch and emblem, and the library
// beneath them: binding a text into a copy of the viewer, showing what a
// program file carries, patching its defaults fields.
#include "tools/pack.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <ctime>

#include "app/defaults_block.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "document/program_file.h"
#include "tools/input_file.h"
#include "tools/pack_files.h"
#include "tools/pack_commands.h"
#include "tools/progress_line.h"
#include "tools/character_sets.h"
#include "tools/viewer_lookup.h"
#include "viewer/cp437.h"
#include "viewer/screen_buffer.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFieldOptions[4] = {"--name", "--title", "--date", "--options"};
constexpr unsigned kProgramMode = 0777;  // less the umask
constexpr unsigned kDataMode = 0666;     // less the umask
// The viewer reads a page through a window of about 25000 bytes that starts
// 1000 bytes before the top line: a longer line is cut.
constexpr size_t kViewerWindowColumns = 24000;
constexpr size_t kWideLinesListed = 5;

std::string systemError() { return std::strerror(errno); }

// The last part of a path, or its stem, as UTF-8: every path here is UTF-8,
// whatever narrow code page the host's own path type would assume.
std::string utf8FileName(const std::string& path, bool stemOnly) {
  fs::path name = fs::path(std::u8string(path.begin(), path.end())).filename();
  std::u8string text = stemOnly ? name.stem().u8string() : name.u8string();
  return std::string(text.begin(), text.end());
}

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

// The viewer's image as the bound program begins: the fields written and,
// in a PE file, the certificate table's entry cleared. The viewer's
// signature does not cover the document, and its bytes (behind the image)
// are not copied.
std::string boundImage(const ViewerFile& viewer, const FieldValues& values) {
  std::string image = viewer.bytes.substr(0, static_cast<size_t>(viewer.imageEnd));
  writeFields(image, viewer.defaultsOffset, values, viewer.defaultsGap);
  if (viewer.pe && viewer.pe->certificateEntryOffset)
    image.replace(*viewer.pe->certificateEntryOffset, 8, std::string(8, '\0'));
  return image;
}

void putChecksum(std::string& bytes, size_t checksumOffset, uint32_t checksum) {
  std::string field;
  putLittle(field, checksum, 4);
  bytes.replace(checksumOffset, 4, field);
}

// The bytes of a bound program, piece by piece, in order.
using PieceSink = std::function<void(std::string_view)>;
void boundPieces(std::string_view image, std::string_view logoBlock, std::string_view head,
                 const std::vector<std::string_view>& lines, const PieceSink& put, const Progress& progress = {}) {
  put(image);
  put(logoBlock);
  put(head);
  for (size_t k = 0; k < lines.size(); ++k) {
    put(lines[k]);
    put("\r\n");
    if (progress && k % kProgressStep == 0) progress(k, lines.size());
  }
  put(std::string_view(&kEndOfText, 1));
}

// What info says of a PE file's signature: none, or its size and, for a
// bound program, that it was made after binding; an entry that points into
// the image or the document was made before binding and no longer holds.
std::string signatureText(const PeSignatureFields& pe, int64_t dataEnd, bool bound) {
  if (!pe.isSigned()) return "none";
  if (pe.certificateOffset < dataEnd) return "stale (made before binding; sign the program again)";
  std::string present = "present (" + std::to_string(pe.certificateSize) + " bytes)";
  return bound ? present + ", made after binding" : present;
}

// Where the appended data ends: where a signature's certificate table begins,
// less the zero bytes that align it, when the table lies behind the image and
// runs to the end of the file; else at the end of the file.
int64_t appendedDataEnd(const ViewerFile& viewer) {
  constexpr int64_t kCertificateAlignment = 8;
  int64_t fileSize = static_cast<int64_t>(viewer.bytes.size());
  if (!viewer.pe || !viewer.pe->isSigned()) return fileSize;
  int64_t table = viewer.pe->certificateOffset;
  if (table < viewer.imageEnd || table + viewer.pe->certificateSize != fileSize) return fileSize;
  int64_t end = table;
  while (end > viewer.imageEnd && table - end < kCertificateAlignment - 1 && viewer.bytes[end - 1] == '\0') --end;
  return end;
}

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
  writeProgram(output, viewer, logo, text, values, lessUmask(kProgramMode), progress.writing());
  progress.finish();
  if (!nameWarning.empty()) streams.err << "vuex-pack: warning: " << nameWarning << "\n";
  warnAbout(text, textPath, streams.err);
  streams.err << programNameWarning(output, viewer.bytes);
  return 0;
}

int runInfo(const ParsedOptions& parsed, CommandStreams& streams) {
  InputFile input(parsed.files[0]);
  streams.out << input.read([&](const std::string& path) { return describeProgram(path); });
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
  writeFileAtomically(path.string(), file.bytes, file.mode);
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

namespace {

// The letters of code page 437 from 0x80 to 0xA5 without their accents.
constexpr const char* kPlainLetters[] = {
    "C", "U", "E",  "A",  "A", "A", "A", "C", "E", "E", "E", "I", "I", "I", "A", "A", "E", "AE", "AE",
    "O", "O", "O",  "U",  "U", "Y", "O", "U", "",  "",  "",  "",  "F", "A", "I", "O", "U", "N", "N"};
constexpr unsigned char kSharpS = 0xE1;
const std::string kPlainViewerName = "VUEX";

// A code page 437 byte of a name as a build name has it: a letter in upper
// case without its accent, a digit, "-" or "_"; "" for a blank or a full stop,
// "_" for anything else.
std::string buildNameCharacter(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') return std::string(1, c);
  if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
  if (c == ' ' || c == '.') return "";
  if (c >= 0x80 && c <= 0xA5 && kPlainLetters[c - 0x80][0] != '\0') return kPlainLetters[c - 0x80];
  if (c == kSharpS) return "SS";
  return "_";
}

}  // namespace

BuildName defaultBuildName(const std::string& outputPath) {
  const std::string fallback = compiledDefaults().buildName();
  std::string stem = utf8FileName(outputPath, true);
  std::string name;
  std::string transliterated = transliteratedName(stem);
  bool changed = transliterated != stem;
  for (unsigned char c : transliterated) {
    std::string made = buildNameCharacter(c);
    char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    changed |= made != std::string(1, upper);
    name += made;
  }
  const std::string quoted = "the output's name \"" + stem + "\"";
  const std::string another = "; --name sets another";
  if (std::none_of(name.begin(), name.end(), [](char c) { return c != '-' && c != '_'; }))
    return {fallback, "the build name stays " + fallback + ": " + quoted + " holds no letter or digit" + another};
  size_t width = kDefaultsFields[0].width;
  bool cut = name.size() > width;
  name.resize(std::min(name.size(), width));
  if (name == kPlainViewerName)
    return {fallback, "the build name stays " + fallback + ": " + quoted + " gives " + kPlainViewerName +
                          ", the name that marks the plain viewer" + another};
  const std::string is = "the build name is " + name + ", ";
  const std::string most = std::to_string(width);
  if (changed)
    return {name, is + "made from " + quoted + ": a build name holds A-Z, 0-9, - and _ (at most " + most + ")" + another};
  if (cut) return {name, is + quoted + " cut to " + most + " characters" + another};
  return {name, ""};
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
  viewer.pe = peSignatureFields(bytes);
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
  std::string program = boundImage(viewer, values);
  program += logoBlock;
  program += documentBlock(lines);
  if (program.size() > static_cast<size_t>(INT32_MAX)) throw PackError("the document is too large");
  if (viewer.pe) putChecksum(program, viewer.pe->checksumOffset, peChecksum(program, viewer.pe->checksumOffset));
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
  if (viewer.imageEnd == appendedDataEnd(viewer)) {
    out << "document: none\n";
    if (viewer.pe) out << "signature: " << signatureText(*viewer.pe, viewer.imageEnd, false) << "\n";
    return out.str();
  }
  SourceFile file;
  if (!file.open(path)) throw PackError("cannot read " + path + ": " + systemError());
  AppendedDocument doc = aboutFile(path, [&] { return readAppendedDocument(file); });
  bool logoHead = doc.logoLength >= 6;
  auto logoByte = [&](int64_t at) { return static_cast<unsigned char>(viewer.bytes[doc.imageEnd + at]); };
  // The text runs to the last line feed, then one byte 26; what follows (a
  // signature) is not the document's.
  int64_t textBytes = int64_t{doc.lineEnds[doc.lineCount]} + 2;
  out << "logo_glyphs: " << (logoHead ? logoByte(5) : 0) << "\n";
  out << "logo_text_length: " << (logoHead ? logoByte(4) : 0) << "\n";
  out << "lines: " << doc.lineCount << "\n";
  out << "longest_line: " << doc.longestLine << "\n";
  out << "text_base: " << doc.textBase << "\n";
  out << "text_bytes: " << textBytes << "\n";
  if (viewer.pe) out << "signature: " << signatureText(*viewer.pe, doc.textBase + textBytes, true) << "\n";
  return out.str();
}


void writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
  AtomicFile file(path);
  file.write(bytes);
  file.commit(mode);
}

void writeProgram(const std::string& path, const ViewerFile& viewer, std::string_view logoBlock,
                  const PreparedText& text, const FieldValues& values, unsigned mode, const Progress& progress) {
  std::string image = boundImage(viewer, values);
  std::string head = documentHead(text.lines);
  if (viewer.pe) {
    PeChecksum checksum(viewer.pe->checksumOffset);
    boundPieces(image, logoBlock, head, text.lines, [&](std::string_view piece) { checksum.add(piece); });
    putChecksum(image, viewer.pe->checksumOffset, checksum.value());
  }
  AtomicFile file(path);
  boundPieces(image, logoBlock, head, text.lines, [&](std::string_view piece) { file.write(piece); }, progress);
  file.commit(mode);
}

}  // namespace vuex::pack
