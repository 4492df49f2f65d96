// The logo glyphs carried in the first appended block.
#pragma once

#include <string>

namespace vuex {

class ConsoleServices;
class FileServices;

// Loads the logo block's glyphs into the console (a VGA only) and returns the
// text that shows them; empty when no logo was loaded.
std::string loadLogo(ConsoleServices& console, FileServices& files, const std::string& hostFileName, int blockNumber);

}  // namespace vuex
