// Program start and end: the start-up steps in their fixed order, the viewer,
// then the tidy-up of the bottom rows.
#include "app/program_start.h"

#include "app/logo_glyphs.h"
#include "app/program.h"
#include "document/builtin_document.h"
#include "viewer/page_drawing.h"

namespace vuex {

namespace {

constexpr const char* kBanner = "VUEX file viewer               Last revised 07/15/93    Reading file...";

void startUp(Program& program) {
  ConsoleServices& console = program.console;
  program.lineIndex = LineIndex{};
  int rows = console.startScreenRows();
  program.view.startPageStep = program.view.pageStep = rows - 5;
  if (rows != console.screenRows()) console.setScreenRows(rows);
  program.mouseButtons = console.mouseReset();
  program.messageTemplate = messageTemplateText();
  program.legendLine = legendLineText(program.mouseButtons != 0);
  if (program.mouseButtons != 0) console.mouseMoveTo(1, 6);
  program.statusTemplate = kStatusTemplate;
  console.clearScreen();
  program.defaults = readDefaultsBlock(program.files.programHostPath());
  if (program.defaults.buildName() == "VUEX")
    console.printText(kBanner, true);
  else
    loadLogo(program, "EMBLEM.ADD", 1);
  readOptions(program);
}

void finish(Program& program) {
  ConsoleServices& console = program.console;
  int lastRow = program.view.pageStep + 5;
  console.moveCursor(lastRow, 1);
  console.clearToEndOfLine();
  console.moveCursor(lastRow - 1, 1);
  if (!program.logoText.empty()) console.reloadStandardGlyphs();
}

}  // namespace

int runProgram(Program& program) {
  try {
    startUp(program);
    loadBuiltInDocument(program, program.defaults.fields[1], program.defaults.fields[2]);
    finish(program);
    program.console.leave();
    return 0;
  } catch (const ProgramExit& exit) {
    program.console.leave();
    return exit.status;
  } catch (...) {
    program.console.leave();  // the terminal comes back before any message
    throw;
  }
}

}  // namespace vuex
