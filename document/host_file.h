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
// The folder that a host path's last entry lies in ("/" for one in the root);
// "." for a bare name.
std::string hostFolderOf(const std::string& hostPath);
// Whether the host path names a directory.
bool isHostDirectory(const std::string& hostPath);

// A C stream for reading, not inherited by a shell or the print spooler.
std::FILE* openHostFileForReading(const std::string& hostPath);

// Why a settings file was not trusted: what someone else could have written
// or swapped.
enum class Distrust {
  none,
  file,          // not owned by the user or the administrator, or writable by others
  link,          // a link on the way is someone else's
  folder,        // it lies in a folder that others may write (no sticky bit)
  linkedFolder,  // a link leads into such a folder
};

// A file read only when it is a plain file (a pipe or a device could block
// or never end), and at most limit bytes of it.
struct HostFileContents {
  bool opened = false;     // the name could be opened at all
  bool directory = false;  // and is a directory, no file
  bool plainFile = false;  // and is a plain file: bytes holds its start
  // Owned by the user or the administrator and writable by no one else, and
  // so are the links that lead to it, each in a folder that only they may
  // change (or a sticky one), as ssh wants its settings files. Where the host
  // keeps no such owner bits, always none. Nothing is read from a distrusted file.
  Distrust distrust = Distrust::none;
  bool tooLarge = false;   // it has more than limit bytes
  std::string bytes;
};
HostFileContents readPlainHostFile(const std::string& hostPath, size_t limit);

// An object of this program at the address its program file's headers give
// it: the address less the load bias (ELF virtual addresses) or less the
// image base (PE addresses relative to the image), for imageFileOffset.
uint64_t imageAddress(const volatile void* object);

}  // namespace vuex
