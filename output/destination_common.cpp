// What copy and print targets have alike on every platform: which kind a
// name opens, moving a target, its end, the status row text of a failure,
// and what undoes a failed copy.
#include <algorithm>
#include <string>
#include <utility>

#include "app/program.h"
#include "document/transliteration.h"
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
      program(other.program),
      newFile(other.newFile),
      device(other.device),
      inode(other.inode),
      patience(other.patience),
      activity(std::move(other.activity)),
      waitShown(other.waitShown),
      waitStart(other.waitStart),
      keptKeys(std::move(other.keptKeys)),
      spoolerErrors(other.spoolerErrors),
      spoolerOutput(std::move(other.spoolerOutput)) {
  other.fd = -1;
  other.spoolerErrors = -1;
  other.keptKeys.clear();
  other.backupFd = -1;
  other.spooler = -1;
  other.printer = nullptr;
  other.tempPath.clear();
  other.appending = false;
  other.created = false;
}

Destination::~Destination() {
  abandonDestination(*this);
  if (program != nullptr && !keptKeys.empty()) program->console.keepKeys(keptKeys);
}

namespace {

void openFile(Program& program, Destination& target, const std::string& name, const TargetFile& file,
              char fileMode) {
  if (name.find_first_of("*?") != std::string::npos)
    target.failure = destinationFailure(name, "not a single file name");
  else if (!file.rivals.empty())
    target.failure = rivalsMessage(file.rivals, "");
  else if (!file.refusal.empty())
    target.failure = destinationFailure(name, file.refusal);
  else
    openFileTarget(program, target, name, file, fileMode);
}

}  // namespace

Destination openDestination(Program& program, const std::string& name, char fileMode, const TargetFile* file) {
  Destination target;
  target.name = name;
  target.program = &program;
  if (name.empty())
    target.failure = destinationFailure(name, "");  // no printer port is set
  else if (name.back() == ':')
    openDeviceTarget(program, target, name);
  else if (file != nullptr)
    openFile(program, target, name, *file, fileMode);
  else
    openFile(program, target, name, findTargetFile(program, name), fileMode);
  return target;
}

// "Several files match: a, b, ..." and the tail, the names sorted and cut
// with ", ..." where the next one no longer fits the row.
std::string rivalsMessage(const std::vector<std::string>& rivals, const std::string& tail) {
  std::vector<std::string> names = rivals;
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = hostTextToCp437(name);  // host spellings, their case kept
  const std::string head = "Several files match: ";
  const std::string more = ", ...";
  const size_t room = 80 - head.size() - tail.size();
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string next = (i == 0 ? "" : ", ") + names[i];
    size_t reserve = i + 1 < names.size() ? more.size() : 0;
    if (list.size() + next.size() + reserve > room) {
      list += i == 0 ? names[0].substr(0, room - 3) + "..." : more;
      break;
    }
    list += next;
  }
  return head + list + tail;
}

namespace {

constexpr size_t kRowWidth = 80;

}  // namespace

std::string destinationFailure(const std::string& name, const std::string& reason) {
  if (name.empty()) return "No printer port is set";
  std::string tail = " - " + hostTextToCp437(reason);
  std::string shown = hostNameForScreen(name);
  const size_t room = kRowWidth - std::min<size_t>(tail.size(), 50) - 13;  // "Cannot write " is 13
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  return "Cannot write " + shown + tail;
}

std::string waitingText(const std::string& activity, const std::string& name, const std::string& waitedFor) {
  std::string hint = " - waiting for " + waitedFor + "; Esc stops it";
  std::string head = activity.empty() ? "Writing to " + hostNameForScreen(name) : activity;
  if (head.size() + hint.size() > kRowWidth)
    head = head.substr(0, kRowWidth - std::min(hint.size() + 3, kRowWidth)) + "...";
  return head + hint;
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
