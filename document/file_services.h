// File services: an MS-DOS view of the host file system. Drive letters map to
// host directories (C: is the host root unless a test says otherwise); names
// are matched to host entries ignoring case (folders also by their 8.3 form).
// Nothing here prompts or fails loudly: failures become answers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vuex {

// One name on the way to a host path: an MS-DOS name still to be matched, or
// a host entry spelled as the host spells it (the working directory's).
struct PathPart {
  std::string name;
  bool hostSpelling = false;
};

// Where an MS-DOS name leads on the host. path is empty when the name
// cannot be reached; rivals then names the host files that the name's last
// component matches alike (case twins), when that was why.
struct HostName {
  std::string path;
  std::vector<std::string> rivals;
};

class FileServices {
 public:
  // Drive C is the host root, the current drive is C, and its current
  // directory is the host's working directory.
  FileServices();

  // For tests and special set-ups: drive letter -> host directory.
  void setDrive(char letter, const std::string& hostDirectory);
  void removeDrive(char letter);
  void setCurrentDirectory(char letter, const std::string& dosDirectory);  // e.g. "\\WORK"
  void setProgramHostPath(const std::string& hostPath);

  // -1 for yes, 0 for no: the yes and no of the platform layers.
  int fileExists(const std::string& name);
  std::string programPath();  // MS-DOS form, upper case
  std::string currentDrive();
  // Empty for a missing drive, and for drive C when the host's working
  // directory can no longer be found.
  std::string currentDirectory(const std::string& drive);
  void selectDrive(const std::string& drive);
  int directoryExists(const std::string& name);

  // The host path of an MS-DOS name, resolving existing components by the
  // matching rules; a missing last component keeps its name as written
  // (a trailing bare "." dropped). Empty when the drive or a directory is missing.
  std::string hostPath(const std::string& dosName);
  // The same walk, saying why a name matched no single host file. With
  // lastIsFolder the last component is matched as a folder (by its 8.3 form too).
  HostName resolveName(const std::string& dosName, bool lastIsFolder = false);
  // The host path of the program's own file.
  std::string programHostPath() const { return programHostPath_; }
  // The same walk for a relative MS-DOS name (such as "VUEX.INI") from the
  // program's own folder, taken by its host path: that folder is never looked
  // up again by its MS-DOS form, which a sibling differing in case shares.
  // An empty path when the program's file is not known.
  HostName resolveInProgramFolder(const std::string& dosName);

  // Where device names (ending in ":") go on the host. The printer ports
  // LPT1:-LPT3: and PRN: go to the print spooler when there is one, else to
  // their device files; tests redirect both. An empty path: no such device.
  void setDeviceHostPath(const std::string& device, const std::string& hostPath);
  std::string deviceHostPath(const std::string& device) const;
  void setPrintSpooler(const std::string& hostProgram);  // "" = none
  // Looked for at the first call (only printing needs it), then kept.
  std::string printSpooler() const;

 private:
  // Whether drive C's current directory is the host's working directory.
  bool tracksHostDirectory() const;
  bool startFrom(char letter, std::string& name, std::vector<PathPart>& components);
  // The host's print spooler program; "" when there is none.
  static std::string hostPrintSpooler();

  std::map<char, std::string> drives_;
  std::map<char, std::string> currentDirectories_;
  char currentDrive_ = 'C';
  std::string programHostPath_;
  std::string hostWorkingDirectory_;  // as the host spells it; empty: not found
  bool followsHostDirectory_ = false;  // drive C's current directory is still the host's
  std::map<std::string, std::string> devices_;
  mutable std::optional<std::string> printSpooler_;
};

}  // namespace vuex
