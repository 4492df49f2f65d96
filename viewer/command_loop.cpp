// The command loop: one key or legend click at a time, each command a small
// procedure found through one table.
#include "viewer/command_loop.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/program.h"
#include "document/text_utilities.h"
#include "output/copy_print.h"
#include "output/printer_control.h"
#include "output/text_search.h"
#include "viewer/help_screen.h"
#include "viewer/page_drawing.h"
#include "viewer/prompt_line.h"

namespace vuex {

int legendClickCode(int column) {
  struct Range {
    int first, last, code;
  };
  static const Range ranges[] = {
      {4, 12, key::F1},     {14, 18, key::Esc},   {20, 26, key::AltM}, {28, 34, key::AltB},
      {36, 42, key::AltC},  {44, 49, key::PgUp},  {51, 56, key::PgDn}, {58, 63, 'f'},
      {65, 69, key::F3},    {71, 71, key::Left},  {73, 73, key::Right}, {75, 75, key::Up},
      {77, 77, key::Down},
  };
  for (const Range& range : ranges)
    if (column >= range.first && column <= range.last) return range.code;
  return 0;
}

namespace {

void redraw(Program& program) {
  drawPage(program.console, program.view, program.document, program.lineIndex, program.colors);
}

void moveUp(Program& program) {
  if (program.view.topLine > 1) --program.view.topLine, redraw(program);
}

void moveDown(Program& program) {
  if (program.view.topLine < program.document.lineCount) ++program.view.topLine, redraw(program);
}

void pageUp(Program& program) {
  ViewState& view = program.view;
  view.topLine = view.topLine > view.pageStep ? view.topLine - view.pageStep : 1;
  redraw(program);
}

void pageDown(Program& program) {
  ViewState& view = program.view;
  if (view.topLine <= program.document.lineCount - view.pageStep) view.topLine += view.pageStep, redraw(program);
}

void goHome(Program& program) {
  program.view.topLine = 1;
  redraw(program);
}

void goEnd(Program& program) {
  program.view.topLine = std::max(program.document.lineCount - program.view.pageStep, 1);
  redraw(program);
}

// The widest left column: the end of the longest line in screen column 80.
int32_t farRightColumn(const Program& program) {
  return std::max<int32_t>(program.document.longestLine - 79, 1);
}

void moveLeft(Program& program) {
  if (program.view.leftColumn > 1) --program.view.leftColumn, redraw(program);
}

void moveRight(Program& program) {
  if (program.view.leftColumn <= program.document.longestLine - 80) ++program.view.leftColumn, redraw(program);
}

void tabRight(Program& program) {
  ViewState& view = program.view;
  if (static_cast<int64_t>(view.leftColumn) + 8 > program.document.longestLine - 79)
    view.leftColumn = farRightColumn(program);
  else
    view.leftColumn += 8;
  redraw(program);
}

void tabLeft(Program& program) {
  ViewState& view = program.view;
  view.leftColumn = view.leftColumn < 9 ? 1 : view.leftColumn - 8;
  redraw(program);
}

void farRight(Program& program) {
  program.view.leftColumn = farRightColumn(program);
  redraw(program);
}

void farLeft(Program& program) {
  program.view.leftColumn = 1;
  redraw(program);
}

// Clears the status row in the status colours and asks a question there.
void askOnStatusRow(Program& program, const std::string& question) {
  ConsoleServices& console = program.console;
  const ColorPair& status = program.colors.status;
  console.setColors(status.foreground, status.background);
  console.moveCursor(statusRow(program.view), 1);
  console.clearToEndOfLine();
  console.printText(question, false);
}

// The answer's field on the status row begins just behind its question.
std::string askForAnswer(Program& program, const std::string& question, int width) {
  askOnStatusRow(program, question);
  const ColorPair& status = program.colors.status;
  int fieldColumn = static_cast<int>(question.size()) + 1;
  return editField(program.console, fieldColumn, statusRow(program.view), "", width, status.foreground,
                   status.background);
}

void finishPrompt(Program& program) {
  program.console.setColors(program.colors.normal.foreground, program.colors.normal.background);
  redraw(program);
}

void goToLine(Program& program, const std::string& lastKey) {
  bool relative = lastKey == "+" || lastKey == "-";
  // Both questions are 17 characters: the field starts in column 18.
  std::string answer = askForAnswer(program, relative ? "Number of lines? " : "Goto which line? ", 5);
  if (!answer.empty()) {
    long long n = roundHalfEven(leadingNumber(answer, true));
    long long lineCount = program.document.lineCount;
    long long top = program.view.topLine;
    if (lastKey == "+") n = std::min(top + n, lineCount);
    if (lastKey == "-") n = std::max(top - n, 1LL);
    if (n >= 1 && n <= lineCount) program.view.topLine = static_cast<int>(n);
  }
  finishPrompt(program);
}

// The last search text from start, without regard to case.
void find(Program& program, int32_t start) {
  findText(program.console, program.view, program.document, program.lineIndex, program.colors,
           program.view.searchText, start, true);
}

void searchPrompt(Program& program) {
  // The question is 34 characters: the field starts in column 35.
  std::string answer = askForAnswer(program, "Search for what character string? ", 20);
  if (!answer.empty()) {
    ViewState& view = program.view;
    view.searchText = upperCase(answer);
    view.foundPosition = 1;
    view.foundLine = 1;
    find(program, 1);
  }
  finishPrompt(program);
}

void searchNext(Program& program) {
  find(program, program.view.foundPosition + 1);
  redraw(program);
}

void searchPrior(Program& program) {
  find(program, -(program.view.foundPosition + 1));  // a negative start searches backward
  redraw(program);
}

void markTop(Program& program) {
  ViewState& view = program.view;
  if (program.document.lineCount < 1) return;
  int t = view.topLine;
  if (view.markFirst == 0) {
    view.markFirst = view.markLast = t;
  } else {
    view.markFirst = t;
    if (t > view.markLast) std::swap(view.markFirst, view.markLast);
  }
  redraw(program);
}

void markBottom(Program& program) {
  ViewState& view = program.view;
  if (program.document.lineCount < 1) return;
  int b = lastPageLine(view, program.document.lineCount);
  if (view.markFirst == 0) {
    view.markFirst = view.markLast = b;
  } else {
    view.markLast = b;
    if (b < view.markFirst) std::swap(view.markFirst, view.markLast);
  }
  redraw(program);
}

void unmark(Program& program) {
  program.view.markFirst = program.view.markLast = 0;
  redraw(program);
}

// verb is "COPY" or "PRINT"; an empty document has nothing to give.
void copyOrPrintLines(Program& program, const std::string& verb) {
  if (program.document.lineCount < 1) return program.console.beep();
  copyOrPrint(program, verb);
  redraw(program);
}

void copyLines(Program& program) { copyOrPrintLines(program, "COPY"); }
void printLines(Program& program) { copyOrPrintLines(program, "PRINT"); }

void switchRows(Program& program) {
  ViewState& view = program.view;
  ConsoleServices& console = program.console;
  bool noTallerScreen = shortScreen(view) && !console.egaPresent();
  if (!shortScreen(view))
    view.pageStep = view.startPageStep;
  else
    view.pageStep = console.vgaPresent() ? kVgaPageStep : console.egaPresent() ? kEgaPageStep : view.startPageStep;
  console.setScreenRows(statusRow(view));  // the status row is the last of the screen
  redraw(program);
  if (noTallerScreen) console.beep();  // the page is as it was: say that nothing changed
}

// A terminal that changed its size while the page shows 24 or 25 rows gets
// the layout of its new height: 24 rows on exactly 24, else 25. The taller
// screens stay; going back from them takes the new height.
void fitScreenToTerminal(Program& program) {
  ConsoleServices& console = program.console;
  if (!console.takeResize()) return;
  ViewState& view = program.view;
  int rows = console.startScreenRows();
  view.startPageStep = rows - 5;
  if (!shortScreen(view) || statusRow(view) == rows) return;
  view.pageStep = view.startPageStep;
  auto glyphs = console.screen().glyphOverrides;  // the same display mode: the logo glyphs stay
  console.setScreenRows(rows);
  for (const auto& [code, bitmap] : glyphs) console.loadGlyph(code, bitmap);
  redraw(program);
}

void switchRuler(Program& program) {
  program.view.rulerOn = 1 - program.view.rulerOn;
  redraw(program);
}

void commandShell(Program& program) {
  ConsoleServices& console = program.console;
  if (!program.settings.dosAccess) return console.beep();
  console.moveCursor(statusRow(program.view), 1);
  console.printText("Type EXIT to return to VUEX", true);
  std::string failure = console.runShell();
  redraw(program);
  if (failure.empty()) return;
  showTimedMessage(console, program.colors, statusRow(program.view), failure, kFailureMessageTenths);
  redraw(program);
}

void helpScreen(Program& program) {
  showHelpScreen(program.console, program.view, program.logoText);
  redraw(program);
}

void pageEject(Program& program) { ejectPage(program); }

void nothing(Program&) {}

using Command = void (*)(Program&);

const std::map<int, Command>& commandTable() {
  static const std::map<int, Command> table = {
      {key::Up, moveUp},          {key::Down, moveDown},       {key::PgUp, pageUp},
      {key::PgDn, pageDown},      {key::Home, goHome},         {key::End, goEnd},
      {key::Left, moveLeft},      {key::Right, moveRight},     {key::Tab, tabRight},
      {key::ShiftTab, tabLeft},   {key::CtrlRight, farRight},  {key::CtrlLeft, farLeft},
      {'\\', searchPrompt},       {'/', searchPrompt},         {'F', searchPrompt},
      {'f', searchPrompt},        {key::F3, searchNext},       {key::F9, searchPrior},
      {key::AltM, markTop},       {key::AltB, markBottom},     {key::AltU, unmark},
      {key::AltC, copyLines},     {key::AltD, copyLines},      {key::AltP, printLines},
      {key::AltE, switchRows},    {key::AltR, switchRuler},    {key::AltJ, commandShell},
      {key::AltG, commandShell},  {key::F1, helpScreen},       {key::CtrlF, pageEject},
      {key::CtrlP, pageEject},    {key::CtrlPgUp, nothing},    {key::CtrlPgDn, nothing},
  };
  return table;
}

bool isGoToLineKey(int code) { return code == '#' || code == '+' || code == '-' || code == 'G' || code == 'g'; }

// A mouse press turned into the command code it stands for; 0 for none.
int mouseCommand(Program& program) {
  auto [left, right] = program.console.mousePresses();
  if (right > 0) return key::Esc;
  if (left == 0) return 0;
  auto [row, col] = program.console.mousePosition();
  return row == 1 ? legendClickCode(col) : 0;
}

}  // namespace

void runCommandLoop(Program& program) {
  std::string lastKey;
  while (true) {
    fitScreenToTerminal(program);
    std::string keyText = program.console.readKey();
    bool mouseRead = false;
    int code = 0;
    if (!keyText.empty()) {
      lastKey = keyText;
      code = commandCode(keyText);
    } else if (program.console.mouseButtons() > 0 && program.view.rulerOn == 0) {
      mouseRead = true;
      code = mouseCommand(program);
    }
    if (code == 0) {
      if (!keyText.empty()) {
        program.console.beep();  // a key that stands for no command
      } else {
        // Nothing to do: block until input. With the ruler on, presses stay counted.
        program.console.waitForInput(ConsoleServices::kNoTimeLimit, mouseRead);
      }
      continue;
    }
    if (code == key::Esc) return;
    if (isGoToLineKey(code)) {
      goToLine(program, lastKey);
      continue;
    }
    auto command = commandTable().find(code);
    if (command == commandTable().end()) {
      program.console.beep();
      continue;
    }
    command->second(program);
  }
}

}  // namespace vuex
