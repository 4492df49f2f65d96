// Standard input spooled to a temporary file for the readers that need a path.
#include "tools/input_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vuex::pack {

InputFile::InputFile(const std::string& argument) : path_(argument) {
  if (argument != "-") return;
  std::string bytes = readFile("-");
  std::string pattern = (std::filesystem::temp_directory_path() / "vuex-pack-stdin-XXXXXX").string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw PackError("cannot keep standard input in " + pattern + ": " + std::strerror(errno));
  ::close(fd);
  path_ = pattern;
  temporary_ = true;
  writeFileAtomically(path_, bytes, 0600);
}

InputFile::~InputFile() {
  if (temporary_) ::unlink(path_.c_str());
}

std::string InputFile::renamed(std::string message) const {
  if (!temporary_) return message;
  const std::string name = "standard input";
  for (size_t at = message.find(path_); at != std::string::npos; at = message.find(path_, at + name.size()))
    message.replace(at, path_.size(), name);
  return message;
}

}  // namespace vuex::pack
