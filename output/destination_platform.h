// What each platform's destination file gives the shared part
// (output/destination_common.cpp): opening a device or a file, and the
// steps that undo a failed copy.
#pragma once

#include <cstdint>
#include <string>

#include "output/destination.h"

namespace vuex {

void openDeviceTarget(Program& program, Destination& target, const std::string& name);
// fileMode 'O' replaces the file, 'A' appends to it; file is what the name
// was found to be (findTargetFile), with a host path.
void openFileTarget(Program& program, Destination& target, const std::string& name, const TargetFile& file,
                    char fileMode);

// The size of an open file now; -1 when it cannot be told.
std::int64_t openFileSize(int fd);
// An appended file back at its old size, or gone when this copy created it.
bool cutBackAppend(Destination& target);
// A file overwritten in place gets its old bytes back.
bool restoreInPlace(Destination& target);

// Undoes what reached the target (shared); the text that ends the failure message.
std::string undoTarget(Destination& target);

}  // namespace vuex
