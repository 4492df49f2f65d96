// The settings' own steps of reading the options at start: the colour set,
// the settings file VUEX.INI and the attribute bytes of the four colour pairs.
#include "app/settings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <istream>
#include <optional>
#include <sstream>
#include <vector>

#include "document/file_services.h"
#include "document/host_file.h"
#include "document/text_utilities.h"
#include "viewer/console_services.h"
#include "viewer/view_state.h"

namespace vuex {
namespace {

constexpr const char* kInvalidRecord = "Invalid record type in VUEX.INI: ";
constexpr double kInvalidRecordPause = 5.0;
// A line longer than this is an invalid record; the rest of it is skipped.
constexpr size_t kLongestRecord = 32767;
constexpr char kEndOfFileMark = 26;
// Only this much of a settings file is read; a larger one is not a settings file.
constexpr size_t kLargestSettingsFile = 64 * 1024;
constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kSavedAsUtf16 = "it is saved as UTF-16; save it as ANSI or UTF-8";

// An "Ignoring" line fits one row of the screen: the name of the file keeps
// at least this many columns (drive, "...", file name), its reason the rest.
constexpr std::string_view kIgnoring = "Ignoring ";
constexpr size_t kRowColumns = kScreenColumns;
constexpr size_t kShortestShownName = 16;
constexpr size_t kLongestReason = kRowColumns - kIgnoring.size() - 2 - kShortestShownName;

bool isComment(const std::string& line) {
  return line[0] == ':' || line[0] == ';' || line[0] == '\'' || line.compare(0, 2, "/*") == 0;
}

bool keyIs(const std::string& line, std::string_view key) {
  return upperCase(std::string_view(line).substr(0, key.size())) == key;
}

// Reads one line: its bytes up to a line feed (a carriage return before it
// dropped). Empty at the end of the file, which byte 26 also marks. A line
// longer than a record can be keeps its first bytes and sets tooLong.
std::optional<std::string> nextLine(std::istream& in, bool& tooLong) {
  std::string line;
  tooLong = false;
  int c = in.get();
  if (c == std::char_traits<char>::eof() || c == kEndOfFileMark) return std::nullopt;
  for (; c != std::char_traits<char>::eof() && c != '\n' && c != kEndOfFileMark; c = in.get()) {
    if (line.size() < kLongestRecord) {
      line.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (c == kEndOfFileMark) in.unget();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The colour number at fixed positions of a COLOR= record; missing reads as 0.
int colorPiece(const std::string& line, size_t position, size_t width) {
  if (position > line.size()) return 0;
  return static_cast<int>(roundHalfEven(leadingNumber(std::string_view(line).substr(position - 1, width), true)));
}

// Foregrounds keep their five meaningful bits (16 colours and blink),
// backgrounds their four, so the console always gets colours it can show.
void setPair(ColorPair& pair, const std::string& line, size_t position) {
  pair.foreground = colorPiece(line, position, 2) & 31;
  pair.background = colorPiece(line, position + 2, 1) & 15;
}

void readColorRecord(ColorScheme& colors, const std::string& line) {
  setPair(colors.normal, line, 7);
  setPair(colors.status, line, 11);
  setPair(colors.marked, line, 15);
  setPair(colors.found, line, 19);
}

// Applies one trimmed, non-empty, non-comment line; false for an invalid record.
bool applyRecord(Settings& settings, ColorScheme& colors, const std::string& line) {
  if (keyIs(line, "PORT=")) {
    settings.printerPort = line.substr(5);
  } else if (keyIs(line, "PTYPE=")) {
    // accepted and skipped
  } else if (keyIs(line, "INITT=")) {
    settings.initNarrow = printerStringNotation(std::string_view(line).substr(6));
  } else if (keyIs(line, "INITW=")) {
    settings.initWide = printerStringNotation(std::string_view(line).substr(6));
  } else if (keyIs(line, "AFTERF=")) {
    settings.afterFile = printerStringNotation(std::string_view(line).substr(7));
  } else if (keyIs(line, "AFTERP=")) {
    settings.afterPart = printerStringNotation(std::string_view(line).substr(7));
  } else if (line.compare(0, 6, "COLOR=") == 0) {
    readColorRecord(colors, line);
  } else {
    return false;
  }
  return true;
}

// The message names the whole record (a long one wraps onto the next rows);
// a line too long to be a record at all is shown cut to one row.
void reportInvalidRecord(ConsoleServices& console, const std::string& line, bool tooLong) {
  std::string message = kInvalidRecord;
  message += tooLong ? line.substr(0, kScreenColumns - message.size()) : line;
  console.printText(message, true);
  console.pauseForKey(kInvalidRecordPause);
}

// The settings file's records are read into these.
struct SettingsTargets {
  Settings& settings;
  ColorScheme& colors;
};

void handleLine(ConsoleServices& console, SettingsTargets targets, const std::string& rawLine, bool tooLong) {
  std::string line(trimBlanks(rawLine));
  if (line.empty() || isComment(line)) return;
  if (tooLong || !applyRecord(targets.settings, targets.colors, line)) reportInvalidRecord(console, line, tooLong);
}

// A place of a settings file: its name as the user is shown it, the host
// file it leads to, and the host folder it is looked for in (empty: none).
struct SettingsPlace {
  std::string name;
  HostName host;
  std::string folder;
};

// The three places of a settings file, in the order they are looked at. The
// program's own folder is taken by its host path; its MS-DOS form is only shown.
std::vector<SettingsPlace> settingsFilePlaces(FileServices& files) {
  std::string programPath = files.programPath();
  size_t lastBackslash = programPath.rfind('\\');
  std::string programDirectory = lastBackslash == std::string::npos ? "" : programPath.substr(0, lastBackslash + 1);
  std::string programFolder = files.programHostPath().empty() ? "" : hostFolderOf(files.programHostPath());
  return {{"C:\\VUEX.INI", files.resolveName("C:\\VUEX.INI"), files.resolveName("C:\\", true).path},
          {"VUEX.INI", files.resolveName("VUEX.INI"), files.resolveName(".", true).path},
          {programDirectory + "VUEX.INI", files.resolveInProgramFolder("VUEX.INI"), programFolder}};
}

// Whether a folder is one of those looked at already, by whatever path: the
// root, the current directory and the program's folder may be one folder.
bool lookedAtBefore(const std::vector<std::string>& folders, const std::string& folder) {
  if (folder.empty()) return false;
  return std::any_of(folders.begin(), folders.end(), [&folder](const std::string& earlier) {
    std::error_code error;
    return earlier == folder || std::filesystem::equivalent(hostFilePath(earlier), hostFilePath(folder), error);
  });
}

// The name with its drive and directory, so that the user can find the file.
std::string fullName(FileServices& files, const std::string& name) {
  if (name.find(':') != std::string::npos) return name;
  std::string directory = files.currentDirectory("");
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return files.currentDrive() + ":" + directory + name;
}

// Why a settings file someone else could have written or swapped is not read.
std::string distrustReason(Distrust distrust) {
  switch (distrust) {
    case Distrust::link:
      return "it is reached through someone else's link";
    case Distrust::folder:
      return "it lies in a folder that others may write";
    case Distrust::linkedFolder:
      return "it is reached through a folder that others may write";
    default:
      return "not owned by you or writable by others";
  }
}

// The first `shown` of the rivals by name, and how many more there are.
std::string rivalsNamed(const std::vector<std::string>& rivals, size_t shown) {
  size_t others = rivals.size() - shown;
  std::string reason = "it could mean " + rivals.front();
  for (size_t i = 1; i < shown; ++i) reason += (i + 1 == shown && others == 0 ? " or " : ", ") + rivals[i];
  if (others > 0) reason += " or " + std::to_string(others) + (others == 1 ? " other" : " others");
  return reason;
}

// Files equal but for case all match the name; none is chosen for the user.
// As many are named as leave the path its room on the line.
std::string rivalsReason(std::vector<std::string> rivals) {
  std::sort(rivals.begin(), rivals.end());
  for (size_t shown = rivals.size(); shown > 1; --shown) {
    std::string reason = rivalsNamed(rivals, shown);
    if (reason.size() <= kLongestReason) return reason;
  }
  return rivalsNamed(rivals, 1);
}

// Columns of UTF-8 text on a terminal: one for each character (each byte
// that does not continue a character).
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

size_t columnsOf(std::string_view text) { return std::count_if(text.begin(), text.end(), startsCharacter); }

// Where the text's character number `column` (from 0) begins; past the end, its size.
size_t byteOfColumn(std::string_view text, size_t column) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (startsCharacter(text[at]) && column-- == 0) return at;
  }
  return text.size();
}

// The text within room columns: its start and its end as they are, "..."
// for the middle it loses. The end keeps two thirds of what is kept: the
// file's name and the folders nearest it say most.
std::string shortenedInTheMiddle(std::string_view text, size_t room) {
  size_t columns = columnsOf(text);
  if (columns <= room) return std::string(text);
  size_t kept = room > 3 ? room - 3 : 0;
  size_t head = kept / 3;
  std::string shortened(text.substr(0, byteOfColumn(text, head)));
  return shortened + "..." + std::string(text.substr(byteOfColumn(text, columns - (kept - head))));
}

// A file found and not read: one line with its full name and why, within one
// row of the screen. A long name loses its middle; the reason stays whole.
void reportIgnored(FileServices& files, ConsoleServices& console, const std::string& name, const std::string& reason) {
  std::string after = ": " + reason;
  size_t room = kRowColumns - std::min(kRowColumns - kShortestShownName, kIgnoring.size() + columnsOf(after));
  console.printText(std::string(kIgnoring) + shortenedInTheMiddle(fullName(files, name), room) + after, true);
}

// A settings file saved as UTF-16 starts with its byte-order mark, low or high byte first.
bool isUtf16(const std::string& bytes) {
  return bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0;
}

// Why a settings file found is not read; empty when it is read.
std::string ignoredBecause(const HostFileContents& file) {
  if (file.plainFile && file.distrust != Distrust::none) return distrustReason(file.distrust);
  if (isUtf16(file.bytes)) return kSavedAsUtf16;
  return {};
}

// A UTF-8 byte-order mark before the first record, as Notepad saves one, is skipped.
void readRecords(ConsoleServices& console, SettingsTargets targets, const std::string& bytes) {
  std::istringstream in(bytes.compare(0, 3, kUtf8ByteOrderMark) == 0 ? bytes.substr(3) : bytes);
  bool tooLong = false;
  for (std::optional<std::string> line = nextLine(in, tooLong); line; line = nextLine(in, tooLong)) {
    handleLine(console, targets, *line, tooLong);
  }
}

// Reads the settings file of one place; false when there is none to read
// there, with a line saying why when one was found and not read.
bool readSettingsFileAt(FileServices& files, ConsoleServices& console, const SettingsPlace& place,
                        SettingsTargets targets) {
  if (!place.host.rivals.empty()) {
    reportIgnored(files, console, place.name, rivalsReason(place.host.rivals));
    return false;
  }
  if (place.host.path.empty()) return false;
  // Only a plain file is read: a pipe or a device could block or never end.
  HostFileContents file = readPlainHostFile(place.host.path, kLargestSettingsFile);
  if (!file.opened || file.directory) return false;
  std::string reason = ignoredBecause(file);
  if (!reason.empty()) {
    reportIgnored(files, console, place.name, reason);
    return false;
  }
  console.printText("Using " + place.name + "...", true);
  readRecords(console, targets, file.bytes);
  if (file.tooLarge) console.printText("Skipped the rest of " + place.name + ": it is larger than 64 KiB", true);
  return true;
}

void setPair(ColorPair& pair, int foreground, int background) {
  pair.foreground = foreground;
  pair.background = background;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The byte of "/" at `slash` and the digits behind it, when they form one.
std::optional<char> notationByte(std::string_view value, size_t slash) {
  std::string_view digits = value.substr(slash + 1, 3);
  // Fewer than three characters follow only where the value ends.
  if (!std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
  int number = 0;
  for (char d : digits) number = number * 10 + (d - '0');
  if (number > 255) return std::nullopt;  // no byte has that value: kept as written
  return static_cast<char>(number);
}

}  // namespace

void chooseColorSet(const Settings& settings, ColorScheme& colors) {
  setPair(colors.normal, 15, 0);
  if (settings.monochrome) {
    setPair(colors.status, 0, 7);
    setPair(colors.marked, 0, 7);
    setPair(colors.found, 15, 7);
  } else {
    setPair(colors.status, 15, 1);
    setPair(colors.marked, 15, 7);
    setPair(colors.found, 14, 3);
  }
}

void readSettingsFile(FileServices& files, ConsoleServices& console, Settings& settings, ColorScheme& colors) {
  std::vector<std::string> folders;
  for (const SettingsPlace& place : settingsFilePlaces(files)) {
    if (lookedAtBefore(folders, place.folder)) continue;
    folders.push_back(place.folder);
    if (readSettingsFileAt(files, console, place, {settings, colors})) return;
  }
}

void computeAttributes(ColorScheme& colors) {
  for (ColorPair* pair : {&colors.marked, &colors.status, &colors.normal, &colors.found}) {
    pair->attribute = attributeOf(pair->foreground, pair->background);
  }
}

std::string printerStringNotation(std::string_view value) {
  if (upperCase(value) == "(NONE)") return {};
  std::string bytes;
  for (size_t at = 0; at < value.size(); ++at) {
    std::optional<char> byte = value[at] == '/' ? notationByte(value, at) : std::nullopt;
    if (byte) {
      bytes.push_back(*byte);
      at += std::min<size_t>(3, value.size() - at - 1);
    } else {
      bytes.push_back(value[at]);
    }
  }
  return bytes;
}

}  // namespace vuex
