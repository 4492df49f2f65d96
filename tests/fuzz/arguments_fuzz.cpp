// Fuzz target: the input is an options field and a command tail, read as the
// argument list (argument text, the seven places, the options themselves).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "viewer/memory_terminal.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "arguments_fuzz: %s\n", what);
  std::abort();
}

// The seven places: filled from the front, without blanks.
void checkPlaces(const std::vector<std::string>& places) {
  require(places.size() == 7, "not seven places");
  bool emptySeen = false;
  for (const std::string& place : places) {
    require(place.find(' ') == std::string::npos, "a blank inside an argument");
    require(!emptySeen || place.empty(), "an argument after an empty place");
    emptySeen = emptySeen || place.empty();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // First byte: how many of the following bytes form the options value (at most 25).
  size_t optionLength = size == 0 ? 0 : std::min<size_t>(data[0] % 26, size - 1);
  std::string options(bytes.substr(size == 0 ? 0 : 1, optionLength));
  std::string tail(bytes.substr(std::min(size, 1 + optionLength)));

  std::string text = vuex::argumentText(options, tail);
  require(text.compare(0, options.size(), options) == 0 && text[options.size()] == ' ',
          "the argument text does not start with the options and a blank");
  require(text.find('\r', options.size()) == std::string::npos, "a carriage return in the tail");
  checkPlaces(vuex::splitArguments(text));
  checkPlaces(vuex::splitArguments(bytes));

  vuex::MemoryTerminal terminal;
  vuex::ConsoleServices console(terminal);
  vuex::FileServices files;
  vuex::Program program(console, files);
  program.defaults.fields[3] = ">>>>" + options + std::string(25 - options.size(), ' ') + "<<<<";
  program.commandTail = tail;
  try {
    vuex::readArguments(program);
  } catch (const vuex::ProgramExit& exit) {
    require(exit.status == 0 || exit.status == 1, "an exit status other than 0 or 1");
    require(!terminal.plainOutput.empty(), "the program ended without the usage screen");
    return 0;
  }
  require(program.settings.startLine >= 1 && program.settings.startLine <= 32767, "start line out of range");
  return 0;
}
