// Copy and print: the status row dialogue that chooses the lines and the
// destination, and the byte-exact cut of the document written to it.
#include "output/copy_print.h"

#include <algorithm>
#include <optional>

#include "app/program.h"
#include "document/fatal_error.h"
#include "document/file_name_check.h"
#include "document/text_utilities.h"
#include "document/transliteration.h"
#include "output/destination.h"
#include "viewer/page_drawing.h"
#include "viewer/prompt_line.h"

namespace vuex {

namespace {

constexpr int kChunk = 6000;
constexpr std::string_view kEscape = "\x1b";
constexpr const char* kInvalidName = "Invalid file name; try Alt-C again with new name";
constexpr const char* kTryAgain = "; try Alt-C again with new name";

void useColors(Program& program, const ColorPair& pair) { program.console.setColors(pair.foreground, pair.background); }

// One text through the 80-column message template, on the status row.
void showMessage(Program& program, const std::string& text) {
  program.console.moveCursor(statusRow(program.view), 1);
  program.console.printTemplate(messageTemplateText(), {text}, false);
}

// A failure that stays until a key or a click, at most 5 seconds.
void showFailure(Program& program, const std::string& text) {
  showTimedMessage(program.console, program.colors, statusRow(program.view), text, kFailureMessageTenths);
}

// The next key, upper-cased; waits without spinning.
std::string nextKey(Program& program) {
  while (true) {
    std::string key = upperCase(program.console.readKey());
    if (!key.empty()) return key;
    program.console.waitForInput(ConsoleServices::kNoTimeLimit, false);
  }
}

// "F", "M", "S" or Esc; anything else beeps and the question stays.
std::string askRange(Program& program, const std::string& verb) {
  bool marked = program.view.markFirst > 0;
  program.console.moveCursor(statusRow(program.view), 1);
  useColors(program, program.colors.status);
  std::string question = marked ? " <F>ile, <M>arked text, or <S>creen (F, M, S, or Esc)? "
                                : " <F>ile or <S>creen (F, S, or Esc)? ";
  program.console.printTemplate(messageTemplateText(), {verb + question}, false);
  while (true) {
    std::string key = nextKey(program);
    if (key == "F" || key == "S" || key == kEscape || (key == "M" && marked)) return key;
    program.console.beep();
  }
}

// Where a link at the destination name leads, on the row above the question, so
// that the question itself stays as it is; the page is drawn anew afterwards.
void showLinkTarget(Program& program, const std::string& linkTarget) {
  const std::string head = "The name is a link to ";
  std::string shown = hostTextToCp437(linkTarget);
  size_t room = kScreenColumns - head.size();
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  program.console.moveCursor(statusRow(program.view) - 1, 1);
  program.console.printTemplate(messageTemplateText(), {head + shown}, false);
}

// 'A' or 'O' for an existing file; none for Esc.
std::optional<char> askFileMode(Program& program) {
  int row = statusRow(program.view);
  program.console.moveCursor(row, 1);
  program.console.printText(std::string(kScreenColumns, ' '), false);
  program.console.moveCursor(row, 1);
  program.console.printText("File already exists (A=append, O=overwrite, Esc=stop)? ", false);
  while (true) {
    std::string key = nextKey(program);
    if (key == "A") return 'A';
    if (key == "O") return 'O';
    if (key == kEscape) return std::nullopt;
  }
}

// A checked name that stands for one file: no wildcard, not a directory.
bool namesOneFile(const QualifiedName& qualified) {
  return qualified.status == 0 && qualified.name.find_first_of("*?") == std::string::npos;
}

// Asks for the copy's destination; false when the copy stops here. name gets
// its name, and file the file found for it, the one the question is about
// and the write opens.
bool askCopyDestination(Program& program, std::string& name, char& fileMode, DestinationFile& file) {
  int row = statusRow(program.view);
  const ColorPair& status = program.colors.status;
  fileMode = 'O';
  program.console.moveCursor(row, 1);
  useColors(program, status);
  program.console.clearToEndOfLine();
  const std::string question = "Enter file name to write to? ";
  program.console.printText(question, false);
  int fieldColumn = static_cast<int>(question.size()) + 1;  // column 30, just behind the question
  std::string typed = editField(program.console, fieldColumn, row, "", 40, status.foreground, status.background);
  QualifiedName qualified = qualifyFileName(program.files, typed, "");
  if (!namesOneFile(qualified)) {
    showFailure(program, kInvalidName);
    return false;
  }
  // The question is about the file that will be written: the name after the
  // 8.3 cut, found once, and the write opens that same file.
  file = findDestinationFile(program, qualified.name);
  if (!file.rivals.empty()) {
    showFailure(program, rivalsMessage(file.rivals, kTryAgain));
    return false;
  }
  if (file.hostPath.empty()) {
    showFailure(program, kInvalidName);
    return false;
  }
  if (!file.refusal.empty()) {
    showFailure(program, destinationFailure(qualified.name, file.refusal));
    return false;
  }
  if (file.exists) {
    if (!file.linkTarget.empty()) showLinkTarget(program, file.linkTarget);
    std::optional<char> mode = askFileMode(program);
    if (!mode) return false;
    fileMode = *mode;
  }
  name = qualified.name;
  return true;
}

// "S" takes 23 lines from the top line, the text area of 25 rows and the
// first 23 lines of a taller one; on 24 rows the 22 lines the screen shows.
constexpr int kScreenRangeLines = 23;

void lineRangeOf(const Program& program, const std::string& answer, int& first, int& last) {
  if (answer == "F") {
    first = 1;
    last = program.document.lineCount;
  } else if (answer == "M") {
    first = program.view.markFirst;
    last = program.view.markLast;
  } else {
    first = program.view.topLine;
    int textRows = program.view.pageStep + 3;
    last = program.view.topLine + std::min(kScreenRangeLines, textRows) - 1;
  }
}

// The document's bytes from 1-based position from, count of them, in chunks.
// A program file cut short under the viewer ends the program, as any read does.
bool copyBytes(Program& program, Destination& destination, int64_t from, int64_t count) {
  int64_t offset = from - 1;
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, kChunk);
    std::string bytes = program.document.source.readAt(offset, n);
    if (static_cast<int64_t>(bytes.size()) != n) {
      abandonDestination(destination);  // the old file stays as it was
      throw FatalError("Input past end of file");
    }
    if (!writeDestination(destination, bytes)) return false;
    offset += n;
    count -= n;
  }
  return true;
}

}  // namespace

void copyOrPrint(Program& program, const std::string& verb) {
  std::string answer = askRange(program, verb);
  std::string name = program.settings.printerPort;
  char fileMode = 'A';
  DestinationFile file;
  bool copy = verb == "COPY";
  if (answer != kEscape && (!copy || askCopyDestination(program, name, fileMode, file))) {
    int first = 0;
    int last = 0;
    lineRangeOf(program, answer, first, last);
    std::string failure = writeLineRange(program, first, last, name, fileMode, copy ? &file : nullptr);
    if (!failure.empty()) showFailure(program, failure);
  }
  useColors(program, program.colors.normal);
}

std::string writeLineRange(Program& program, int first, int last, const std::string& name, char fileMode,
                           const DestinationFile* file) {
  const Settings& settings = program.settings;
  int used = std::min(last, program.document.lineCount);
  int firstUsed = std::max(first, 1);
  int64_t from = int64_t{program.lineIndex[firstUsed - 1]} + 2;
  int64_t to = used >= firstUsed ? program.lineIndex[used] : from - 1;
  int64_t count = to - from + 1;
  bool printer = name == settings.printerPort;

  Destination destination = openDestination(program, name, fileMode, file);
  if (!destination.failure.empty()) return destination.failure;
  destination.activity = "Copying " + std::to_string(count) + " bytes to " + hostNameForScreen(name);
  showMessage(program, destination.activity);
  program.console.present();

  bool wholeDocument = first == 1 && last == program.document.lineCount;
  const std::string& init = program.document.longestLine > 80 ? settings.initWide : settings.initNarrow;
  bool ok = (!printer || writePrinterControl(destination, init)) &&
            copyBytes(program, destination, from, count) &&
            (!printer || writePrinterControl(destination, wholeDocument ? settings.afterFile : settings.afterPart)) &&
            closeDestination(destination);
  if (!ok) abandonDestination(destination);
  return ok ? std::string() : destination.failure;
}

}  // namespace vuex
