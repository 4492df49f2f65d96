// The status row text for a copy or print target that failed, and what a
// failed append may undo, the same on every platform.
#include <algorithm>
#include <string>

#include "output/destination.h"

namespace vuex {

std::string destinationFailure(const std::string& name, const std::string& reason) {
  if (name.empty()) return "No printer port is set";
  std::string tail = " - " + reason;
  std::string shown = name;
  const size_t room = 80 - std::min<size_t>(tail.size(), 50) - 13;  // "Cannot write " is 13
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return "Cannot write " + shown + tail;
}

std::string undoAppend(Destination& target, std::int64_t sizeNow, bool (*cutBack)(Destination&)) {
  bool untouched = sizeNow == target.reachedSize && cutBack(target);
  target.appending = false;
  target.created = false;
  return untouched ? kFileUnchanged : kFileChangedElsewhere;
}

}  // namespace vuex
