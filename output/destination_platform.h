// The platform seam of copy and print destinations: what each platform keeps
// of an open destination, and the small steps each platform's files give the
// life cycle that output/destination_common.cpp writes once. POSIX:
// output/destination.cpp (files and devices), output/print_spooler_posix.cpp
// and output/slow_writes.cpp (the writes and the wait for a slow reader);
// Windows: output/destination_windows.cpp; the web page:
// output/destination_web.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace vuex {

struct Program;
struct Destination;
struct DestinationFile;

#ifdef _WIN32
// Windows: a printer port's RAW job, fed to the print spooler directly
// (output/print_spooler_windows.h); files and devices are C library
// descriptors over their handles, in the shared part.
struct PlatformDestination {
  void* printJob = nullptr;
};
#elif defined(__EMSCRIPTEN__)
// The web page: a printer port's lines, gathered for the browser's print; a
// file written beside the old one (appended: after a copy of its bytes) and
// offered as a download once it is in place.
struct PlatformDestination {
  bool printJob = false;
  std::string printed;  // the lines' bytes so far
};
#else
// POSIX: the print spooler (lp) fed through a pipe, which is the shared
// descriptor, its standard error read back; the identity of the file a
// replacement takes the place of; the waits for a slow reader.
struct PlatformDestination {
  pid_t spooler = -1;
  int spoolerErrors = -1;     // the read end of the spooler's standard error
  std::string spoolerOutput;  // the start of what the spooler wrote there
  bool newFile = false;       // replaced a name where no file was: the rename must not replace one
  std::uint64_t device = 0;   // the file the replacement takes the place of
  std::uint64_t inode = 0;
  double idleSince = -1;  // when the slow reader last took nothing, while a write waits
  double waitStart = -1;  // when the first wait for a slow reader began
};
#endif

// ---- shared, in output/destination_common.cpp ----

void failDestination(Destination& destination, const std::string& reason);
bool isPrinterPort(const std::string& upperName);
// Undoes what reached the destination; the text that ends the failure message.
std::string undoDestination(Destination& destination);
// Overwrites the open file fd itself, as an editor does where a rename would
// change what the file is; its old bytes are kept aside first, in backup (an
// anonymous file; -1 when none could be made).
void overwriteInPlace(Destination& destination, int fd, int backup, const std::string& hostPath);

// ---- one of each per platform ----

// What is at the file's host path (not empty): nothing, a file, a device,
// or (POSIX) a symbolic link, trusted and followed or refused.
void lookAtHostFile(DestinationFile& file);

void openDeviceDestination(Program& program, Destination& destination, const std::string& name);
// fileMode 'O' replaces the file, 'A' appends to it; file is what the name
// was found to be (findDestinationFile), with a host path.
void openFileDestination(Program& program, Destination& destination, const std::string& name,
                         const DestinationFile& file, char fileMode);

// Writes what the destination takes now: how many bytes; 0 when it waited
// for a slow reader and the rest is to be tried again; -1 when the write
// failed, with failure set and what reached the destination undone.
std::int64_t writeSome(Destination& destination, std::string_view bytes);

// A print job handed to the print spooler is under way.
bool printJobOpen(const Destination& destination);
// Whether the destination takes the printer control strings (the settings'
// strings before and after the lines, the page eject): a real printer does;
// the web page's print of the lines leaves them out.
bool takesPrinterControl(const Destination& destination);
// Hands the job on; false, with failure set, when the spooler refused it or was stopped.
bool finishPrintJob(Destination& destination);
// Drops the job unprinted.
void cancelPrintJob(Destination& destination);

// Puts a replacement file written beside the old one in its place; false,
// with failure set, when it cannot be (the old file then stays).
bool commitReplacement(Destination& destination);
// Empty when the open file's bytes are on disk, else the reason they are not.
std::string syncToDisk(int fd);
// Closes a C library descriptor, when open, and marks it closed.
void closeDescriptor(int& fd);
void removeFile(const std::string& hostPath);

// The size of an open file now; -1 when it cannot be told.
std::int64_t openFileSize(int fd);
// An appended file back at its old size, or gone when this copy created it.
bool cutBackAppend(Destination& destination);
// Copies all bytes of one file to another, both from their start.
bool copyAll(int from, int to);
// An open file cut to no bytes, to be written from its start.
bool emptyFile(int fd);

}  // namespace vuex
