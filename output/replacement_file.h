// A file that replaces another whole: written under a temporary name in the
// same directory and renamed over the old one only once every byte is on
// disk, so the old file stays whole until the new one is complete.
#pragma once

#include <string>

namespace vuex {

// The directory of a host path: "." for a bare name, "/" for one in the root.
std::string directoryOf(const std::string& path);
// Creates the temporary file beside finalPath, named namePrefix and six
// characters that make it unique; the open descriptor, or -1 with errno set.
// temporaryPath gets its name.
int createBeside(const std::string& finalPath, const std::string& namePrefix, std::string& temporaryPath);
// Puts the temporary file in finalPath's place: its bytes to disk, closed,
// renamed over finalPath, the directory synced. 0, or the errno of the step
// that failed; fd is closed either way, and the temporary file is the
// caller's to remove after a failure.
int renameIntoPlace(int fd, const std::string& temporaryPath, const std::string& finalPath);

}  // namespace vuex
