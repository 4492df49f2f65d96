// MS-DOS name rules over host entries.
#include "document/dos_names.h"

#include <algorithm>

#include "document/text_utilities.h"

namespace vuex::dos {

char driveLetterOf(char c) {
  int number = static_cast<unsigned char>(c) & 0x1F;
  if (number < 1 || number > 26) return 0;
  return static_cast<char>('A' + number - 1);
}

std::optional<DriveAndPath> splitDrive(const std::string& dosName, char currentDrive) {
  if (dosName.find('\0') != std::string::npos) return std::nullopt;
  DriveAndPath split{currentDrive, dosName};
  for (char& c : split.path)
    if (c == '/') c = '\\';
  if (split.path.size() >= 2 && split.path[1] == ':') {
    split.letter = driveLetterOf(split.path[0]);
    split.path.erase(0, 2);
  }
  return split;
}

std::string limitName(const std::string& name) { return name.substr(0, name.find('\0')); }

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

std::string asciiDosForm(const std::string& hostPath) {
  std::string dos = hostPath;
  for (char& c : dos) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return dos;
}

std::string dropBareDot(const std::string& component) {
  if (component.size() > 1 && component.back() == '.' && component.find('.') == component.size() - 1)
    return component.substr(0, component.size() - 1);
  return component;
}

std::string shortForm(const std::string& entry) {
  size_t dot = entry.find('.');
  if (dot == std::string::npos) return upperCase(entry.substr(0, 8));
  std::string extension = entry.substr(dot + 1, 3);
  std::string form = upperCase(entry.substr(0, std::min<size_t>(dot, 8)));
  if (!extension.empty()) form.append(".").append(upperCase(extension));
  return form;
}

namespace {

// The one entry in matches, or none with the matches named as rivals.
EntryMatch onlyOne(std::vector<std::string> matches) {
  if (matches.size() == 1) return {matches.front(), {}};
  if (matches.size() > 1) return {{}, std::move(matches)};
  return {};
}

}  // namespace

EntryMatch matchFile(const std::vector<std::string>& entries, const std::string& component) {
  std::string key = upperCase(dropBareDot(component));
  std::vector<std::string> matches;
  for (const std::string& entry : entries)
    if (upperCase(entry) == key) matches.push_back(entry);
  return onlyOne(std::move(matches));
}

EntryMatch matchFolder(const std::vector<std::string>& entries, const std::string& component,
                       const std::function<bool(const std::string&)>& isFolder) {
  EntryMatch equal = matchFile(entries, component);
  if (!equal.entry.empty() || !equal.rivals.empty()) return equal;
  std::string key = upperCase(dropBareDot(component));
  std::vector<std::string> cuts;
  for (const std::string& entry : entries)
    if (shortForm(entry) == key && isFolder(entry)) cuts.push_back(entry);
  return onlyOne(std::move(cuts));
}

std::string reservedDevice(const std::string& component) {
  std::string base = upperCase(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return base + ":";
  bool numbered = base.size() == 4 && base[3] >= '1' && base[3] <= '9';
  if (numbered && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) return base + ":";
  return {};
}

}  // namespace vuex::dos
