// MS-DOS names over a host directory tree: drive letters, "." and "..", and
// the matching of a written name to a host entry (by case; folders also by 8.3 form).
// Pure rules, shared by the file services of every platform.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vuex::dos {

// The drive letter of a drive text's first character (its code with the upper
// three bits cleared gives 1 for A); 0 when that is no drive letter at all.
char driveLetterOf(char c);
// A name's drive letter (currentDrive when it names none) and the rest of it,
// "X:" taken off and slashes made backslashes. None for a name with a byte 0.
struct DriveAndPath {
  char letter;
  std::string path;
};
std::optional<DriveAndPath> splitDrive(const std::string& dosName, char currentDrive);
// A name as the host sees it: up to a byte 0.
std::string limitName(const std::string& name);
bool hasWildcard(const std::string& name);
// A host path in MS-DOS form: backslashes, and a to z upper-cased.
std::string asciiDosForm(const std::string& hostPath);
// "OUT." names the same file as "OUT".
std::string dropBareDot(const std::string& component);
// The 8.3 form of a host entry: name cut to 8, extension cut to 3, upper case.
std::string shortForm(const std::string& entry);
// The entry that a written name component stands for. A file (the last
// component of a name) is the one entry equal to it ignoring case; it is
// never reached through the 8.3 cut of a longer host name. A folder is the one
// entry equal to it ignoring case, else the one folder whose 8.3 form it is
// (isFolder tells which entries are folders). entry is empty when none
// matches or when the choice is ambiguous; rivals then lists the entries that
// matched alike, so that a caller can name them instead of guessing.
struct EntryMatch {
  std::string entry;
  std::vector<std::string> rivals;
};
EntryMatch matchFile(const std::vector<std::string>& entries, const std::string& component);
EntryMatch matchFolder(const std::vector<std::string>& entries, const std::string& component,
                       const std::function<bool(const std::string&)>& isFolder);
// Splits an MS-DOS path (no drive, no leading backslash) into its names,
// applying "." and "..". False for an empty name or ".." above the root.
// A Part is made from a name's text (a std::string, or a record that starts with one).
template <typename Part>
bool appendComponents(const std::string& path, std::vector<Part>& components) {
  if (path.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t end = path.find('\\', start);
    std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty()) return false;
    if (part == "..") {
      if (components.empty()) return false;
      components.pop_back();
    } else if (part != ".") {
      components.push_back(Part{part});
    }
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}
// The device a name component stands for ("NUL:" for "nul" or "NUL.TXT",
// likewise CON, PRN, AUX, COM1-COM9, LPT1-LPT9); empty for any other name.
std::string reservedDevice(const std::string& component);

}  // namespace vuex::dos
