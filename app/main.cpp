// The vuex program: the platform's terminal and host file system behind the viewer.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/program_start.h"
#include "viewer/cp437.h"
#include "viewer/host_terminal.h"

int main(int argc, char** argv) {
  std::unique_ptr<vuex::Terminal> terminal = vuex::makeHostTerminal();
  vuex::ConsoleServices console(*terminal);
  vuex::FileServices files;
  vuex::Program program(console, files);
  for (int i = 1; i < argc; ++i) {
    if (i > 1) program.commandTail += ' ';
    program.commandTail += argv[i];
  }
  try {
    return vuex::runProgram(program);
  } catch (const std::exception& error) {
    console.leave();  // the message must come after the terminal is back
    // The message may hold host text, such as the terminal type: no raw control bytes.
    std::fprintf(stderr, "vuex: %s\n", vuex::plainLineText(error.what(), vuex::localeIsUtf8()).c_str());
    return 1;
  }
}
