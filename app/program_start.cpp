// Program start and end: the start-up steps in their fixed order, the viewer,
// then the tidy-up of the bottom rows.
#include "app/program_start.h"

#include <algorithm>

#include "app/command_line.h"
#include "app/logo_glyphs.h"
#include "app/program.h"
#include "app/settings.h"
#include "document/builtin_document.h"
#include "viewer/page_drawing.h"

namespace vuex {

namespace {

constexpr const char* kBanner = "VUEX file viewer               Last revised 07/15/93    Reading file...";

void startUp(Program& program) {
  ConsoleServices& console = program.console;
  prepareProgram(program);
  console.clearScreen();
  program.defaults = readDefaultsBlock(program.files.programHostPath());
  if (program.defaults.buildName() == "VUEX")
    console.printText(kBanner, true);
  else
    program.logoText = loadLogo(console, program.files, "EMBLEM.ADD", 1);
  readOptions(program);
}

void finish(Program& program) {
  ConsoleServices& console = program.console;
  int lastRow = statusRow(program.view);
  console.moveCursor(lastRow, 1);
  console.clearToEndOfLine();
  console.moveCursor(lastRow - 1, 1);
  if (!program.logoText.empty()) console.reloadStandardGlyphs();
}

}  // namespace

void prepareProgram(Program& program) {
  ConsoleServices& console = program.console;
  std::fill(program.lineIndex.entries.begin(), program.lineIndex.entries.end(), 0);  // in place: no second 64 KB table
  int rows = console.startScreenRows();
  program.view.startPageStep = program.view.pageStep = rows - 5;
  if (rows != console.screenRows()) console.setScreenRows(rows);
  // The legend's mouse variant follows from the button count (legendLineText),
  // which the page asks first, after the screen is taken.
  console.mouseResetWhenNeeded(1, 6);
}

void readOptions(Program& program) {
  Settings& settings = program.settings;
  settings = Settings{};
  settings.startLine = 1;
  readArguments(program);
  chooseColorSet(settings, program.colors);
  resetRuler(program.view);
  program.lineIndex[0] = -1;  // textBase - 1 while no document is loaded
  if (!settings.skipSettingsFile) readSettingsFile(program.files, program.console, settings, program.colors);
  if (!program.hostHasShell) settings.dosAccess = false;
  computeAttributes(program.colors);
}

int runProgram(Program& program) {
  try {
    startUp(program);
    // The whole session: the document is read and opened for viewing, which
    // draws the first page and runs the command loop until the reader leaves.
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
