// The calls a POSIX host makes in a way of its own. This tree has them for
// Linux only (host_calls_linux.cpp); a BSD or macOS port gives a file of
// its own with the same functions, each of which says here what stands for
// it elsewhere.
#pragma once

#include <sys/types.h>

#include <string>

namespace vuex::host {

// The running program's own file, as an absolute host path; empty when it
// cannot be told. Linux: /proc/self/exe. FreeBSD: the sysctl
// KERN_PROC_PATHNAME; macOS: _NSGetExecutablePath.
std::string runningProgramPath();

// A pipe whose two ends are closed on exec: 0, or the errno. Linux and the
// BSDs: pipe2; macOS: pipe, then FD_CLOEXEC on each end.
int closeOnExecPipe(int ends[2]);

// A file in directory that has no name, for bytes kept aside: it goes away
// with its descriptor. The descriptor, or -1 with errno set. Linux: O_TMPFILE;
// elsewhere (and where the file system refuses O_TMPFILE) a new file that
// mkostemp makes, its name removed at once.
int anonymousFile(const std::string& directory);

// Puts a file at a name where none is: 0, EEXIST when one is there, or the
// errno. Linux: renameat2 with RENAME_NOREPLACE; macOS: renamex_np with
// RENAME_EXCL; elsewhere (and where the file system refuses renameat2) a
// second name made with link, the first one then removed.
int renameNoReplace(const std::string& from, const std::string& to);

// Whether a process of the process group still runs; a zombie left for its
// new parent to reap does not count, it has ended. Linux: /proc/<pid>/stat;
// the BSDs and macOS: the sysctl KERN_PROC_PGRP.
bool processGroupRuns(pid_t group);

}  // namespace vuex::host
