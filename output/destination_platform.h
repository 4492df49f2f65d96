// What each platform's destination file gives the shared part
// (output/destination_common.cpp): opening a device, and opening a file.
#pragma once

#include <string>

#include "output/destination.h"

namespace vuex {

void openDeviceTarget(Program& program, Destination& target, const std::string& name);
// fileMode 'O' replaces the file, 'A' appends to it.
void openFileTarget(Program& program, Destination& target, const std::string& name, char fileMode);

}  // namespace vuex
