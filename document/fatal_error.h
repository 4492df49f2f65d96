// The error that ends the program with a message: its own file is damaged or
// was cut short while it was read.
#pragma once

#include <stdexcept>

namespace vuex {

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace vuex
