// Screen layout and page drawing: the fixed texts, the ruler and drawPage.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "document/line_index.h"
#include "viewer/console_services.h"
#include "viewer/view_state.h"

namespace vuex {

inline constexpr const char* kLegendPlain =
    "== Press F1 for Help, Esc to Quit ==============================================";
inline constexpr const char* kStatusTemplate =
    "==\\                           \\ \\            \\ Line #####:##### Col ####:####===";

// The fixed texts of row 1 and of the status row's messages.
const std::string& legendLineText(bool mousePresent);
const std::string& messageTemplateText();
std::string buildRulerBase();
// The ruler as start-up leaves it: off, never built, its pattern ready.
void resetRuler(ViewState& view);
// Brings rulerLine up to date for leftColumn.
void updateRuler(ViewState& view);
// The formatted status line cut to 80 columns without losing a digit: the
// closing "=" go first, then the title field from its end (its padding first).
std::string fitStatusLine(std::string status, std::string_view templ);
// The last document line on the page that starts at view.topLine.
inline int lastPageLine(const ViewState& view, int lineCount) {
  return std::min(view.topLine + view.pageStep + 2, lineCount);
}
// Rebuilds the whole screen for view.topLine: the legend (the mouse variant
// when the console has a mouse) or the ruler, the page's lines and the status
// line. Writes the screen and the view's ruler and read-ahead window.
void drawPage(ConsoleServices& console, ViewState& view, const DocumentState& document, const LineIndex& lineIndex,
              const ColorScheme& colors);

}  // namespace vuex
