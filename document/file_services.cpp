// File services: MS-DOS drives, directories and 8.3 names mapped onto the
// host file system. Every question is answered with a value; nothing prompts.
#include "document/file_services.h"

#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "compat/host_calls.h"
#include "document/dos_names.h"
#include "document/host_file.h"
#include "document/text_utilities.h"

namespace vuex {

namespace {

// The MS-DOS name rules (document/dos_names.h).
using dos::asciiDosForm;
using dos::driveLetterOf;
using dos::hasWildcard;
using dos::limitName;

// The host's working directory as the host spells it; empty when it cannot
// be found (it was removed, or lies out of reach).
std::string hostWorkingDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr || buffer[0] != '/') return {};
  return buffer;
}

// The print spooler's lp, looked for where the shell would find it (absolute
// directories of PATH only), then in the usual places.
std::string findPrintSpooler() {
  std::vector<std::string> directories;
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    for (size_t start = 0, end; start <= list.size(); start = end + 1) {
      end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string directory = list.substr(start, end - start);
      if (!directory.empty() && directory[0] == '/') directories.push_back(directory);
    }
  }
  for (const char* directory : {"/usr/bin", "/usr/local/bin", "/bin"}) directories.push_back(directory);
  for (const std::string& directory : directories) {
    std::string candidate = directory + "/lp";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

FileServices::FileServices() {
  drives_['C'] = "/";
  hostWorkingDirectory_ = hostWorkingDirectory();
  followsHostDirectory_ = true;
  currentDirectories_['C'] = hostWorkingDirectory_.empty() ? "" : asciiDosForm(hostWorkingDirectory_);
  programHostPath_ = host::runningProgramPath();
  const char* printers[] = {"/dev/lp0", "/dev/lp1", "/dev/lp2"};
  for (int n = 0; n < 3; ++n) devices_["LPT" + std::to_string(n + 1) + ":"] = printers[n];
  devices_["PRN:"] = "/dev/lp0";
  devices_["NUL:"] = "/dev/null";
  for (int n = 0; n < 4; ++n) devices_["COM" + std::to_string(n + 1) + ":"] = "/dev/ttyS" + std::to_string(n);
}

std::string FileServices::hostPrintSpooler() { return findPrintSpooler(); }

void FileServices::setDrive(char letter, const std::string& hostDirectory) {
  char drive = driveLetterOf(letter);
  if (drive == 0) return;
  std::string directory = hostDirectory;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  drives_[drive] = directory;
  currentDirectories_[drive] = "\\";
  if (drive == 'C') followsHostDirectory_ = false;
}

int FileServices::fileExists(const std::string& name) {
  std::string limited = limitName(name);
  if (limited.empty() || hasWildcard(limited)) return 0;
  std::string host = hostPath(limited);
  if (host.empty()) return 0;
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat info {};
  bool plainFile = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  close(fd);
  return plainFile ? -1 : 0;
}

std::string FileServices::programPath() {
  if (programHostPath_.empty()) return {};
  return "C:" + asciiDosForm(programHostPath_);
}

bool FileServices::tracksHostDirectory() const {
  auto drive = drives_.find('C');
  return followsHostDirectory_ && drive != drives_.end() && drive->second == "/";
}

}  // namespace vuex
