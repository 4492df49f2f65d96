// Standard input spooled to a temporary file for the readers that need a path.
#include "tools/input_file.h"

#include "tools/atomic_file.h"
#include "tools/pack_files.h"

namespace vuex::pack {

InputFile::InputFile(const std::string& argument) : path_(argument) {
  if (argument != "-") return;
  std::string bytes = readFile("-");
  path_ = reserveTemporaryFile("vuex-pack-stdin-");
  temporary_ = true;
  try {
    writeFileAtomically(path_, bytes, 0600);
  } catch (const PackError&) {
    removeFile(path_);  // the destructor does not run for a constructor that throws
    throw;
  }
}

InputFile::~InputFile() {
  if (temporary_) removeFile(path_);
}

std::string InputFile::renamed(std::string message) const {
  if (!temporary_) return message;
  const std::string name = "standard input";
  for (size_t at = message.find(path_); at != std::string::npos; at = message.find(path_, at + name.size()))
    message.replace(at, path_.size(), name);
  return message;
}

}  // namespace vuex::pack
