// Reading the options at start: arguments, colour set, ruler, the settings
// file VUEX.INI and the attribute bytes of the four colour pairs.
#include "app/settings.h"

#include <algorithm>
#include <cerrno>
#include <istream>
#include <optional>
#include <sstream>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "document/host_file.h"
#include "viewer/page_drawing.h"

namespace vuex {
namespace {

constexpr const char* kInvalidRecord = "Invalid record type in VUEX.INI: ";
constexpr double kInvalidRecordPause = 5.0;
// A line longer than this is an invalid record; the rest of it is skipped.
constexpr size_t kLongestRecord = 32767;
constexpr char kEndOfFileMark = 26;
// Only this much of a settings file is read; a larger one is not a settings file.
constexpr size_t kLargestSettingsFile = 64 * 1024;

std::string trimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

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

void readColorRecord(Program& program, const std::string& line) {
  setPair(program.colors.normal, line, 7);
  setPair(program.colors.status, line, 11);
  setPair(program.colors.marked, line, 15);
  setPair(program.colors.found, line, 19);
}

// Applies one trimmed, non-empty, non-comment line; false for an invalid record.
bool applyRecord(Program& program, const std::string& line) {
  Settings& settings = program.settings;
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
    readColorRecord(program, line);
  } else {
    return false;
  }
  return true;
}

// The message names the whole record (a long one wraps onto the next rows);
// a line too long to be a record at all is shown cut to one row.
void reportInvalidRecord(Program& program, const std::string& line, bool tooLong) {
  std::string message = kInvalidRecord;
  message += tooLong ? line.substr(0, kScreenColumns - message.size()) : line;
  program.console.printText(message, true);
  program.console.pauseForKey(kInvalidRecordPause);
}

void handleLine(Program& program, const std::string& rawLine, bool tooLong) {
  std::string line = trimBlanks(rawLine);
  if (line.empty() || isComment(line)) return;
  if (tooLong || !applyRecord(program, line)) reportInvalidRecord(program, line, tooLong);
}

// The three places of a settings file, in the order they are looked at.
std::vector<std::string> settingsFilePlaces(Program& program) {
  std::string programPath = program.files.programPath();
  size_t lastBackslash = programPath.rfind('\\');
  std::string programDirectory = lastBackslash == std::string::npos ? "" : programPath.substr(0, lastBackslash + 1);
  return {"C:\\VUEX.INI", "VUEX.INI", programDirectory + "VUEX.INI"};
}

// The name with its drive and directory, so that the user can find the file.
std::string fullName(Program& program, const std::string& name) {
  if (name.find(':') != std::string::npos) return name;
  std::string directory = program.files.currentDirectory("");
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return program.files.currentDrive() + ":" + directory + name;
}

void readRecords(Program& program, const std::string& bytes) {
  std::istringstream in(bytes);
  bool tooLong = false;
  for (std::optional<std::string> line = nextLine(in, tooLong); line; line = nextLine(in, tooLong)) {
    handleLine(program, *line, tooLong);
  }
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

void readOptions(Program& program) {
  program.settings = Settings{};
  program.settings.startLine = 1;
  program.document.textBase = 0;
  readArguments(program);
  chooseColorSet(program);
  program.view.rulerOn = 0;
  program.view.rulerColumn = 0;
  program.view.rulerBase = buildRulerBase();
  program.lineIndex[0] = -1;
  if (!program.settings.skipSettingsFile) readSettingsFile(program);
  computeAttributes(program);
}

void chooseColorSet(Program& program) {
  ColorScheme& colors = program.colors;
  setPair(colors.normal, 15, 0);
  if (program.settings.monochrome) {
    setPair(colors.status, 0, 7);
    setPair(colors.marked, 0, 7);
    setPair(colors.found, 15, 7);
  } else {
    setPair(colors.status, 15, 1);
    setPair(colors.marked, 15, 7);
    setPair(colors.found, 14, 3);
  }
}

void readSettingsFile(Program& program) {
  for (const std::string& name : settingsFilePlaces(program)) {
    if (program.files.fileExists(name) == 0) continue;
    // Only a plain file is read: a pipe or a device could block or never end.
    HostFileContents file = readPlainHostFile(program.files.hostPath(name), kLargestSettingsFile);
    if (file.plainFile && !file.trusted) {
      program.console.printText("Ignoring " + fullName(program, name) + ": not owned by you or writable by others",
                                true);
      continue;
    }
    program.console.printText("Using " + name + "...", true);
    if (!file.opened) return;
    readRecords(program, file.bytes);
    if (file.tooLarge) program.console.printText("Skipped the rest of " + name + ": it is larger than 64 KiB", true);
    return;
  }
}

void computeAttributes(Program& program) {
  ColorScheme& colors = program.colors;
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
