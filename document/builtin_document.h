// The built-in document: the data appended behind the program file's image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuex {

struct Program;
class SourceFile;

// Where the appended data begins: from the ELF headers for an ELF file,
// else from the MZ header's page counts. Empty when the header cannot be read.
std::optional<int64_t> imageEnd(SourceFile& file);
int64_t mzImageEnd(uint16_t lastPageBytes, uint16_t pageCount);

// Opens the program's own file as source and reads the header and line table
// into the program's records. Throws FatalError for damaged data.
void readBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField);
// readBuiltInDocument, then viewing; returns when the user has left.
void loadBuiltInDocument(Program& program, const std::string& titleField, const std::string& dateField);

}  // namespace vuex
