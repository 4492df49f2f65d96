// vuex-pack: binds a text document into the VUEX viewer (see tools/pack.h).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack_command_line.h"
#include "tools/pack_files.h"
#include "tools/viewer_lookup.h"

namespace {

// Standard output is written through; a failed write (a full disk, the
// file-size limit, a closed pipe's reader) is a failure of the command.
bool flushStandardOutput() {
  std::cout.flush();
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !std::cout;
  return !failed;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef VUEX_INSTALLED_VIEWER
  vuex::pack::setInstalledViewerPath(VUEX_INSTALLED_VIEWER);
#endif
#ifdef VUEX_INSTALLED_WEB_VIEWER
  vuex::pack::setInstalledWebViewerPath(VUEX_INSTALLED_WEB_VIEWER);
#endif
  vuex::pack::ignoreWriteSignals();
  vuex::pack::writeConsolesAsText();
  std::vector<std::string> args = vuex::pack::commandArguments(argc, argv);
  std::string programName = args.empty() ? "vuex-pack" : args.front();
  if (!args.empty()) args.erase(args.begin());
  int status = vuex::pack::runPack(args, std::cout, std::cerr, programName, vuex::pack::standardErrorIsTerminal());
  if (!flushStandardOutput()) {
    int error = errno;
    std::cerr << vuex::pack::commandName(programName) << ": cannot write standard output: " << std::strerror(error)
              << "\n";
    if (status == 0) status = 1;
  }
  return status;
}
