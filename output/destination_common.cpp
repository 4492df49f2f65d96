// What copy and print targets have alike on every platform: which kind a
// name opens, moving a target, its end, the status row text of a failure,
// and what undoes a failed copy.
#include <algorithm>
#include <string>
#include <utility>

#include "output/destination.h"
#include "output/destination_platform.h"

namespace vuex {

// Every handle passes to the new target; the old one is left with none.
Destination::Destination(Destination&& other) noexcept
    : name(std::move(other.name)),
      failure(std::move(other.failure)),
      fd(other.fd),
      spooler(other.spooler),
      printer(other.printer),
      finalPath(std::move(other.finalPath)),
      tempPath(std::move(other.tempPath)),
      appending(other.appending),
      oldSize(other.oldSize),
      reachedSize(other.reachedSize),
      created(other.created),
      backupFd(other.backupFd),
      program(other.program) {
  other.fd = -1;
  other.backupFd = -1;
  other.spooler = -1;
  other.printer = nullptr;
  other.tempPath.clear();
  other.appending = false;
  other.created = false;
}

Destination::~Destination() { abandonDestination(*this); }

Destination openDestination(Program& program, const std::string& name, char fileMode) {
  Destination target;
  target.name = name;
  if (name.empty())
    target.failure = destinationFailure(name, "");  // no printer port is set
  else if (name.back() == ':')
    openDeviceTarget(program, target, name);
  else
    openFileTarget(program, target, name, fileMode);
  return target;
}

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


std::string undoTarget(Destination& target) {
  if (target.appending) return undoAppend(target, openFileSize(target.fd), cutBackAppend);
  if (target.backupFd >= 0) return restoreInPlace(target) ? kFileUnchanged : "";
  if (!target.tempPath.empty()) return kFileUnchanged;
  return "";
}

}  // namespace vuex
