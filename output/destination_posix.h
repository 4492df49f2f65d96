// The steps the POSIX destination files give each other: the files and
// devices (output/destination.cpp), the print spooler
// (output/print_spooler_posix.cpp) and the writes with their bounded wait for
// a slow reader (output/slow_writes.cpp), with the descriptor steps
// (output/file_descriptors.cpp) that the web page's destination file
// (output/destination_web.cpp) shares. Included by those files alone.
#pragma once

#include <string>

namespace vuex {

struct Destination;

// ---- in output/file_descriptors.cpp ----

// The text of an errno value, for a failure message.
std::string reasonOf(int error);

// ---- in output/print_spooler_posix.cpp ----

// Starts lp for a printer port's job; the destination's descriptor is then
// its standard input. Failure set when it cannot be started.
void startSpooler(Destination& destination, const std::string& spooler);
// Reads, without waiting, what the spooler wrote to its standard error.
void drainSpoolerErrors(Destination& destination);
// A spooler that stopped reading before the job was whole: it ends, and says why.
void spoolerStoppedReading(Destination& destination);

// ---- in output/slow_writes.cpp ----

// Waits one slice for a slow reader: for events (poll) on the destination's
// descriptor, none for just the time. False, with failure set, when Esc
// stopped the output or the reader took nothing for the destination's
// patience; idleSince is when the reader last took something (-1: not yet).
bool waitSlice(Destination& destination, short events, double& idleSince);

}  // namespace vuex
