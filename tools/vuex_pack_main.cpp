// vuex-pack: binds a text document into the VUEX viewer (see tools/pack.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack.h"
#include "tools/viewer_lookup.h"

int main(int argc, char** argv) {
#ifdef VUEX_INSTALLED_VIEWER
  vuex::pack::setInstalledViewerPath(VUEX_INSTALLED_VIEWER);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  return vuex::pack::runPack(args, std::cout, std::cerr, argc > 0 ? argv[0] : "vuex-pack");
}
