// The built-in document: the data appended behind the program file's image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/program_file.h"

namespace vuex {

struct Program;
class SourceFile;

// Where the appended data begins in an open program file (see program_file.h).
std::optional<int64_t> imageEnd(SourceFile& file);

// The appended data of a program file, checked so that every offset lies
// inside the file: the logo block's length, the header and the line table.
struct AppendedDocument {
  int64_t imageEnd = 0;
  int32_t logoLength = 0;          // L, the first block's length
  int64_t headerStart = 0;         // H0 = imageEnd + L
  int lineCount = 0;               // 0 to 16000
  int32_t longestLine = 0;
  int32_t textBase = 0;            // first text byte
  std::vector<int32_t> lineEnds;   // as stored: lineEnds[0] = -1, relative to textBase
};
// Throws FatalError: "Input past end of file" for a file that ends early, a
// "Damaged document ..." message for inconsistent data, and a message of its
// own when nothing is appended behind the image.
AppendedDocument readAppendedDocument(SourceFile& file);
// A marked title or date field without its markers and trailing blanks.
std::string markedFieldText(const std::string& field);

// Opens the program's own file as source and reads the header and line table
// into the program's records. Throws FatalError for damaged data.
void readBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField);
// readBuiltInDocument, then viewing; returns when the user has left.
void loadBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField);

}  // namespace vuex
