// Screen layout and page drawing: the fixed texts, the ruler and drawPage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vuex {

struct Program;

inline constexpr const char* kLegendPlain =
    "== Press F1 for Help, Esc to Quit ==============================================";
inline constexpr const char* kStatusTemplate =
    "==\\                           \\ \\            \\ Line #####:##### Col ####:####===";

std::string legendLineText(bool mousePresent);
std::string messageTemplateText();
std::string buildRulerBase();
// Brings rulerLine up to date for leftColumn.
void updateRuler(Program& program);
// The formatted status line cut to 80 columns without losing a digit: the
// closing "=" go first, then the title field from its end (its padding first).
std::string fitStatusLine(std::string status, std::string_view templ);
// Rebuilds the whole screen for view.topLine.
void drawPage(Program& program);

}  // namespace vuex
