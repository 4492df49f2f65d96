// The vuex program as a web page: the page's terminal and the files of its
// memory file system behind the viewer. The loader (web/loader.js) gives the
// command tail from the page address as the arguments; the page has no shell.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/program_start.h"
#include "viewer/cp437.h"
#include "viewer/host_terminal.h"

namespace {

int run(int argc, char** argv) {
  std::unique_ptr<vuex::Terminal> terminal = vuex::makeHostTerminal();
  vuex::ConsoleServices console(*terminal);
  vuex::FileServices files;
  vuex::Program program(console, files);
  program.hostHasShell = false;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) program.commandTail += ' ';
    program.commandTail += argv[i];
  }
  try {
    return vuex::runProgram(program);
  } catch (const std::exception& error) {
    console.leave();
    // The loader shows standard error in the page.
    std::fprintf(stderr, "vuex: %s\n", vuex::plainLineText(error.what(), vuex::localeIsUtf8()).c_str());
    return 1;
  }
}

}  // namespace

// Once main has waited for a key, its return reaches no one (the wait
// unwound the call that started it), so the program ends through exit,
// which tells the page the status.
int main(int argc, char** argv) { std::exit(run(argc, argv)); }
