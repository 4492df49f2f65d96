// What the POSIX terminal layer sends to a terminal, named once: the terminfo
// capabilities it uses, by their terminfo names in one table, and the xterm
// private modes (mouse reports, Alt as Esc) with the few fixed sequences that
// terminfo has no name for. Nothing else in the layer spells an escape sequence.
#pragma once

#include <initializer_list>
#include <string>

namespace vuex {

// The terminfo strings the terminal layer uses (their names: terminal_sequences.cpp).
enum class Capability {
  CursorAddress,     // cup
  DeleteLine,        // dl1
  InsertLine,        // il1
  SetForeground,     // setaf
  SetBackground,     // setab
  PlainAttributes,   // sgr0
  Bold,              // bold
  Blink,             // blink
  Reverse,           // rev
  LineDrawingPairs,  // acsc
  EnterLineDrawing,  // smacs
  ExitLineDrawing,   // rmacs
  EraseLineEnd,      // el
  NormalCursor,      // cnorm
  EnterAltScreen,    // smcup
  ExitAltScreen,     // rmcup
  MouseKey,          // kmous
  KeypadOff,         // rmkx
};

// The terminfo flags it asks about.
enum class CapabilityFlag {
  BackColorErase,  // bce: an erase fills with the current background
  DirectColor,     // RGB: colour numbers are 24-bit values
};

// The current terminal description's string, or nullptr when it has none.
// The string is ncurses' own: blanking it changes what ncurses sends.
char* capability(Capability cap);
// The same for a capability named by its terminfo name (the key capabilities).
char* capabilityNamed(const char* terminfoName);
bool hasFlag(CapabilityFlag flag);

// A terminfo string as the terminal must receive it: through tputs, so that
// padding marks such as "$<5>" become delays and never reach the screen.
std::string padded(const char* terminfoString);
std::string capabilityOutput(Capability cap);
// A capability with one number (setaf, setab), padded; empty when absent.
std::string capabilityWith(Capability cap, int number);
// The cursor to a row and column counted from 0; empty without cup.
std::string moveTo(int row0, int col0);

// The xterm private modes the viewer sets.
enum class PrivateMode {
  MousePresses = 1000,
  MouseDrags = 1002,
  MouseMotion = 1003,
  MouseSgrReports = 1006,
  MetaSendsEscape = 1036,
  AltSendsEscape = 1039,
};
enum class ModeAction : char { Set = 'h', Reset = 'l', Save = 's', Restore = 'r' };

// One private-mode sequence for all the modes given, as CSI ? m;m... action.
std::string privateModes(ModeAction action, std::initializer_list<PrivateMode> modes);
// Every mouse reporting mode the viewer or ncurses may have set, off, one by one.
std::string mouseReportsOff();
// xterm sends Meta and Alt keys as 8-bit characters unless asked for an Esc
// before them: the terminal's own setting is saved first and put back on leaving.
std::string escapeBeforeAltOn();
std::string escapeBeforeAltOff();
// The whole screen as scroll region again, the cursor kept where it was.
std::string wholeScrollRegion();
// Whether a terminfo string starts with the control sequence introducer
// (xterm-like mouse reports).
bool startsWithCsi(const char* terminfoString);

}  // namespace vuex
