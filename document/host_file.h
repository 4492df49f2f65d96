// Host paths as the file services hand them out (UTF-8 text), opened for
// reading: the platform layer turns them into the host's own path form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vuex {

std::filesystem::path hostFilePath(const std::string& hostPath);

// The names in a host directory, "." and ".." left out; none when it cannot be read.
std::vector<std::string> hostDirectoryEntries(const std::string& hostDirectory);
// A host directory and an entry in it as one host path.
std::string joinHostPath(const std::string& directory, const std::string& entry);
// Whether the host path names a directory.
bool isHostDirectory(const std::string& hostPath);

// A C stream for reading, not inherited by a shell or the print spooler.
std::FILE* openHostFileForReading(const std::string& hostPath);

// A file read only when it is a plain file (a pipe or a device could block
// or never end), and at most limit bytes of it.
struct HostFileContents {
  bool opened = false;     // the name could be opened at all
  bool plainFile = false;  // and is a plain file: bytes holds its start
  // Owned by the user or the administrator and writable by no one else (as
  // ssh and git want their settings files); always true where the host keeps
  // no such owner bits.
  bool trusted = true;
  bool tooLarge = false;   // it has more than limit bytes
  std::string bytes;
};
HostFileContents readPlainHostFile(const std::string& hostPath, size_t limit);

// An object of this program at the address its program file's headers give
// it: the address less the load bias (ELF virtual addresses) or less the
// image base (PE addresses relative to the image), for imageFileOffset.
uint64_t imageAddress(const volatile void* object);

}  // namespace vuex
