// Binding a text into a copy of the viewer: reading the viewer's program
// file, writing its defaults fields, and the bound program made or written
// piece by piece (the library beneath vuex-pack build, patch and import).
#include "tools/pack_build.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/defaults_block.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "document/program_file.h"
#include "document/program_page.h"
#include "tools/atomic_file.h"
#include "tools/pack_error.h"
#include "tools/pack_files.h"

namespace vuex::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWasmSignature("\0asm", 4);
constexpr unsigned kProgramMode = 0777;  // less the umask
constexpr unsigned kPageMode = 0666;     // less the umask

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

}  // namespace

void putChecksum(std::string& bytes, size_t checksumOffset, uint32_t checksum) {
  std::string field;
  putLittle(field, checksum, 4);
  bytes.replace(checksumOffset, 4, field);
}

std::string utf8FileName(const std::string& path, bool stemOnly) {
  fs::path name = fs::path(std::u8string(path.begin(), path.end())).filename();
  std::u8string text = stemOnly ? name.stem().u8string() : name.u8string();
  return std::string(text.begin(), text.end());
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

std::string programInPage(const std::string& path) {
  return "the program file in " + std::string(path == "-" ? "standard input" : path);
}

ViewerFile readViewer(const std::string& path) {
  ViewerFile viewer;
  viewer.bytes = readFile(path);
  if (isProgramPage(viewer.bytes)) {
    viewer.page = std::move(viewer.bytes);
    viewer.bytes = aboutFile(path == "-" ? "standard input" : path, [&] { return programFromPage(*viewer.page); });
  }
  const std::string& bytes = viewer.bytes;
  const std::string name = viewer.page ? programInPage(path) : path;
  bool wasm = bytes.starts_with(kWasmSignature);
  if (!bytes.starts_with("\x7f" "ELF") && !bytes.starts_with("MZ") && !wasm)
    throw PackError(name + " is not a VUEX program file: neither ELF, MZ nor wasm");
  std::optional<int64_t> end = imageEnd(bytes);
  if (!end && wasm)
    throw PackError(name + " is not a VUEX program file: its wasm module has no whole vuex-image-end section");
  if (!end) throw PackError(name + " is not a VUEX program file: its headers are damaged");
  if (*end <= 0 || *end > static_cast<int64_t>(bytes.size()))
    throw PackError(name + " is not a VUEX program file: its image ends at " + std::to_string(*end) +
                    ", and the file has " + std::to_string(bytes.size()) + " bytes");
  viewer.imageEnd = *end;
  std::string_view image = std::string_view(bytes).substr(0, *end);
  std::optional<size_t> block = findDefaultsBlock(image);
  if (!block) {
    block = findDefaultsBlock(image, 0);
    viewer.defaultsGap = 0;
  }
  if (!block) throw PackError(name + " is not a VUEX program file: no defaults block found");
  viewer.defaultsOffset = *block;
  viewer.pe = peSignatureFields(bytes);
  std::error_code error;
  fs::perms perms = fs::status(path, error).permissions();
  if (!error) viewer.mode = static_cast<unsigned>(perms) & 07777;
  return viewer;
}

std::string asViewerFile(const ViewerFile& viewer, std::string program) {
  if (!viewer.page) return program;
  return pageWithProgram(*viewer.page, program);
}

unsigned newFileMode(const ViewerFile& viewer) { return lessUmask(viewer.page ? kPageMode : kProgramMode); }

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

void writeProgram(const std::string& path, const ViewerFile& viewer, std::string_view logoBlock,
                  const PreparedText& text, const FieldValues& values, unsigned mode, const Progress& progress) {
  std::string image = boundImage(viewer, values);
  std::string head = documentHead(text.lines);
  if (viewer.pe) {
    PeChecksum checksum(viewer.pe->checksumOffset);
    boundPieces(image, logoBlock, head, text.lines, [&](std::string_view piece) { checksum.add(piece); });
    putChecksum(image, viewer.pe->checksumOffset, checksum.value());
  }
  if (viewer.page) {  // the page's payload packs the program whole
    std::string program;
    boundPieces(image, logoBlock, head, text.lines, [&](std::string_view piece) { program += piece; }, progress);
    writeFileAtomically(path, asViewerFile(viewer, std::move(program)), mode);
    return;
  }
  AtomicFile file(path);
  boundPieces(image, logoBlock, head, text.lines, [&](std::string_view piece) { file.write(piece); }, progress);
  file.commit(mode);
}

}  // namespace vuex::pack
