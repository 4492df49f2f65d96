// The file services that are the same on every platform: the drive table,
// the current drive and directories, the walk from an MS-DOS name to a host
// path, the directory question and the devices. The host's own calls are in
// document/host_file*.cpp.
#include "document/file_services.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "document/dos_names.h"
#include "document/host_file.h"
#include "document/text_utilities.h"

namespace vuex {

using dos::driveLetterOf;

namespace {

// The components of an absolute host directory, spelled as the host spells them.
std::vector<PathPart> hostParts(const std::string& hostDirectory) {
  std::vector<PathPart> parts;
  size_t start = 1;
  while (start < hostDirectory.size()) {
    size_t end = hostDirectory.find('/', start);
    if (end == std::string::npos) end = hostDirectory.size();
    if (end > start) parts.push_back({hostDirectory.substr(start, end - start), true});
    start = end + 1;
  }
  return parts;
}

// Matches the components one by one from a host directory.
HostName walkFrom(std::string host, const std::vector<PathPart>& components, bool lastIsFolder) {
  HostName resolved;
  auto isFolderIn = [&host](const std::string& entry) { return isHostDirectory(joinHostPath(host, entry)); };
  for (size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    const PathPart& part = components[i];
    dos::EntryMatch match;
    if (part.hostSpelling) {
      match.entry = part.name;
    } else {
      std::vector<std::string> entries = hostDirectoryEntries(host);
      match = last && !lastIsFolder ? dos::matchFile(entries, part.name) : dos::matchFolder(entries, part.name, isFolderIn);
    }
    if (!match.rivals.empty()) {
      if (last) resolved.rivals = match.rivals;
      return resolved;
    }
    if (match.entry.empty() && !last) return resolved;
    host = joinHostPath(host, match.entry.empty() ? dos::dropBareDot(part.name) : match.entry);
    if (!last && !isHostDirectory(host)) return resolved;
  }
  resolved.path = host;
  return resolved;
}

}  // namespace

void FileServices::removeDrive(char letter) {
  char drive = driveLetterOf(letter);
  drives_.erase(drive);
  currentDirectories_.erase(drive);
}

void FileServices::setCurrentDirectory(char letter, const std::string& dosDirectory) {
  char drive = driveLetterOf(letter);
  if (drive == 0) return;
  std::string directory = upperCase(dosDirectory);
  for (char& c : directory)
    if (c == '/') c = '\\';
  if (directory.empty() || directory.front() != '\\') directory.insert(directory.begin(), '\\');
  while (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  currentDirectories_[drive] = directory;
  if (drive == 'C') followsHostDirectory_ = false;  // set by hand: no longer the host's (POSIX)
}

void FileServices::setProgramHostPath(const std::string& hostPath) { programHostPath_ = hostPath; }

std::string FileServices::currentDrive() { return std::string(1, currentDrive_); }

std::string FileServices::currentDirectory(const std::string& drive) {
  char letter = drive.empty() ? currentDrive_ : driveLetterOf(drive[0]);
  if (drives_.count(letter) == 0) return {};
  if (letter == 'C' && tracksHostDirectory() && !isHostDirectory(hostWorkingDirectory_)) return {};
  auto found = currentDirectories_.find(letter);
  return found == currentDirectories_.end() ? "\\" : found->second;
}

void FileServices::selectDrive(const std::string& drive) {
  if (drive.empty()) return;
  char letter = driveLetterOf(drive[0]);
  if (drives_.count(letter) != 0) currentDrive_ = letter;
}

int FileServices::directoryExists(const std::string& name) {
  std::string limited = dos::limitName(name);
  if (limited.empty() || dos::hasWildcard(limited)) return 0;
  if (limited == "\\") return -1;
  bool driveRoot = (limited.size() == 2 && limited[1] == ':') ||
                   (limited.size() == 3 && limited[1] == ':' && limited[2] == '\\');
  if (driveRoot) {
    char letter = driveLetterOf(limited[0]);
    if (letter == currentDrive_) return -1;
    return drives_.count(letter) != 0 ? -1 : 0;
  }
  if (limited.back() == '\\' || limited.back() == '/') return 0;
  std::string host = resolveName(limited, true).path;
  return !host.empty() && isHostDirectory(host) ? -1 : 0;
}

void FileServices::setDeviceHostPath(const std::string& device, const std::string& hostPath) {
  devices_[upperCase(device)] = hostPath;
}

std::string FileServices::deviceHostPath(const std::string& device) const {
  auto found = devices_.find(upperCase(device));
  return found == devices_.end() ? std::string() : found->second;
}

void FileServices::setPrintSpooler(const std::string& hostProgram) { printSpooler_ = hostProgram; }

std::string FileServices::printSpooler() const {
  if (!printSpooler_) printSpooler_ = hostPrintSpooler();
  return *printSpooler_;
}

std::string FileServices::hostPath(const std::string& dosName) { return resolveName(dosName).path; }

HostName FileServices::resolveName(const std::string& dosName, bool lastIsFolder) {
  HostName resolved;
  std::optional<dos::DriveAndPath> split = dos::splitDrive(dosName, currentDrive_);
  if (!split) return resolved;
  char letter = split->letter;
  std::string name = split->path;
  auto drive = drives_.find(letter);
  if (drive == drives_.end()) return resolved;
  std::vector<PathPart> components;
  if (!startFrom(letter, name, components) || !dos::appendComponents(name, components)) return resolved;
  return walkFrom(drive->second, components, lastIsFolder);
}

HostName FileServices::resolveInProgramFolder(const std::string& dosName) {
  std::vector<PathPart> components;
  if (programHostPath_.empty() || !dos::appendComponents(dos::limitName(dosName), components) || components.empty())
    return {};
  return walkFrom(hostFolderOf(programHostPath_), components, false);
}

// Where a name's walk begins: a relative name in the working directory, an
// absolute one at the root, except that a path through the working
// directory's MS-DOS form goes through the directory itself, spelled as on
// the host (a sibling that differs only in case is another directory).
// name loses the part that was taken; false when the start cannot be found.
bool FileServices::startFrom(char letter, std::string& name, std::vector<PathPart>& components) {
  bool absolute = !name.empty() && name.front() == '\\';
  if (letter == 'C' && tracksHostDirectory()) {
    std::string dosDirectory = currentDirectories_['C'];
    if (hostWorkingDirectory_.empty() || !isHostDirectory(hostWorkingDirectory_)) {
      if (!absolute) return false;
    } else if (!absolute) {
      components = hostParts(hostWorkingDirectory_);
      return true;
    } else if (dosDirectory != "\\" && dos::asciiDosForm(name).compare(0, dosDirectory.size(), dosDirectory) == 0 &&
               (name.size() == dosDirectory.size() || name[dosDirectory.size()] == '\\')) {
      components = hostParts(hostWorkingDirectory_);
      name.erase(0, std::min(name.size(), dosDirectory.size() + 1));
      return true;
    }
  }
  if (absolute) {
    name.erase(0, 1);
    return true;
  }
  return dos::appendComponents(currentDirectory(std::string(1, letter)).substr(1), components);
}

}  // namespace vuex
