// The Alt-J shell on POSIX: the user's shell on the viewer's terminal, with
// the EXIT command that brings the viewer back, whatever the shell.
#pragma once

#include <string>

namespace vuex {

// Runs $SHELL (or /bin/sh) on the terminal whose input and output are the
// descriptors given and waits until it has ended; the viewer's screen must
// have been handed over first. Returns why the shell could not start
// ("Cannot start the shell ... - reason"), or empty.
std::string runUserShell(int inputFd, int outputFd);

}  // namespace vuex
