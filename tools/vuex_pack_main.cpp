// vuex-pack: binds a text document into the VUEX viewer (see tools/pack.h).
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return vuex::pack::runPack(args, std::cout, std::cerr, argc > 0 ? argv[0] : "vuex-pack");
}
