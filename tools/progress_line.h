// A progress line on standard error for work that takes long: shown only on a
// terminal, only once the work has run for half a second, at most ten times a
// second, and erased when the work is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace vuex::pack {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // what: the text before the percentage, e.g. "vuex-pack: binding notes.txt".
  // The line shows only when onTerminal is true.
  ProgressLine(std::string what, std::ostream& out, bool onTerminal, Clock clock = std::chrono::steady_clock::now);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // done of total units of work are done.
  void update(uint64_t done, uint64_t total);
  // Erases the line if it was shown (also done by the destructor).
  void finish();

 private:
  std::string what_;
  std::ostream& out_;
  bool onTerminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_, lastShown_;
  bool shown_ = false;
  int lastPercent_ = -1;
};

}  // namespace vuex::pack
