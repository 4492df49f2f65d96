// What copy and print destinations have alike on every platform: which kind
// a name opens, the life cycle of an open destination (write, close, abandon,
// undo) over the platform's steps (output/destination_platform.h), moving
// one, and the status row text of a failure.
#include <algorithm>
#include <string>
#include <utility>

#include "app/program.h"
#include "document/transliteration.h"
#include "output/destination.h"
#include "output/destination_platform.h"

namespace vuex {

// Every handle passes to the new destination; the old one is left with none.
Destination::Destination(Destination&& other) noexcept
    : name(std::move(other.name)),
      failure(std::move(other.failure)),
      program(other.program),
      patience(other.patience),
      activity(std::move(other.activity)),
      waitShown(other.waitShown),
      keptKeys(std::exchange(other.keptKeys, {})),
      fd(std::exchange(other.fd, -1)),
      finalPath(std::move(other.finalPath)),
      tempPath(std::exchange(other.tempPath, {})),
      appending(std::exchange(other.appending, false)),
      oldSize(other.oldSize),
      reachedSize(other.reachedSize),
      created(std::exchange(other.created, false)),
      backupFd(std::exchange(other.backupFd, -1)),
      platform(std::exchange(other.platform, {})) {}

Destination::~Destination() {
  abandonDestination(*this);
  if (program != nullptr && !keptKeys.empty()) program->console.keepKeys(keptKeys);
}

void failDestination(Destination& destination, const std::string& reason) {
  destination.failure = destinationFailure(destination.name, reason);
}

bool isPrinterPort(const std::string& upperName) {
  return upperName == "LPT1:" || upperName == "LPT2:" || upperName == "LPT3:" || upperName == "PRN:";
}

namespace {

void openFile(Program& program, Destination& destination, const std::string& name, const DestinationFile& file,
              char fileMode) {
  if (name.find_first_of("*?") != std::string::npos)
    destination.failure = destinationFailure(name, "not a single file name");
  else if (!file.rivals.empty())
    destination.failure = rivalsMessage(file.rivals, "");
  else if (!file.refusal.empty())
    destination.failure = destinationFailure(name, file.refusal);
  else
    openFileDestination(program, destination, name, file, fileMode);
}

bool isOpen(const Destination& destination) { return destination.fd >= 0 || printJobOpen(destination); }

}  // namespace

DestinationFile findDestinationFile(Program& program, const std::string& name) {
  DestinationFile file;
  HostName host = program.files.resolveName(name);
  file.rivals = host.rivals;
  file.hostPath = host.path;
  file.openPath = host.path;
  if (!host.path.empty()) lookAtHostFile(file);
  return file;
}

Destination openDestination(Program& program, const std::string& name, char fileMode,
                            const DestinationFile* file) {
  Destination destination;
  destination.name = name;
  destination.program = &program;
  if (name.empty())
    destination.failure = destinationFailure(name, "");  // no printer port is set
  else if (name.back() == ':')
    openDeviceDestination(program, destination, name);
  else if (file != nullptr)
    openFile(program, destination, name, *file, fileMode);
  else
    openFile(program, destination, name, findDestinationFile(program, name), fileMode);
  return destination;
}

bool writeDestination(Destination& destination, std::string_view bytes) {
  if (!destination.failure.empty() || !isOpen(destination)) return false;
  while (!bytes.empty()) {
    std::int64_t written = writeSome(destination, bytes);
    if (written < 0) return false;
    destination.reachedSize += written;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool writePrinterControl(Destination& destination, std::string_view bytes) {
  if (destination.failure.empty() && isOpen(destination) && !takesPrinterControl(destination)) return true;
  return writeDestination(destination, bytes);
}

bool closeDestination(Destination& destination) {
  if (!destination.failure.empty() || !isOpen(destination)) {
    abandonDestination(destination);
    return false;
  }
  if (printJobOpen(destination)) return finishPrintJob(destination);
  if (!destination.tempPath.empty()) return commitReplacement(destination);
  bool undoable = destination.appending || destination.backupFd >= 0;
  std::string reason = undoable ? syncToDisk(destination.fd) : "";
  if (!reason.empty()) {
    failDestination(destination, reason + undoDestination(destination));
    abandonDestination(destination);
    return false;
  }
  closeDescriptor(destination.fd);
  closeDescriptor(destination.backupFd);
  return true;
}

void abandonDestination(Destination& destination) {
  if (destination.fd >= 0) undoDestination(destination);
  closeDescriptor(destination.fd);
  closeDescriptor(destination.backupFd);
  cancelPrintJob(destination);
  if (!destination.tempPath.empty()) removeFile(destination.tempPath);
  destination.tempPath.clear();
  destination.appending = false;
  destination.created = false;
}

std::string undoAppend(Destination& destination, std::int64_t sizeNow) {
  bool untouched = sizeNow == destination.reachedSize && cutBackAppend(destination);
  destination.appending = false;
  destination.created = false;
  return untouched ? kFileUnchanged : kFileChangedElsewhere;
}

void overwriteInPlace(Destination& destination, int fd, int backup, const std::string& hostPath) {
  if (backup < 0 || !copyAll(fd, backup) || !emptyFile(fd)) {
    closeDescriptor(backup);
    closeDescriptor(fd);
    failDestination(destination, std::string("its old bytes cannot be kept aside") + kFileUnchanged);
    return;
  }
  destination.fd = fd;
  destination.backupFd = backup;
  destination.finalPath = hostPath;
}

namespace {

// A file overwritten in place gets its old bytes back.
bool restoreInPlace(Destination& destination) {
  bool ok = emptyFile(destination.fd) && copyAll(destination.backupFd, destination.fd);
  closeDescriptor(destination.backupFd);
  return ok;
}

}  // namespace

std::string undoDestination(Destination& destination) {
  if (destination.appending) return undoAppend(destination, openFileSize(destination.fd));
  if (destination.backupFd >= 0) return restoreInPlace(destination) ? kFileUnchanged : "";
  if (!destination.tempPath.empty()) return kFileUnchanged;
  return "";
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

}  // namespace vuex
