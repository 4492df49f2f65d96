// The Windows console behind console services: the page drawn with its PC
// attribute bytes as they are in a screen buffer of the viewer's own, the
// window's size, key and mouse records read as PC keys and presses, and the
// user's buffer and input mode given back on every way out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string_view>

#include "viewer/screen_buffer.h"
#include "viewer/terminal.h"
#include "viewer/windows_console_keys.h"

namespace vuex {

class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal();  // touches nothing; the console is taken in enterFullScreen
  ~ConsoleTerminal() override;
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  void writePlain(std::string_view cp437Text) override;
  void redefinedGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphOverrides) override;
  void enterFullScreen() override;
  void present(const ScreenBuffer& screen) override;
  std::optional<InputEvent> nextEvent(int timeoutMs) override;
  bool inputPending(int timeoutMs) override;
  bool hasMouse() override;
  void setMotionReports(bool on) override;
  void beep() override;
  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
  int availableRows() override;
  void runShell() override;
  void leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) override;

 private:
  // The steps of taking the console; each pushes its undo.
  void takeConsole();
  void catchControlEvents();
  void takeInput();
  void takeScreen();

  void shape(void* buffer, int cols, int rows);
  void fitRows(int rows);
  bool followWindow();
  bool readRecords(int timeoutMs);
  void decodeRecords(void* input);
  void queueResize();
  void draw(const ScreenBuffer& screen, bool whole);

  bool fullScreen_ = false;
  bool left_ = false;
  bool motionOn_ = false;
  ScreenBuffer last_;
  bool drawn_ = false;  // last_ is on the console as it is
  int shapeCols_ = 80, shapeRows_ = 25;  // the viewer's buffer and window as last sized
  int baseRows_ = 25;                     // the rows of the window as the user sized it
  ConsoleMouseDecoder mouse_;
  std::deque<InputEvent> queue_;
  std::map<uint8_t, char32_t> plainGlyphs_;  // redefined glyphs as plain lines show them
};

}  // namespace vuex
