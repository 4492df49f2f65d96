// Copy and print of line ranges.
#pragma once

#include <string>

namespace vuex {

struct Program;

// verb is "COPY" or "PRINT".
void copyOrPrint(Program& program, const std::string& verb);
// Returns an empty text on success, else a message for the status row.
std::string writeLineRange(Program& program, int first, int last, const std::string& destination, char fileMode);

}  // namespace vuex
