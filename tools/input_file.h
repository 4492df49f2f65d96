// A file that a command reads by name: a path, or "-" for standard input,
// which is copied once into a temporary file so that readers that open and
// seek a file by its path read it too. A web page is read as the program
// file it carries, taken out into a temporary file the same way.
#pragma once

#include <cstddef>
#include <optional>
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

  // For a web page: the sizes of the program file it carries and of that
  // file gzip-compressed, as its payload holds it.
  struct PageSizes {
    size_t program = 0;
    size_t compressed = 0;
  };
  const std::optional<PageSizes>& page() const { return page_; }

  // Runs step(path()); in the messages of its errors the temporary copy is
  // called by the argument's name ("standard input" for "-").
  template <typename Step>
  auto read(Step step) const {
    try {
      return step(path_);
    } catch (const PackError& error) {
      throw PackError(renamed(error.what()));
    }
  }

 private:
  void spool(const std::string& bytes, const std::string& prefix);
  std::string renamed(std::string message) const;

  std::string name_;  // what messages call the file
  std::string path_;
  bool temporary_ = false;
  std::optional<PageSizes> page_;
};

}  // namespace vuex::pack
