// Console services: the one layer through which the program touches the
// screen, keyboard, mouse, clock and command shell. Every operation works on
// the in-memory screen buffer; the terminal behind it presents that buffer
// and delivers keys and mouse events.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "viewer/screen_buffer.h"
#include "viewer/terminal.h"

namespace vuex {

// One item of a printTemplate call: a text for a "\ \" field, a number for a "#" field.
using TemplateItem = std::variant<std::string, long long>;

// The text printTemplate writes: "\ \" text fields padded or cut, "#" number
// fields right-justified, "%" and the whole number when it does not fit.
std::string formatTemplate(std::string_view templ, const std::vector<TemplateItem>& items);

// Attribute byte of a colour pair: background in bits 4-7, foreground in 0-3,
// bit 7 also set for a blinking foreground (16 to 31).
int attributeOf(int foreground, int background);

// The pointer is kept in the PC mouse driver's units, 8 to a text cell, so
// that mouseLimit takes and the pointer keeps the numbers the PC's callers
// use; the terminal itself reports cells. This is the one place that says so.
inline constexpr int kPointerUnitsPerCell = 8;
// A cell's row or column in pointer units (a point inside the cell), and back.
constexpr int pointerUnitsOf(int cell) { return kPointerUnitsPerCell * (cell - 1) + 3; }
constexpr int cellOfPointerUnits(int units) { return units / kPointerUnitsPerCell + 1; }

class ConsoleServices {
 public:
  explicit ConsoleServices(Terminal& terminal);

  // Direct screen writing; the cursor does not move.
  void writeText(std::string_view text, int row, int col, int attribute);
  void setAttributes(int firstRow, int firstCol, int lastRow, int lastCol, int attribute);
  void clearToEndOfLine();

  // Video adapter: 43 rows need an EGA, 50 a VGA; both answer from the terminal's height.
  bool vgaPresent();
  bool egaPresent();
  void setScreenRows(int rows);
  // The start height: 24 rows on a terminal of exactly 24 rows, else 25.
  int startScreenRows();
  int screenRows() const { return screen_.rows; }

  // Cursor output in the current colours.
  void clearScreen();
  void setColors(int foreground, int background);
  void moveCursor(int row, int col);
  void printText(std::string_view text, bool lineBreak);
  void printTemplate(std::string_view templ, const std::vector<TemplateItem>& items, bool lineBreak);
  int cellChar(int row, int col) const;
  int cellAttribute(int row, int col) const;
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }

  // Keyboard, sound, clock, memory, shell.
  std::string readKey();  // never waits; "" when no key is waiting
  // As readKey, for waits that end on any one key press: the rest of a wheel
  // notch's keys goes with the first.
  std::string readKeyPress();
  // Puts keys read meanwhile back in front of the waiting ones, in their
  // order, so that the next readKey calls take them again.
  void keepKeys(const std::vector<std::string>& keys);
  void beep();
  double secondsSinceMidnight();
  double elapsedSeconds();  // monotonic, for timed waits
  long freeTextMemory() const { return 64000; }  // never varies here (see page drawing's window)
  // Runs the shell; returns why it could not be started, or "" when it could.
  std::string runShell();

  // Mouse, in text cells; the pointer is kept in driver units (kPointerUnitsPerCell).
  int mouseReset();  // the number of buttons, also kept for mouseButtons
  // A reset whose button count is asked of the terminal when it is first
  // needed; with a mouse the pointer then starts at row, col. A terminal that
  // takes the screen reads its description anyway, so a start that needs the
  // count only on the page reads the description once.
  void mouseResetWhenNeeded(int row, int col);
  int mouseButtons();  // 0: no mouse, or no reset yet
  void mouseShow() { pointerVisible_ = true; }
  void mouseHide() { pointerVisible_ = false; }
  std::pair<int, int> mousePosition();  // row, column
  void mouseMoveTo(int row, int col);
  std::pair<int, int> mousePresses();  // left, right; reading resets them
  void mouseLimit(int xMin, int yMin, int xMax, int yMax);
  bool pointerVisible() const { return pointerVisible_; }

  // Logo glyphs: redefine one code's bitmap, or drop every redefinition.
  void loadGlyph(uint8_t code, const GlyphBitmap& bitmap);
  void reloadStandardGlyphs();

  // Platform helpers for the loops above, so that waiting never spins.
  // Block until an input event arrives (a key, a pointer move, a new
  // terminal size; a key, or with wakeOnPress a button press, already
  // waiting returns at once), or maxSeconds pass.
  static constexpr double kNoTimeLimit = -1;
  void waitForInput(double maxSeconds, bool wakeOnPress = true);
  // Pointer motion reports from the terminal, while a field is edited.
  void setMotionTracking(bool on);
  // Wait up to seconds for a key without taking it; it stays for the next readKey.
  void pauseForKey(double seconds);
  // Whether the terminal changed its size since the last call.
  bool takeResize();
  // Switch from plain line output to the full screen (first page).
  void enterFullScreen();
  bool fullScreen() const { return fullScreen_; }
  // Restore the terminal, leaving the screen visible and the cursor where it is.
  void leave();
  // Send the buffer to the terminal now.
  void present();

  const ScreenBuffer& screen() const { return screen_; }
  Terminal& terminal() { return terminal_; }

 private:
  void pump(int timeoutMs);
  void handleEvent(const InputEvent& event);
  bool keyWaiting() const;
  void applyPointerMoves();
  void putChar(uint8_t ch);
  void lineFeed();
  void scrollUp();
  void clampPointer();
  void settleMouse();

  Terminal& terminal_;
  ScreenBuffer screen_;
  bool fullScreen_ = false;
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  bool cursorWaiting_ = false;  // text ended in column 80 without a line break
  int foreground_ = 7;
  int background_ = 0;
  // Input in the order it came: keys, and the pointer moves between them. A
  // move takes effect once the keys before it are read, so that what a key
  // does to the pointer (the field cursor takes it along) never undoes a
  // move that came after the key.
  struct QueuedInput {
    std::string key;  // empty: a pointer move to row, col
    bool sameNotch = false;
    int row = 0;
    int col = 0;
  };
  std::deque<QueuedInput> input_;
  bool resized_ = false;
  int leftPresses_ = 0;
  int rightPresses_ = 0;
  int pointerX_ = 0;
  int pointerY_ = 0;
  int limitXMin_ = 0, limitYMin_ = 0, limitXMax_ = 639, limitYMax_ = 199;
  int mouseButtons_ = 0;
  std::optional<std::pair<int, int>> mouseStart_;  // a reset not yet asked of the terminal: the pointer's cell
  bool pointerVisible_ = false;
  bool motionReports_ = false;
};

}  // namespace vuex
