// Hands the loaded document to the viewer and ends viewing.
#pragma once

namespace vuex {

struct Program;

void openForViewing(Program& program, int startLine);

}  // namespace vuex
