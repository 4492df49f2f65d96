// The user's choices, filled at start and only read afterwards.
#pragma once

#include <string>
#include <string_view>

namespace vuex {

struct ColorScheme;
class ConsoleServices;
class FileServices;

struct Settings {
  int startLine = 1;
  bool monochrome = false;
  bool dosAccess = true;
  bool skipSettingsFile = false;
  bool documentBuild = false;  // "." was read: the usage screen shows a document build's syntax
  std::string printerPort = "LPT1:";
  std::string initNarrow;
  std::string initWide;
  std::string afterFile = "\f";
  std::string afterPart = "\f";
};

// The colour or the monochrome set of colour pairs, as settings choose.
void chooseColorSet(const Settings& settings, ColorScheme& colors);
// Reads the first VUEX.INI of its three places into settings and colours (a
// folder that is two of the places is looked at once); prints its "Using"
// line and any invalid records on the console, and one line, within a row,
// for each file found and not read.
void readSettingsFile(FileServices& files, ConsoleServices& console, Settings& settings, ColorScheme& colors);
// The attribute byte of each colour pair from its foreground and background.
void computeAttributes(ColorScheme& colors);
// The bytes a printer string of the settings file stands for: "/ddd" is one
// byte, "(NONE)" none.
std::string printerStringNotation(std::string_view value);

}  // namespace vuex
