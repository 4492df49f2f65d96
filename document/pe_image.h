// Where a PE program file (a Windows .exe) ends: the MZ page counts describe
// only its DOS stub, so the PE headers decide.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vuex {

class SourceFile;

// The offset of the PE header named by an MZ header (its first 64 bytes), when
// the file has one there ("PE\0\0"); empty for a plain MZ image.
std::optional<int64_t> peHeaderOffset(SourceFile& file, std::string_view mzHeader);

// The end of the PE image whose header starts at peOffset: the furthest of
// the headers, the section table, every section's raw data and, when present,
// the COFF symbol table with its string table. Empty when the headers do not
// fit in the file.
std::optional<int64_t> peImageEnd(SourceFile& file, int64_t peOffset);

}  // namespace vuex
