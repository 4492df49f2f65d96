// The help screen: the keys, the marked range and the last search.
#include "viewer/help_screen.h"

#include <string>

#include "app/program.h"
#include "viewer/prompt_line.h"

namespace vuex {

namespace {

constexpr const char* kCreditOpening = "VUEX document viewer by the VUEX developers, ";
constexpr const char* kCreditClosing = " of the VUEX Project";

constexpr const char* kKeyLines[] = {
    "  Up        move up one line              Alt-J or Alt-G jump to DOS",
    "  Down      move down one line            Alt-M  mark top line for copy/print",
    "  Home/End  move to top/bottom of doc     Alt-B  mark bottom line for copy/print",
    "  PgUp/PgDn move screen's worth in doc    Alt-U  unmark all lines",
    "  +/-/G/#   go to given line number       Alt-C or Alt-D copy marked/all lines",
    "  Right     move right one column         Alt-P  print marked/all lines",
    "  Left      move left one column          \\ or / or F  forward search for text",
    "  Tab       move 8 columns to the right   F3     forward search for same text",
    "  Shift-Tab move 8 columns to the left    F9     backward search for same text",
    "  Ctrl-Right move to far right of doc     Alt-E  shift to 43/50 lines (EGA/VGA)",
    "  Ctrl-Left move to far left of document  Alt-R  show ruler line",
    "  F1        get this help screen          ",
    "  Esc       leave program                 Ctrl-F page eject on printer",
};

}  // namespace

std::string creditLine(const Program& program) {
  std::string line = kCreditOpening;
  if (program.view.pageStep <= 20) line += program.logoText;
  return line + kCreditClosing;
}

void showHelpScreen(Program& program) {
  ConsoleServices& console = program.console;
  const ViewState& view = program.view;
  console.clearScreen();
  console.printText(creditLine(program), true);
  for (const char* line : kKeyLines) console.printText(line, true);
  console.printText("", true);
  if (view.markFirst == 0)
    console.printText("No lines are marked at this point.", true);
  else
    console.printTemplate("Current line range marked:      ##### to #####", {view.markFirst, view.markLast}, true);
  if (view.searchText.empty()) {
    console.printText("No search word in the queue.", true);
  } else {
    console.printText("Last search text was \"" + view.searchText + "\", found at line " +
                          std::to_string(view.foundLine),
                      true);
    console.printText("  Pressing F3 will search for next occurrence of it, F9 for prior.", true);
  }
  console.printText("Press a key to return to document", false);
  waitForKey(program, 0);
}

}  // namespace vuex
