// The help screen shown by F1.
#pragma once

#include <string>

#include "viewer/console_services.h"
#include "viewer/view_state.h"

namespace vuex {

// The credit line for the current row count (logo text between its parts on 25 rows).
std::string creditLine(const ViewState& view, const std::string& logoText);
// Shows the keys, the marked range and the last search until a key or a click.
void showHelpScreen(ConsoleServices& console, const ViewState& view, const std::string& logoText);

}  // namespace vuex
