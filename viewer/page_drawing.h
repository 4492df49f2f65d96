// Screen layout and page drawing: the fixed texts, the ruler and drawPage.
#pragma once

#include <string>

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
// Rebuilds the whole screen for view.topLine.
void drawPage(Program& program);

}  // namespace vuex
