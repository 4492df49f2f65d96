// The file services that are the same on every platform: the drive table,
// the current drive and directories, the directory question and the devices.
#include "document/file_services.h"

#include "document/dos_names.h"
#include "document/host_file.h"
#include "document/text_utilities.h"

namespace vuex {

using dos::driveLetterOf;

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
  if (directory.empty() || directory.front() != '\\') directory.insert(0, "\\");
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
  std::string host = hostPath(limited);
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

}  // namespace vuex
