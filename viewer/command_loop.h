// The viewer's main loop over keys and legend clicks.
#pragma once

#include "viewer/pc_keys.h"

namespace vuex {

struct Program;

// The command a left click on row 1 at this column stands for; 0 for none.
int legendClickCode(int column);
// Runs the viewer's commands until Esc or a right press.
void runCommandLoop(Program& program);

}  // namespace vuex
