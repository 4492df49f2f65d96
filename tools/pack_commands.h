// The commands of vuex-pack, each run with its words already read (see
// tools/pack_command_line.cpp for the table of commands, options and help):
// build, info, patch and emblem (tools/pack_commands.cpp); extract and import
// are declared beside their libraries (tools/pack_extract.h, pack_import.h).
#pragma once

#include <iosfwd>
#include <string>

#include "tools/pack_options.h"

namespace vuex::pack {

// Where a command writes and what it may show.
struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
  bool progressShown = false;  // standard error is a terminal: long work shows a progress line
};

// Each takes the command's one file as parsed.files[0] and returns the exit
// status; failures are thrown as PackError, wrong usage as UsageError.
int runBuild(const ParsedOptions& parsed, CommandStreams& streams);
int runInfo(const ParsedOptions& parsed, CommandStreams& streams);
int runPatch(const ParsedOptions& parsed, CommandStreams& streams);
int runEmblem(const ParsedOptions& parsed, CommandStreams& streams);

// What messages call a file argument: "standard input" for "-".
std::string fileName(const std::string& argument);

}  // namespace vuex::pack
