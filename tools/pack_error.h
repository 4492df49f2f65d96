// The builder's two kinds of failure, and the step that names the file a
// failure is about.
#pragma once

#include <stdexcept>
#include <string>

#include "document/fatal_error.h"

namespace vuex::pack {

// A failure the user is told about; the message names what is wrong. It is
// a FatalError, as the program file's readers throw, so one catch takes both.
struct PackError : FatalError {
  using FatalError::FatalError;
};
// Wrong usage of the command (exit status 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs a step whose errors, its own or the program file's, are named by the file.
template <typename Step>
auto aboutFile(const std::string& path, Step step) {
  try {
    return step();
  } catch (const FatalError& error) {
    throw PackError(path + ": " + error.what());
  }
}

}  // namespace vuex::pack
