// The prompt line editor with its field cursor, the timed key wait and the
// timed status message.
#include "viewer/prompt_line.h"

#include <cstdlib>
#include <string>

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

// A field cell in pointer units as the PC's field editor computed it: the
// pointer stays inside the field's cells while it is edited.
static int fieldPointerUnits(int cell) { return kPointerUnitsPerCell * cell - 4; }

std::string editField(ConsoleServices& console, int startCol, int row, const std::string& initial, int width,
                      int foreground, int background) {
  bool mouse = console.mouseButtons() > 0;
  FieldCursor cursor;
  std::pair<int, int> pointerCell{1, 1};
  if (mouse) {
    pointerCell = console.mousePosition();
    console.mouseHide();
  }
  std::string field = initial;
  field.resize(width, ' ');
  int cursorCol = startCol + static_cast<int>(std::min<size_t>(initial.size(), width));
  bool insertMode = false;
  auto printField = [&] {
    console.setColors(foreground, background);
    console.moveCursor(row, startCol);
    console.printText(field, false);
  };
  printField();
  if (mouse) {
    console.mouseLimit(fieldPointerUnits(startCol), fieldPointerUnits(row), fieldPointerUnits(startCol + width - 1),
                       fieldPointerUnits(row));
    console.mouseMoveTo(row, startCol);
    console.mousePresses();
    console.setMotionTracking(true);
  }
  moveFieldCursor(console, cursor, -cursorCol, -row, foreground, background);
  std::string answer;
  while (true) {
    std::string keyText = console.readKey();
    if (keyText.empty() && mouse) {
      int pointerCol = console.mousePosition().second;
      if (pointerCol != cursorCol) {
        cursorCol = pointerCol;
        moveFieldCursor(console, cursor, cursorCol, row, foreground, background);
      }
      auto [left, right] = console.mousePresses();
      if (left > 0 || right > 0) keyText.assign(1, static_cast<char>(key::Enter));
    }
    if (keyText.empty()) {
      console.waitForInput(ConsoleServices::kNoTimeLimit, mouse);
      continue;
    }
    int code = commandCode(keyText);
    int p = cursorCol - startCol + 1;
    if (code == key::Backspace) {
      if (p > 1) {
        deleteCharAt(field, p - 1);
        --cursorCol;
        printField();
        moveFieldCursor(console, cursor, cursorCol, row, foreground, background);
      }
    } else if (code == key::Del) {
      deleteCharAt(field, p);
      printField();
      cursor.held = false;  // the reprint covered the cursor cell: show it anew
      moveFieldCursor(console, cursor, cursorCol, row, foreground, background);
    } else if (code == key::Left) {
      if (p > 1) moveFieldCursor(console, cursor, --cursorCol, row, foreground, background);
    } else if (code == key::Right) {
      if (p < width) moveFieldCursor(console, cursor, ++cursorCol, row, foreground, background);
    } else if (code == key::Ins) {
      insertMode = true;
    } else if (code >= 32 && code <= 126) {
      if (insertMode) insertBlankAt(field, p);
      field[p - 1] = static_cast<char>(code);
      printField();
      cursor.held = false;  // as above; at the last position the cursor stays
      if (p < width) ++cursorCol;
      moveFieldCursor(console, cursor, cursorCol, row, foreground, background);
    } else if (code == key::Enter) {
      answer = std::string(trimTrailingBlanks(field));
      break;
    } else if (code == key::Esc) {
      answer = initial;
      break;
    }
  }
  console.setAttributes(row, cursorCol, row, cursorCol, attributeOf(foreground, background));
  if (mouse) {
    console.setMotionTracking(false);
    console.mouseLimit(1, 1, kScreenColumns * kPointerUnitsPerCell, 25 * kPointerUnitsPerCell);  // a 25-row screen
    console.mouseMoveTo(pointerCell.first, pointerCell.second);
    console.mouseShow();
  }
  return answer;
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
