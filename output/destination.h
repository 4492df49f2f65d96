// Copy and print targets on the host: files written safely, devices opened raw,
// the printer ports through the print spooler when there is one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vuex {

struct Program;

// An open target. failure holds the reason when opening or writing failed;
// once it is set, nothing more is written and closing discards the output.
struct Destination {
  Destination() = default;
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  Destination(Destination&& other) noexcept;
  Destination& operator=(Destination&&) = delete;
  ~Destination();

  std::string name;     // as the caller gave it, for messages
  std::string failure;  // the status row message
  int fd = -1;
  pid_t spooler = -1;     // the print spooler fed through a pipe
  void* printer = nullptr;  // a print spooler job fed directly (Windows)
  std::string finalPath;  // a file written beside it, renamed over it on success
  std::string tempPath;
  bool appending = false;  // a file appended to: cut back to its old size on failure
  std::int64_t oldSize = 0;
  std::int64_t reachedSize = 0;  // the appended file's size after this copy's bytes
  bool created = false;   // appended to a file that did not exist before
  int backupFd = -1;      // a file overwritten in place: its old bytes, restored on failure
  Program* program = nullptr;  // for the spooler: keys (Esc) and signals while it is waited for
};

// name ending in ":" is a device, any other name a file; fileMode 'O' replaces
// the file, 'A' appends to it.
Destination openDestination(Program& program, const std::string& name, char fileMode);
// False, with failure set, when the bytes could not all be written.
bool writeDestination(Destination& destination, std::string_view bytes);
// Finishes the output: commits a replaced file, waits for the spooler.
// False, with failure set, when anything failed; the old file then stays.
bool closeDestination(Destination& destination);
// Drops the output: removes a temporary file, cuts an appended file back.
void abandonDestination(Destination& destination);

// The status row text for a target that failed.
std::string destinationFailure(const std::string& name, const std::string& reason);

// Endings of a failure text: the target was left as it was, or an appended
// file could not be, since another program wrote to it meanwhile.
inline constexpr const char* kFileUnchanged = ", file unchanged";
inline constexpr const char* kFileChangedElsewhere = ", file changed by another program meanwhile";
// Undoes a failed append: cutBack (the old size again, or no file when the
// copy created it) runs only while sizeNow, the file's size now (-1 when it
// cannot be told), is still the size this copy reached, so that nothing
// another program wrote meanwhile is lost. The ending of the failure text.
std::string undoAppend(Destination& target, std::int64_t sizeNow, bool (*cutBack)(Destination&));

}  // namespace vuex
