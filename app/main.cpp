// The vuex program: the platform's terminal and host file system behind the viewer.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/program_start.h"
#include "viewer/cp437.h"
#include "viewer/host_terminal.h"

namespace {

// Output that could not be written (the usage screen to a full disk) fails
// the run, with the reason on standard error.
int checkedStatus(vuex::Terminal& terminal, int status) {
  std::string failure = terminal.outputFailure();
  if (failure.empty()) return status;
  std::fprintf(stderr, "vuex: cannot write standard output: %s\n", failure.c_str());
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  vuex::takeWriteSignalsAsErrors();
  std::unique_ptr<vuex::Terminal> terminal = vuex::makeHostTerminal();
  vuex::ConsoleServices console(*terminal);
  vuex::FileServices files;
  vuex::Program program(console, files);
  for (int i = 1; i < argc; ++i) {
    if (i > 1) program.commandTail += ' ';
    program.commandTail += argv[i];
  }
  try {
    return checkedStatus(*terminal, vuex::runProgram(program));
  } catch (const std::exception& error) {
    console.leave();  // the message must come after the terminal is back
    // The message may hold host text, such as the terminal type: no raw control bytes.
    std::fprintf(stderr, "vuex: %s\n", vuex::plainLineText(error.what(), vuex::localeIsUtf8()).c_str());
    return 1;
  }
}
