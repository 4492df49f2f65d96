// The viewer's main loop over keys and legend clicks.
#pragma once

#include <string>

namespace vuex {

struct Program;

// Command codes of extended keys are minus their PC scan code.
namespace key {
inline constexpr int F1 = -59, F3 = -61, F9 = -67;
inline constexpr int Home = -71, Up = -72, PgUp = -73, Left = -75, Right = -77;
inline constexpr int End = -79, Down = -80, PgDn = -81, Ins = -82, Del = -83;
inline constexpr int ShiftTab = -15, CtrlLeft = -115, CtrlRight = -116;
inline constexpr int CtrlPgUp = -132, CtrlPgDn = -118;
inline constexpr int AltM = -50, AltB = -48, AltU = -22, AltC = -46, AltD = -32;
inline constexpr int AltP = -25, AltE = -18, AltR = -19, AltJ = -36, AltG = -34;
inline constexpr int Esc = 27, Enter = 13, Backspace = 8, Tab = 9, CtrlF = 6, CtrlP = 16;
}  // namespace key

// A readKey result as one command code; 0 for no key.
int commandCode(const std::string& keyText);
// The command a left click on row 1 at this column stands for; 0 for none.
int legendClickCode(int column);
// Runs the viewer's commands until Esc or a right press; the result is 0 and
// no caller needs it.
int runCommandLoop(Program& program);

}  // namespace vuex
