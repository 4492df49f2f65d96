// Program start and end in their fixed order.
#pragma once

namespace vuex {

struct Program;

// The first start-up steps, the one way to begin a program (the tests' too):
// a fresh line index, the page height for the terminal's rows, and the mouse
// reset with its pointer on row 1, column 6.
void prepareProgram(Program& program);
// Reads the options in their fixed order: Settings from their defaults, the
// arguments, the colour set, the ruler, the settings file, the attribute
// bytes. May end the program through the usage screen.
void readOptions(Program& program);
// Runs the whole program; returns the exit status.
int runProgram(Program& program);

}  // namespace vuex
