// The user's choices, filled at start and only read afterwards.
#pragma once

#include <string>
#include <string_view>

namespace vuex {

struct Program;

struct Settings {
  int startLine = 1;
  bool monochrome = false;
  bool dosAccess = true;
  bool skipSettingsFile = false;
  std::string printerPort = "LPT1:";
  std::string initNarrow;
  std::string initWide;
  std::string afterFile = "\f";
  std::string afterPart = "\f";
};

// Both halves of reading the options: arguments, colour set, ruler, settings
// file, attribute bytes. May end the program through the usage screen.
void readOptions(Program& program);

// Second half of readOptions (colour set and later steps are called from it).
void chooseColorSet(Program& program);
void readSettingsFile(Program& program);
void computeAttributes(Program& program);
std::string printerStringNotation(std::string_view value);

}  // namespace vuex
