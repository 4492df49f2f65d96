// Copy and print of line ranges.
#pragma once

#include <string>

namespace vuex {

struct Program;
struct DestinationFile;

// verb is "COPY" or "PRINT".
void copyOrPrint(Program& program, const std::string& verb);
// Returns an empty text on success, else a message for the status row. file,
// when given, is the file the copy's question was about (findDestinationFile).
std::string writeLineRange(Program& program, int first, int last, const std::string& name, char fileMode,
                           const DestinationFile* file = nullptr);

}  // namespace vuex
