// The program context: every program-wide record and the two platform
// services, gathered so that a command that works on the whole program takes
// one reference and a test can build a fresh program.
#pragma once

#include <string>

#include "app/defaults_block.h"
#include "app/settings.h"
#include "document/file_services.h"
#include "document/line_index.h"
#include "viewer/console_services.h"
#include "viewer/view_state.h"

namespace vuex {

struct Program {
  Program(ConsoleServices& consoleServices, FileServices& fileServices)
      : console(consoleServices), files(fileServices) {}

  ConsoleServices& console;
  FileServices& files;
  Settings settings;
  ColorScheme colors;
  DocumentState document;
  LineIndex lineIndex;
  ViewState view;
  DefaultsBlock defaults = compiledDefaults();
  std::string logoText;     // the text that shows the logo; empty when none was loaded
  std::string commandTail;  // the program's arguments joined by single blanks
  // False where the host has no shell to hand the screen to (the web page):
  // Alt-J is then refused as /-DOS refuses it, whatever the options say.
  bool hostHasShell = true;
  int exitStatus = 0;
};

// Ends the program with an exit status (the usage screen).
struct ProgramExit {
  int status;
};

}  // namespace vuex
