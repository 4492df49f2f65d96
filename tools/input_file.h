// A file that a command reads by name: a path, or "-" for standard input,
// which is copied once into a temporary file so that readers that open and
// seek a file by its path read it too.
#pragma once

#include <string>

#include "tools/pack_error.h"

namespace vuex::pack {

class InputFile {
 public:
  explicit InputFile(const std::string& argument);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The path to open.
  const std::string& path() const { return path_; }

  // Runs step(path()); in the messages of its errors the temporary copy is
  // called "standard input".
  template <typename Step>
  auto read(Step step) const {
    try {
      return step(path_);
    } catch (const PackError& error) {
      throw PackError(renamed(error.what()));
    }
  }

 private:
  std::string renamed(std::string message) const;

  std::string path_;
  bool temporary_ = false;
};

}  // namespace vuex::pack
