// The progress line: "\r" and the text, rewritten in place; erased at the end.
#include "tools/progress_line.h"


namespace vuex::pack {
namespace {

constexpr auto kQuietTime = std::chrono::milliseconds(500);
constexpr auto kInterval = std::chrono::milliseconds(100);
constexpr const char* kEraseLine = "\r\x1b[K";

}  // namespace

ProgressLine::ProgressLine(std::string what, std::ostream& out, bool onTerminal, Clock clock)
    : what_(std::move(what)), out_(out), onTerminal_(onTerminal), clock_(std::move(clock)), start_(clock_()) {}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::update(uint64_t done, uint64_t total) {
  if (!onTerminal_ || total == 0) return;
  auto now = clock_();
  if (now - start_ < kQuietTime) return;
  int percent = static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
  if (percent == lastPercent_ || (shown_ && now - lastShown_ < kInterval)) return;
  out_ << kEraseLine << what_ << ": " << percent << "%" << std::flush;
  shown_ = true;
  lastShown_ = now;
  lastPercent_ = percent;
}

void ProgressLine::finish() {
  if (!shown_) return;
  out_ << kEraseLine << std::flush;
  shown_ = false;
}


}  // namespace vuex::pack
