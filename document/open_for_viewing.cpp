// Opening the loaded document for viewing, and closing it afterwards.
#include "document/open_for_viewing.h"

#include <algorithm>

#include "app/program.h"
#include "viewer/command_loop.h"
#include "viewer/page_drawing.h"

namespace vuex {

void openForViewing(Program& program, int startLine) {
  ViewState& view = program.view;
  view.leftColumn = 1;
  // The viewer needs a top line of at least 1 (an empty document shows line 0).
  view.topLine = std::min(std::max(startLine, 1), program.document.lineCount);
  program.console.setColors(program.colors.normal.foreground, program.colors.normal.background);
  view.windowFirst = view.windowLast = 0;
  view.windowText.clear();
  program.console.enterFullScreen();
  drawPage(program.console, view, program.document, program.lineIndex, program.colors);
  runCommandLoop(program);
  program.document.source.close();
}

}  // namespace vuex
