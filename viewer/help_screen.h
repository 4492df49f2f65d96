// The help screen shown by F1.
#pragma once

#include <string>

namespace vuex {

struct Program;

// The credit line for the current row count (logo text between its parts on 25 rows).
std::string creditLine(const Program& program);
void showHelpScreen(Program& program);

}  // namespace vuex
