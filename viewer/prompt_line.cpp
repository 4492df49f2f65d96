// The prompt line editor with its field cursor, the timed key wait and the
// timed status message.
#include "viewer/prompt_line.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "document/text_utilities.h"
#include "viewer/page_drawing.h"
#include "viewer/pc_keys.h"

namespace vuex {

void moveFieldCursor(ConsoleServices& console, FieldCursor& held, int col, int row, int foreground, int background) {
  if (held.held && col == held.col && row == held.row) return;
  if (col >= 1 && held.held) {
    console.setColors(held.foreground, held.background);
    console.moveCursor(held.row, held.col);
    console.printText(std::string(1, static_cast<char>(console.cellChar(held.row, held.col))), false);
  }
  int newRow = std::abs(row), newCol = std::abs(col);
  if (newCol == 0) {
    held.held = false;
    return;
  }
  int attribute = console.cellAttribute(newRow, newCol);
  held = FieldCursor{true, newRow, newCol, attribute % 16, attribute / 16};
  console.setColors(background, foreground > 7 ? foreground - 8 : foreground);
  console.moveCursor(newRow, newCol);
  console.printText(std::string(1, static_cast<char>(console.cellChar(newRow, newCol))), false);
  if (console.mouseButtons() > 0) console.mouseMoveTo(newRow, newCol);
  console.setColors(foreground, background);
}

namespace {

// A field cell in pointer units as the PC's field editor computed it: the
// pointer stays inside the field's cells while it is edited.
int fieldPointerUnits(int cell) { return kPointerUnitsPerCell * cell - 4; }

// One field being edited: its text, the cursor, the mode, and the answer once
// a key ended the editing.
class FieldEditor {
 public:
  FieldEditor(ConsoleServices& console, int startCol, int row, const std::string& initial, int width, int foreground,
              int background)
      : console_(console),
        startCol_(startCol),
        row_(row),
        width_(width),
        foreground_(foreground),
        background_(background),
        initial_(initial),
        field_(initial),
        cursorCol_(startCol + static_cast<int>(std::min<size_t>(initial.size(), width))) {
    field_.resize(width, ' ');
  }

  // The key's action; keys the field has no use for are ignored.
  void press(int code);
  // The pointer's column, where the cursor follows it.
  void pointAt(int col) {
    if (col != cursorCol_) showCursorAt(col);
  }
  void print() {
    console_.setColors(foreground_, background_);
    console_.moveCursor(row_, startCol_);
    console_.printText(field_, false);
  }
  // The field's first cursor: the cell it leaves behind needs no repair.
  void showFirstCursor() { moveFieldCursor(console_, cursor_, -cursorCol_, -row_, foreground_, background_); }
  int cursorCol() const { return cursorCol_; }
  bool done() const { return done_; }
  const std::string& answer() const { return answer_; }

 private:
  using Action = void (FieldEditor::*)();
  struct KeyAction {
    int code;
    Action action;
  };
  static const KeyAction kKeys[];

  int position() const { return cursorCol_ - startCol_ + 1; }  // in the field, from 1
  void showCursorAt(int col) {
    cursorCol_ = col;
    moveFieldCursor(console_, cursor_, cursorCol_, row_, foreground_, background_);
  }
  // After a reprint that covered the cursor cell: the cursor is shown anew.
  void reprintAndShowCursorAt(int col) {
    print();
    cursor_.held = false;
    showCursorAt(col);
  }
  void backspace() {
    if (position() == 1) return;
    deleteCharAt(field_, position() - 1);
    print();
    showCursorAt(cursorCol_ - 1);
  }
  void deleteAtCursor() {
    deleteCharAt(field_, position());
    reprintAndShowCursorAt(cursorCol_);
  }
  void left() {
    if (position() > 1) showCursorAt(cursorCol_ - 1);
  }
  void right() {
    if (position() < width_) showCursorAt(cursorCol_ + 1);
  }
  void startInserting() { insertMode_ = true; }
  void accept() { end(std::string(trimTrailingBlanks(field_))); }
  void cancel() { end(initial_); }
  void end(const std::string& answer) {
    answer_ = answer;
    done_ = true;
  }
  // A printable character; at the last position the cursor stays.
  void type(char c) {
    if (insertMode_) insertBlankAt(field_, position());
    field_[position() - 1] = c;
    reprintAndShowCursorAt(position() < width_ ? cursorCol_ + 1 : cursorCol_);
  }

  ConsoleServices& console_;
  int startCol_, row_, width_, foreground_, background_;
  std::string initial_;
  std::string field_;
  int cursorCol_;
  bool insertMode_ = false;
  FieldCursor cursor_;
  bool done_ = false;
  std::string answer_;
};

const FieldEditor::KeyAction FieldEditor::kKeys[] = {
    {key::Backspace, &FieldEditor::backspace}, {key::Del, &FieldEditor::deleteAtCursor},
    {key::Left, &FieldEditor::left},           {key::Right, &FieldEditor::right},
    {key::Ins, &FieldEditor::startInserting},  {key::Enter, &FieldEditor::accept},
    {key::Esc, &FieldEditor::cancel},
};

void FieldEditor::press(int code) {
  for (const KeyAction& key : kKeys)
    if (key.code == code) return (this->*key.action)();
  if (code >= 32 && code <= 126) type(static_cast<char>(code));
}

// The pointer kept inside the field while it is edited, and given back after.
void holdPointerInField(ConsoleServices& console, int startCol, int row, int width) {
  console.mouseLimit(fieldPointerUnits(startCol), fieldPointerUnits(row), fieldPointerUnits(startCol + width - 1),
                     fieldPointerUnits(row));
  console.mouseMoveTo(row, startCol);
  console.mousePresses();
  console.setMotionTracking(true);
}

void releasePointer(ConsoleServices& console, std::pair<int, int> pointerCell) {
  console.setMotionTracking(false);
  console.mouseLimit(1, 1, kScreenColumns * kPointerUnitsPerCell, 25 * kPointerUnitsPerCell);  // a 25-row screen
  console.mouseMoveTo(pointerCell.first, pointerCell.second);
  console.mouseShow();
}

// The next key for the field; with a mouse the cursor follows the pointer
// meanwhile, and a press is Enter.
int nextFieldKey(ConsoleServices& console, FieldEditor& editor, bool mouse) {
  while (true) {
    std::string keyText = console.readKey();
    if (!keyText.empty()) return commandCode(keyText);
    if (mouse) {
      editor.pointAt(console.mousePosition().second);
      auto [left, right] = console.mousePresses();
      if (left > 0 || right > 0) return key::Enter;
    }
    console.waitForInput(ConsoleServices::kNoTimeLimit, mouse);
  }
}

}  // namespace

std::string editField(ConsoleServices& console, int startCol, int row, const std::string& initial, int width,
                      int foreground, int background) {
  bool mouse = console.mouseButtons() > 0;
  std::pair<int, int> pointerCell{1, 1};
  if (mouse) {
    pointerCell = console.mousePosition();
    console.mouseHide();
  }
  FieldEditor editor(console, startCol, row, initial, width, foreground, background);
  editor.print();
  if (mouse) holdPointerInField(console, startCol, row, width);
  editor.showFirstCursor();
  while (!editor.done()) editor.press(nextFieldKey(console, editor, mouse));
  console.setAttributes(row, editor.cursorCol(), row, editor.cursorCol(), attributeOf(foreground, background));
  if (mouse) releasePointer(console, pointerCell);
  return editor.answer();
}

std::string waitForKey(ConsoleServices& console, int tenths) {
  bool mouse = console.mouseButtons() > 0;
  while (!console.readKey().empty()) {
  }
  // Elapsed time comes from a monotonic clock, so a wait across midnight ends on time.
  double start = console.elapsedSeconds();
  double limit = tenths == 0 ? 6000.0 : tenths / 10.0;
  while (true) {
    std::string keyText = console.readKeyPress();  // a wheel notch ends the wait, and scrolls nothing
    if (!keyText.empty()) return keyText;
    if (mouse) {
      auto [left, right] = console.mousePresses();
      if (left > 0 || right > 0) return "X";
    }
    double remaining = limit - (console.elapsedSeconds() - start);
    if (remaining <= 0) return "";
    console.waitForInput(remaining, mouse);
  }
}

void showTimedMessage(ConsoleServices& console, const ColorScheme& colors, int row, const std::string& message,
                      int tenths, AfterMessage after) {
  console.setColors(colors.status.foreground, colors.status.background);
  console.moveCursor(row, 1);
  console.beep();
  console.printTemplate(messageTemplateText(), {message}, false);
  waitForKey(console, tenths);
  if (after == AfterMessage::Blanked) {
    console.moveCursor(row, 1);
    console.printTemplate(messageTemplateText(), {std::string(" ")}, false);
  }
  console.setColors(colors.normal.foreground, colors.normal.background);
}

}  // namespace vuex
