// Writing a file beside the one it replaces, and renaming it into place.
#include "output/replacement_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vuex {

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int createBeside(const std::string& finalPath, const std::string& namePrefix, std::string& temporaryPath) {
  temporaryPath = directoryOf(finalPath) + "/" + namePrefix + "XXXXXX";
  return mkostemp(temporaryPath.data(), O_CLOEXEC);
}

int renameIntoPlace(int fd, const std::string& temporaryPath, const std::string& finalPath) {
  int error = fsync(fd) == 0 ? 0 : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporaryPath.c_str(), finalPath.c_str()) != 0) error = errno;
  if (error != 0) return error;
  // The rename itself reaches the disk with the directory.
  int directory = open(directoryOf(finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return 0;
}

}  // namespace vuex
