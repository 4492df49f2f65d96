// Program start and end in their fixed order.
#pragma once

namespace vuex {

struct Program;

// Runs the whole program; returns the exit status.
int runProgram(Program& program);

}  // namespace vuex
