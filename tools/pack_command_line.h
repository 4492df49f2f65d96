// The vuex-pack command as a whole (tools/pack_command_line.cpp): its words
// read, the command run, wrong usage and failures told.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vuex::pack {

// Runs the command: args are the arguments after the program name;
// programName is argv[0] (a base name of "patchkit" runs patch);
// errIsTerminal lets long builds show a progress line on err. Returns the
// exit status: 0 done, 1 bad input or a failed read or write (nothing
// written), 2 wrong usage.
int runPack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& programName = "vuex-pack", bool errIsTerminal = false);
// The name the command's messages begin with: "patchkit" when it runs under
// that name, else "vuex-pack".
std::string commandName(const std::string& programName);

}  // namespace vuex::pack
