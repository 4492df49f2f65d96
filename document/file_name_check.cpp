// File name checking: a typed MS-DOS name checked character by character and
// turned into a fully qualified 8.3 path, with drive and directory tests.
#include "document/file_name_check.h"

#include "document/file_services.h"
#include "document/text_utilities.h"

namespace vuex {

namespace {

constexpr size_t npos = std::string::npos;

// Control codes, DEL and the separators MS-DOS refuses make a name malformed;
// "/" counts as "\".
bool checkCharacters(std::string& name) {
  bool valid = !name.empty();
  for (char& ch : name) {
    int c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127 || c == 34 || std::string_view("+,;<=>[]|").find(ch) != std::string_view::npos)
      valid = false;
    else if (ch == '/')
      ch = '\\';
  }
  return valid;
}

std::string defaultExtensionOf(const std::string& extension) {
  if (!extension.empty() && extension.front() == '.') return extension.substr(1, 3);
  return extension.substr(0, 3);
}

// Takes a leading "X:" off the name and tests that drive, leaving the
// current drive as it was.
void takeDrive(FileServices& files, std::string& name, std::string& drive, int& status) {
  size_t colon = name.find(':');
  if (colon == npos) {
    drive = files.currentDrive();
    return;
  }
  if (colon != 1) {
    status = -1;
    return;
  }
  drive = name.substr(0, 1);
  name.erase(0, 2);
  if (drive == files.currentDrive()) return;
  std::string remembered = files.currentDrive();
  files.selectDrive(drive);
  if (files.currentDrive() != drive) status = 1;
  files.selectDrive(remembered);
}

// One directory name added to the path; ".." steps back to the parent.
void addDirectory(std::string& result, const std::string& directory, int& status) {
  if (directory == "..") {
    if (result.size() <= 3) {
      status = -1;
      return;
    }
    result.pop_back();
    while (!result.empty() && result.back() != '\\') result.pop_back();
  } else if (directory == ".") {
  } else if (size_t dot = directory.find('.'); dot != npos) {
    result += directory.substr(0, dot).substr(0, 8) + "." + directory.substr(dot + 1, 3) + "\\";
  } else {
    result += directory.substr(0, 8) + "\\";
  }
}

// Walks the directory names in front of the file name.
void walkDirectories(std::string& name, std::string& result, int& status) {
  size_t slash = npos;
  do {
    if (name == "." || name == "..") name += "\\";
    slash = name.find('\\');
    if (slash == 0) {
      status = -1;
    } else if (slash != npos) {
      std::string directory = name.substr(0, slash);
      name = name.substr(slash + 1);
      addDirectory(result, directory, status);
    }
  } while (slash != npos && status == 0);
}

// The file name cut to the 8.3 form; an extension that holds a "." is malformed.
void cutFileName(std::string& name, int& status) {
  size_t dot = name.find('.');
  if (dot == npos) {
    name = name.substr(0, 8);
    return;
  }
  std::string base = name.substr(0, dot).substr(0, 8);
  std::string extension = name.substr(dot + 1, 3);
  if (extension.find('.') != npos) status = -1;
  name = base + "." + extension;
}

// The directory that is to hold the file must exist, unless it is a root.
void checkParent(FileServices& files, const std::string& result, int& status) {
  if (result.size() > 3 && files.directoryExists(result.substr(0, result.size() - 1)) == 0) status = 2;
}

std::string withExtension(const std::string& name, const std::string& extension) {
  return name.find('.') == npos ? name + "." + extension : name;
}

}  // namespace

QualifiedName qualifyFileName(FileServices& files, const std::string& name, const std::string& defaultExtension) {
  std::string rest = upperCase(name);
  std::string extension = defaultExtensionOf(upperCase(defaultExtension));
  if (!checkCharacters(rest)) return {"", -1};

  int status = 0;
  std::string drive;
  takeDrive(files, rest, drive, status);
  if (rest.find(':') != npos) status = -1;
  std::string result = drive + ":\\";
  if (status < 0) return {result, -1};

  if (!rest.empty() && rest.front() == '\\') {
    rest.erase(0, 1);
  } else {
    std::string current = files.currentDirectory(drive);
    // A working directory that cannot be found leaves a relative name nowhere.
    if (current.empty() && status == 0) return {result, -1};
    if (!current.empty()) current.erase(0, 1);
    if (!current.empty()) result += current + "\\";
  }
  walkDirectories(rest, result, status);
  if (status < 0) return {result, -1};

  cutFileName(rest, status);
  if (rest.empty()) {
    checkParent(files, result, status);
    return {result + "*.*", status};
  }
  if (status != 0) return {result + withExtension(rest, extension), status};
  if (files.directoryExists(result + rest) != 0) return {result + rest + "\\*.*", 0};
  checkParent(files, result, status);
  return {result + withExtension(rest, extension), status};
}

}  // namespace vuex
