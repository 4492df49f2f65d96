// The seam between console services and a real or simulated terminal.
// Console services own the screen buffer, key queue and mouse counts; a
// terminal presents the buffer and delivers input events.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/screen_buffer.h"

namespace vuex {

struct InputEvent {
  enum class Kind { Key, Press, Motion, Resize };
  Kind kind = Kind::Key;
  // Key: one character, or a zero byte followed by the PC scan code.
  std::string key;
  // Press: 1 = left, 2 = right. Press and Motion carry the cell (from 1).
  int button = 0;
  int row = 0;
  int col = 0;
  // Key: one more key of the wheel notch the key before came from. A wait
  // for one key press takes a notch's keys as one.
  bool sameNotch = false;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Plain line output before the screen is taken over (banner, usage, messages).
  // The text is code page 437 bytes; "\n" ends a line.
  virtual void writePlain(std::string_view cp437Text) = 0;
  // The glyphs the program has redefined now (logo glyphs; empty when none),
  // for plain lines as well: the page gets them with the screen buffer.
  // A terminal that cannot show them on plain lines keeps this default.
  virtual void redefinedGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphOverrides) { (void)glyphOverrides; }
  // Take the screen over for full-screen viewing. Throws std::runtime_error
  // with a user-facing message when that is impossible (no terminal).
  virtual void enterFullScreen() = 0;
  // Show the buffer; the hardware cursor is hidden while viewing.
  virtual void present(const ScreenBuffer& screen) = 0;
  // Next input event, waiting at most timeoutMs (-1: no limit, 0: poll).
  virtual std::optional<InputEvent> nextEvent(int timeoutMs) = 0;
  // True when input is waiting within timeoutMs; nothing is consumed.
  virtual bool inputPending(int timeoutMs) = 0;
  virtual bool hasMouse() = 0;
  // Turn pointer motion reports on or off (used while a field is edited).
  virtual void setMotionReports(bool on) = 0;
  virtual void beep() = 0;
  virtual double monotonicSeconds() = 0;
  virtual double secondsSinceMidnight() = 0;
  // Rows the terminal has, for offering 43 and 50 rows.
  virtual int availableRows() = 0;
  // Hand the terminal to an interactive shell and take it back afterwards.
  virtual void runShell() = 0;
  // Why the last runShell could not start the shell, or empty when it could.
  // A terminal that cannot tell keeps this default.
  virtual std::string shellFailure() { return {}; }
  // Restore the terminal's modes, leaving the final screen visible with the
  // cursor at (row, col). Safe to call more than once.
  virtual void leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) = 0;
  // Why output could not all be written (a full disk, a closed pipe), or
  // empty when it was. A terminal that cannot tell keeps this default.
  virtual std::string outputFailure() { return {}; }
};

}  // namespace vuex
