// The argument list: the options field and the command tail read as one list
// of seven places, and the usage screen that ends the program.
#include "app/command_line.h"

#include <algorithm>

#include "app/program.h"
#include "document/text_utilities.h"
#include "viewer/console_services.h"

namespace vuex {
namespace {

constexpr int kArgumentPlaces = 7;
constexpr int kHighestStartLine = 32767;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool onlyAsterisks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '*'; });
}

// The start line of "/number": nearest whole line, kept within 1..32767 so
// that the viewer always gets a line it can show (it cuts to the last line).
int startLineOf(double number) {
  if (number >= kHighestStartLine) return kHighestStartLine;
  long long line = roundHalfEven(number);
  return static_cast<int>(std::clamp<long long>(line, 1, kHighestStartLine));
}

bool isLineNumber(std::string_view argument) {
  return startsWith(argument, "/") && leadingNumber(argument.substr(1)) > 0;
}

void printLines(Program& program, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) program.console.printText(line, true);
}

void printDocumentSyntax(Program& program) {
  printLines(program, {"  " + program.defaults.buildName() + " [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] ",
                       "    [ /DOS | /-DOS ] [ /Pport ] [ /-I ] [ /? ]", "where:"});
}

void printViewerSyntax(Program& program) {
  printLines(program, {"  VUEX [ filespec | @filename ] [ /line ] [ /Pport ] [ /-I ] ",
                       "    [ /DOS | /-DOS ] [ /MONO | /-MONO | /COLOR | /-COLOR ][ /? ]", "where:",
                       "  filespec is the name of the file you want to view.  Can include drive",
                       "         and path information if desired.  Defaults to every *.DOC, *.TXT,",
                       "         and *.BAT file in the default subdirectory"});
}

void printOptionLines(Program& program) {
  printLines(program, {"  /line  says to put the given line number at the top of the screen.",
                       "         Defaults to /1",
                       "  /Pport is the printer location.  Normally defaults to /PLPT1: ",
                       "         Default can be overwritten by PATCHKIT.EXE or VUEX.INI file",
                       "  /-I    skip reading VUEX.INI file if one found (see VUEX.DOC)",
                       "  /MONO or /-COLOR  forces monochrome mode",
                       "  /-MONO or /COLOR  switches to color mode and is typically the default,",
                       "         PATCHKIT-able",
                       "  /DOS   allows access to DOS functions.  Normally the default but can be",
                       "         overridden using PATCHKIT.EXE",
                       "  /-DOS  prohibits access to DOS functions (Alt-J).  Configurable.",
                       "  /? or /HELP or HELP gives you this syntactical help",
                       "",
                       "Once you're in the program, press F1 to see a list of key options."});
}

// A second filespec: named, then the usage screen with status 1.
void rejectArgument(Program& program, const std::string& argument) {
  program.console.printText("Unexpected parameter \"" + argument + "\"", true);
  program.exitStatus = 1;
  showUsageScreen(program);
}

// Applies one argument by the tests in their order; fileSpecTaken carries
// whether a filespec has been taken already.
void readArgument(Program& program, std::string argument, bool& fileSpecTaken) {
  if (startsWith(argument, "-")) argument[0] = '/';
  if (argument.empty() || onlyAsterisks(argument)) return;
  Settings& settings = program.settings;
  if (argument == "/?" || argument == "/HELP" || argument == "HELP") {
    showUsageScreen(program);
  } else if (argument == "/MONO" || argument == "/-COLOR") {
    settings.monochrome = true;
  } else if (argument == "/-MONO" || argument == "/COLOR") {
    settings.monochrome = false;
  } else if (startsWith(argument, "/P")) {
    settings.printerPort = argument.substr(2);
  } else if (isLineNumber(argument)) {
    settings.startLine = startLineOf(leadingNumber(std::string_view(argument).substr(1)));
  } else if (argument == ".") {
    settings.documentBuild = true;
  } else if (argument == "/-I") {
    settings.skipSettingsFile = true;
  } else if (argument == "/DOS") {
    settings.dosAccess = true;
  } else if (argument == "/-DOS") {
    settings.dosAccess = false;
  } else if (startsWith(argument, "@")) {
    // A list file name: accepted, with no effect on the built-in document.
  } else if (!fileSpecTaken) {
    fileSpecTaken = true;
  } else {
    rejectArgument(program, argument);
  }
}

}  // namespace

std::string argumentText(const std::string& options, std::string_view commandTail) {
  size_t end = commandTail.find_first_of(std::string_view("\r\0", 2));
  std::string tail(trimLeadingBlanks(commandTail.substr(0, end)));
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return options + " " + tail;
}

std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> places(kArgumentPlaces);
  std::string_view rest = trimBlanks(text);
  for (int place = 0; place < kArgumentPlaces && !rest.empty(); ++place) {
    size_t blank = rest.find(' ');
    places[place] = std::string(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view{} : trimLeadingBlanks(rest.substr(blank + 1));
  }
  return places;
}

void readArguments(Program& program) {
  std::string text = argumentText(program.defaults.defaultOptions(), program.commandTail);
  bool fileSpecTaken = false;
  for (const std::string& argument : splitArguments(text)) readArgument(program, argument, fileSpecTaken);
}

void showUsageScreen(Program& program) {
  program.console.printText(
      program.defaults.buildName() + " file viewer by the VUEX developers, VUEX Project.  Command syntax:", true);
  if (program.settings.documentBuild) {
    printDocumentSyntax(program);
  } else {
    printViewerSyntax(program);
  }
  printOptionLines(program);
  throw ProgramExit{program.exitStatus};
}

}  // namespace vuex
