// Copy and print destinations on the host: files written safely, devices
// opened raw, the printer ports through the print spooler when there is one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/destination_platform.h"

namespace vuex {

// An open destination. failure holds the reason when opening or writing
// failed; once it is set, nothing more is written and closing discards the
// output.
struct Destination {
  Destination() = default;
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;
  Destination(Destination&& other) noexcept;
  Destination& operator=(Destination&&) = delete;
  ~Destination();

  std::string name;     // as the caller gave it, for messages
  std::string failure;  // the status row message
  Program* program = nullptr;  // keys (Esc) and signals while a slow reader is waited for
  double patience = 30.0;  // seconds a slow reader may take no byte before the write stops
  // What the status row says goes on ("Copying ..."): once a wait has lasted
  // about a second it is shown again with the words that Esc stops it.
  std::string activity;
  bool waitShown = false;  // the waiting text was put on the status row
  // Keys typed while a slow reader was waited for, given back to the console
  // when the destination ends, so that they act after the job.
  std::vector<std::string> keptKeys;

  // What is written: a C library descriptor on every platform.
  int fd = -1;
  std::string finalPath;  // the file's host path
  std::string tempPath;   // a file written beside it, put in its place on success
  // What undoes a failed copy.
  bool appending = false;  // a file appended to: cut back to its old size on failure
  std::int64_t oldSize = 0;
  std::int64_t reachedSize = 0;  // the appended file's size after this copy's bytes
  bool created = false;  // appended to a file that did not exist before
  int backupFd = -1;     // a file overwritten in place: its old bytes, restored on failure

  PlatformDestination platform;  // the print job, and what else one platform keeps
};

// A destination file as it was found when the copy asked about it: the
// write opens this same file or stops, so the question and the write always
// mean one file.
struct DestinationFile {
  std::string hostPath;              // empty: the name reaches no single file
  std::vector<std::string> rivals;   // the host files the name matches alike (case twins)
  bool exists = false;               // something is there: the question comes
  bool regular = false;              // it is a regular file (not a pipe or device)
  bool directory = false;
  std::uint64_t device = 0;          // which file it is, while exists
  std::uint64_t inode = 0;
  std::string openPath;              // where the write opens: hostPath, or the target of a trusted link
  std::string linkTarget;            // the name is a symbolic link to this file
  std::string refusal;               // why the name is never written (someone else's link)
};

// Finds the file an MS-DOS name stands for, once, for the question and the write.
DestinationFile findDestinationFile(Program& program, const std::string& name);

// The status row text for a name that several files match alike, within
// 80 columns, with the tail the invalid-name message has.
std::string rivalsMessage(const std::vector<std::string>& rivals, const std::string& tail);

// name ending in ":" is a device, any other name a file; fileMode 'O' replaces
// the file, 'A' appends to it. file, when given, is the file the question was
// about; the name is found anew without it.
Destination openDestination(Program& program, const std::string& name, char fileMode,
                            const DestinationFile* file = nullptr);
// False, with failure set, when the bytes could not all be written.
bool writeDestination(Destination& destination, std::string_view bytes);
// The same for printer control strings, which a destination that takes none
// (the web page's print) leaves out.
bool writePrinterControl(Destination& destination, std::string_view bytes);
// Finishes the output: commits a replaced file, waits for the spooler.
// False, with failure set, when anything failed; the old file then stays.
bool closeDestination(Destination& destination);
// Drops the output: removes a temporary file, cuts an appended file back.
void abandonDestination(Destination& destination);

// The status row text for a destination that failed.
std::string destinationFailure(const std::string& name, const std::string& reason);
// The status row text while a slow reader is waited for: the activity (in
// code page 437 already), and that the wait is for what and Esc stops it,
// within 80 columns. Without an activity, the host name shown in code page 437.
std::string waitingText(const std::string& activity, const std::string& name, const std::string& waitedFor);

// Endings of a failure text: the destination was left as it was, or an
// appended file could not be, since another program wrote to it meanwhile.
inline constexpr const char* kFileUnchanged = ", file unchanged";
inline constexpr const char* kFileChangedElsewhere = ", file changed by another program meanwhile";
// Undoes a failed append: the cut back (the old size again, or no file when
// the copy created it) runs only while sizeNow, the file's size now (-1 when it
// cannot be told), is still the size this copy reached, so that nothing
// another program wrote meanwhile is lost. The ending of the failure text.
std::string undoAppend(Destination& destination, std::int64_t sizeNow);

}  // namespace vuex
