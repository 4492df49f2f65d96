// The command line and the options field read as one list of arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vuex {

struct Program;

// Splits the argument text into at most seven places.
std::vector<std::string> splitArguments(std::string_view text);
// The argument text: options field, a blank, the upper-cased command tail.
std::string argumentText(const std::string& options, std::string_view commandTail);
// Reads the arguments into Settings; may show the usage screen and throw ProgramExit.
void readArguments(Program& program);
void showUsageScreen(Program& program);

}  // namespace vuex
