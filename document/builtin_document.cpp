// The built-in document loader: finds the data appended behind the program
// file's image, checks it, and fills the line index and document state.
#include "document/builtin_document.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "app/program.h"
#include "document/line_index.h"
#include "document/open_for_viewing.h"
#include "document/program_file.h"
#include "document/text_utilities.h"

namespace vuex {
namespace {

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

// The line table's bytes read straight into out, which has room for its
// lineCount + 1 numbers; stored little-endian, turned round on a big-endian host.
void readLineTable(SourceFile& file, const AppendedDocument& doc, int32_t* out) {
  int64_t offset = doc.headerStart + kDocumentHeadLength;
  int64_t count = 4 * (int64_t{doc.lineCount} + 1);
  if (offset < 0 || offset > file.size() || count > file.size() - offset) pastEnd();
  char* bytes = reinterpret_cast<char*>(out);
  if (static_cast<int64_t>(file.readAt(offset, bytes, static_cast<size_t>(count))) != count) pastEnd();
  if constexpr (std::endian::native != std::endian::little)
    for (int k = 0; k <= doc.lineCount; ++k) out[k] = readInt32(std::string_view(bytes + 4 * k, 4), 0);
}

// Checks the line table: it starts at -1, grows by at least 2 a line, and its
// last line feed lies inside the file.
void checkLineEnds(const AppendedDocument& doc, const int32_t* lineEnds, int64_t fileSize) {
  if (lineEnds[0] != -1) damaged("the line table does not start at -1");
  for (int k = 1; k <= doc.lineCount; ++k) {
    if (static_cast<int64_t>(lineEnds[k]) < static_cast<int64_t>(lineEnds[k - 1]) + 2)
      damaged("the end of line " + std::to_string(k) + " does not follow the end of line " +
              std::to_string(k - 1));
  }
  int64_t lastEnd = doc.textBase + static_cast<int64_t>(lineEnds[doc.lineCount]);
  if (lastEnd >= fileSize || lastEnd > INT32_MAX)
    damaged("line " + std::to_string(doc.lineCount) + " ends past the end of the file");
}

// The appended data up to the line table, checked; the caller reads the table.
AppendedDocument readDocumentHead(SourceFile& file) {
  AppendedDocument doc;
  std::optional<int64_t> end = imageEnd(file);
  if (!end) pastEnd();
  doc.imageEnd = *end;
  if (doc.imageEnd < 0) damaged("the image ends at " + std::to_string(doc.imageEnd));
  if (doc.imageEnd == file.size())
    throw FatalError("No document is bound into this program file (use vuex-pack build)");
  doc.logoLength = readInt32(readExactly(file, doc.imageEnd, 4), 0);
  if (doc.logoLength < 4) damaged("logo block length " + std::to_string(doc.logoLength));
  doc.headerStart = doc.imageEnd + doc.logoLength;
  DocumentHead head = decodeDocumentHead(readExactly(file, doc.headerStart, kDocumentHeadLength));
  doc.lineCount = head.lineCount;
  doc.longestLine = head.longestLine;
  if (doc.lineCount < 0 || doc.lineCount > kMaxLines)
    damaged("line count " + std::to_string(doc.lineCount) + " (at most " + std::to_string(kMaxLines) + ")");
  if (doc.longestLine < 0) damaged("longest line " + std::to_string(doc.longestLine));
  int64_t textBase = doc.headerStart + kDocumentHeadLength + 4 * (int64_t{doc.lineCount} + 1);
  if (textBase > INT32_MAX) damaged("the text begins beyond 2 GB");
  doc.textBase = static_cast<int32_t>(textBase);
  return doc;
}

}  // namespace

std::optional<int64_t> imageEnd(SourceFile& file) {
  return imageEnd([&file](int64_t offset, int64_t count) { return file.readAt(offset, count); }, file.size());
}

AppendedDocument readAppendedDocument(SourceFile& file) {
  AppendedDocument doc = readDocumentHead(file);
  doc.lineEnds.resize(static_cast<size_t>(doc.lineCount) + 1);
  readLineTable(file, doc, doc.lineEnds.data());
  checkLineEnds(doc, doc.lineEnds.data(), file.size());
  return doc;
}

std::string markedFieldText(const std::string& field) {
  if (field.size() <= 8) return {};
  return std::string(trimTrailingBlanks(std::string_view(field).substr(6, field.size() - 8)));
}

void readBuiltInDocument(const FileServices& files, DocumentState& document, LineIndex& lineIndex,
                         const std::string& titleField, const std::string& dateField) {
  document.title = markedFieldText(titleField);
  document.dateText = markedFieldText(dateField);
  std::string path = files.programHostPath();
  if (!document.source.open(path)) {
    int error = errno;
    throw FatalError("Cannot open program file " + path + ": " + std::strerror(error));
  }
  // The line table is read into the line index itself, which has room for
  // the most lines, and then made absolute: no second table, no copy.
  AppendedDocument doc = readDocumentHead(document.source);
  if (lineIndex.entries.size() <= static_cast<size_t>(doc.lineCount)) lineIndex.entries.resize(doc.lineCount + 1);
  int32_t* entries = lineIndex.entries.data();
  readLineTable(document.source, doc, entries);
  checkLineEnds(doc, entries, document.source.size());
  document.lineCount = doc.lineCount;
  document.longestLine = doc.longestLine;
  document.textBase = doc.textBase;
  for (int k = 0; k <= doc.lineCount; ++k) entries[k] += doc.textBase;
}

void loadBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField) {
  readBuiltInDocument(program.files, program.document, program.lineIndex, titleField, dateField);
  openForViewing(program, program.settings.startLine);
}

}  // namespace vuex
