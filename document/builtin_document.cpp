// The built-in document loader: finds the data appended behind the program
// file's image, checks it, and fills the line index and document state.
#include "document/builtin_document.h"

#include <cerrno>
#include <cstring>

#include "app/program.h"
#include "document/line_index.h"
#include "document/open_for_viewing.h"
#include "document/pe_image.h"

namespace vuex {
namespace {

constexpr int64_t kMzPage = 512;
constexpr uint32_t kSectionNoBits = 8;

// Little- or big-endian unsigned number of n bytes at offset.
uint64_t number(std::string_view bytes, size_t offset, int n, bool little) {
  uint64_t value = 0;
  for (int i = 0; i < n; ++i) {
    int at = little ? n - 1 - i : i;
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + at]);
  }
  return value;
}

int32_t signed32(std::string_view bytes, size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(number(bytes, offset, 4, true)));
}

[[noreturn]] void pastEnd() { throw FatalError("Input past end of file"); }

[[noreturn]] void damaged(const std::string& what) {
  throw FatalError("Damaged document in program file: " + what);
}

// Exactly count bytes at offset, or the end-of-file error.
std::string readExactly(SourceFile& file, int64_t offset, int64_t count) {
  if (offset < 0 || offset > file.size() || count > file.size() - offset) pastEnd();
  std::string bytes = file.readAt(offset, count);
  if (static_cast<int64_t>(bytes.size()) != count) pastEnd();
  return bytes;
}

// The ELF header fields that locate the two header tables.
struct ElfLayout {
  bool is64 = false;
  bool little = true;
  uint64_t phoff = 0, shoff = 0;
  uint64_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
};

std::optional<ElfLayout> elfLayout(std::string_view h) {
  ElfLayout elf;
  if (h.size() < 52 || (h[4] != 1 && h[4] != 2) || (h[5] != 1 && h[5] != 2)) return std::nullopt;
  elf.is64 = h[4] == 2;
  elf.little = h[5] == 1;
  if (elf.is64 && h.size() < 64) return std::nullopt;
  int w = elf.is64 ? 8 : 4;
  size_t base = elf.is64 ? 32 : 28;
  elf.phoff = number(h, base, w, elf.little);
  elf.shoff = number(h, base + w, w, elf.little);
  size_t sizes = base + 2 * w + 6;  // behind e_flags and e_ehsize
  elf.phentsize = number(h, sizes, 2, elf.little);
  elf.phnum = number(h, sizes + 2, 2, elf.little);
  elf.shentsize = number(h, sizes + 4, 2, elf.little);
  elf.shnum = number(h, sizes + 6, 2, elf.little);
  return elf;
}

// Reads a whole header table, or nothing when it does not fit in the file.
std::optional<std::string> readTable(SourceFile& file, uint64_t offset, uint64_t entsize, uint64_t count) {
  uint64_t size = static_cast<uint64_t>(file.size());
  if (entsize == 0 || offset > size || count > (size - offset) / entsize) return std::nullopt;
  std::string table = file.readAt(static_cast<int64_t>(offset), static_cast<int64_t>(entsize * count));
  if (table.size() != entsize * count) return std::nullopt;
  return table;
}

// The furthest byte that the ELF headers account for: the two header tables
// and the file extent of every section and segment.
std::optional<int64_t> elfImageEnd(SourceFile& file, std::string_view header) {
  std::optional<ElfLayout> elf = elfLayout(header);
  if (!elf) return std::nullopt;
  int w = elf->is64 ? 8 : 4;
  uint64_t end = elf->is64 ? 64 : 52;
  if (elf->phnum > 0) {
    if (elf->phentsize < (elf->is64 ? 56u : 32u)) return std::nullopt;
    std::optional<std::string> table = readTable(file, elf->phoff, elf->phentsize, elf->phnum);
    if (!table) return std::nullopt;
    end = std::max(end, elf->phoff + elf->phentsize * elf->phnum);
    for (uint64_t i = 0; i < elf->phnum; ++i) {
      size_t at = i * elf->phentsize;
      uint64_t offset = number(*table, at + (elf->is64 ? 8 : 4), w, elf->little);
      uint64_t filesz = number(*table, at + (elf->is64 ? 32 : 16), w, elf->little);
      if (filesz > 0) end = std::max(end, offset + filesz);
    }
  }
  if (elf->shoff != 0) {
    if (elf->shentsize < (elf->is64 ? 64u : 40u)) return std::nullopt;
    uint64_t count = elf->shnum;
    if (count == 0) {  // more sections than the header can count: section 0 holds the number
      std::optional<std::string> first = readTable(file, elf->shoff, elf->shentsize, 1);
      if (!first) return std::nullopt;
      count = number(*first, elf->is64 ? 32 : 20, w, elf->little);
    }
    std::optional<std::string> table = readTable(file, elf->shoff, elf->shentsize, count);
    if (!table) return std::nullopt;
    end = std::max(end, elf->shoff + elf->shentsize * count);
    for (uint64_t i = 0; i < count; ++i) {
      size_t at = i * elf->shentsize;
      uint64_t type = number(*table, at + 4, 4, elf->little);
      uint64_t offset = number(*table, at + (elf->is64 ? 24 : 16), w, elf->little);
      uint64_t size = number(*table, at + (elf->is64 ? 32 : 20), w, elf->little);
      if (type != kSectionNoBits && size > 0) end = std::max(end, offset + size);
    }
  }
  if (end > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(end);
}

std::string dropTrailingBlanks(std::string text) {
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

// Checks the line table: it starts at -1, grows by at least 2 a line, and its
// last line feed lies inside the file.
void checkLineEnds(const AppendedDocument& doc, int64_t fileSize) {
  if (doc.lineEnds[0] != -1) damaged("the line table does not start at -1");
  for (int k = 1; k <= doc.lineCount; ++k) {
    if (static_cast<int64_t>(doc.lineEnds[k]) < static_cast<int64_t>(doc.lineEnds[k - 1]) + 2)
      damaged("the end of line " + std::to_string(k) + " does not follow the end of line " +
              std::to_string(k - 1));
  }
  int64_t lastEnd = doc.textBase + static_cast<int64_t>(doc.lineEnds[doc.lineCount]);
  if (lastEnd >= fileSize || lastEnd > INT32_MAX)
    damaged("line " + std::to_string(doc.lineCount) + " ends past the end of the file");
}

}  // namespace

int64_t mzImageEnd(uint16_t lastPageBytes, uint16_t pageCount) {
  if (lastPageBytes == 0) return pageCount * kMzPage;
  return (pageCount - int64_t{1}) * kMzPage + lastPageBytes;
}

std::optional<int64_t> imageEnd(SourceFile& file) {
  std::string header = file.readAt(0, 64);
  if (header.size() >= 4 && header.compare(0, 4, "\x7f" "ELF") == 0) return elfImageEnd(file, header);
  if (header.size() < 6) return std::nullopt;
  if (std::optional<int64_t> pe = peHeaderOffset(file, header)) return peImageEnd(file, *pe);
  return mzImageEnd(static_cast<uint16_t>(number(header, 2, 2, true)),
                    static_cast<uint16_t>(number(header, 4, 2, true)));
}

AppendedDocument readAppendedDocument(SourceFile& file) {
  AppendedDocument doc;
  std::optional<int64_t> end = imageEnd(file);
  if (!end) pastEnd();
  doc.imageEnd = *end;
  if (doc.imageEnd < 0) damaged("the image ends at " + std::to_string(doc.imageEnd));
  if (doc.imageEnd == file.size())
    throw FatalError("No document is bound into this program file (use vuex-pack build)");
  doc.logoLength = signed32(readExactly(file, doc.imageEnd, 4), 0);
  if (doc.logoLength < 4) damaged("logo block length " + std::to_string(doc.logoLength));
  doc.headerStart = doc.imageEnd + doc.logoLength;
  std::string header = readExactly(file, doc.headerStart, 10);
  doc.lineCount = static_cast<int16_t>(number(header, 4, 2, true));
  doc.longestLine = signed32(header, 6);
  if (doc.lineCount < 0 || doc.lineCount > kMaxLines)
    damaged("line count " + std::to_string(doc.lineCount) + " (at most " + std::to_string(kMaxLines) + ")");
  if (doc.longestLine < 0) damaged("longest line " + std::to_string(doc.longestLine));
  int64_t tableBytes = 4 * (int64_t{doc.lineCount} + 1);
  int64_t textBase = doc.headerStart + 10 + tableBytes;
  if (textBase > INT32_MAX) damaged("the text begins beyond 2 GB");
  std::string table = readExactly(file, doc.headerStart + 10, tableBytes);
  doc.textBase = static_cast<int32_t>(textBase);
  doc.lineEnds.resize(static_cast<size_t>(doc.lineCount) + 1);
  for (int k = 0; k <= doc.lineCount; ++k) doc.lineEnds[k] = signed32(table, 4 * static_cast<size_t>(k));
  checkLineEnds(doc, file.size());
  return doc;
}

std::string markedFieldText(const std::string& field) {
  if (field.size() <= 8) return {};
  return dropTrailingBlanks(field.substr(6, field.size() - 8));
}

void readBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField) {
  DocumentState& document = program.document;
  document.title = markedFieldText(titleField);
  document.dateText = markedFieldText(dateField);
  std::string path = program.files.programHostPath();
  if (!document.source.open(path)) {
    int error = errno;
    throw FatalError("Cannot open program file " + path + ": " + std::strerror(error));
  }
  AppendedDocument doc = readAppendedDocument(document.source);
  document.lineCount = doc.lineCount;
  document.longestLine = doc.longestLine;
  document.textBase = doc.textBase;
  for (int k = 0; k <= doc.lineCount; ++k) program.lineIndex[k] = doc.textBase + doc.lineEnds[k];
}

void loadBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField) {
  readBuiltInDocument(program, titleField, dateField);
  openForViewing(program, program.settings.startLine);
}

}  // namespace vuex
