// The progress line of long builds: when it shows, what it shows, and that it
// is erased.
#include "tools/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vuex::pack {
namespace {

using namespace std::chrono_literals;

struct Step {
  std::chrono::milliseconds at;
  uint64_t done;
};

std::string run(bool onTerminal, const std::vector<Step>& steps) {
  std::ostringstream out;
  std::chrono::steady_clock::time_point now{};
  {
    ProgressLine line("vuex-pack: binding notes", out, onTerminal, [&] { return now; });
    for (const Step& step : steps) {
      now = std::chrono::steady_clock::time_point{} + step.at;
      line.update(step.done, 200);
    }
  }
  return out.str();
}

TEST(ProgressLine, ShowsOnlyOnATerminalForLongWorkAndIsErased) {
  const std::string erase = "\r\x1b[K";
  struct Case {
    const char* what;
    bool onTerminal;
    std::vector<Step> steps;
    std::string shown;
  } cases[] = {
      {"not a terminal", false, {{600ms, 20}, {900ms, 100}}, ""},
      {"done within half a second", true, {{100ms, 50}, {499ms, 200}}, ""},
      {"long work", true, {{100ms, 10}, {600ms, 40}, {800ms, 100}, {1000ms, 200}},
       erase + "vuex-pack: binding notes: 20%" + erase + "vuex-pack: binding notes: 50%" + erase +
           "vuex-pack: binding notes: 100%" + erase},
      {"at most ten times a second", true, {{600ms, 40}, {650ms, 100}, {699ms, 120}, {701ms, 140}},
       erase + "vuex-pack: binding notes: 20%" + erase + "vuex-pack: binding notes: 70%" + erase},
      {"the same percentage once", true, {{600ms, 40}, {800ms, 41}, {1000ms, 41}},
       erase + "vuex-pack: binding notes: 20%" + erase},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.onTerminal, c.steps), c.shown) << c.what;
}

}  // namespace
}  // namespace vuex::pack
