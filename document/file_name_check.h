// File name checking (the module EXTFSPEC): an MS-DOS name checked and fully qualified.
#pragma once

#include <string>

namespace vuex {

class FileServices;

struct QualifiedName {
  std::string name;
  int status = 0;  // 0 ok, -1 malformed, 1 no such drive, 2 no such directory
};

QualifiedName qualifyFileName(FileServices& files, const std::string& name, const std::string& defaultExtension);

}  // namespace vuex
