// The Windows console behind console services: cells written with their PC
// attribute bytes as they are, key and mouse records read as PC keys and
// presses, and the console's modes, cursor, code page and size restored on
// every way out.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string_view>

#include "viewer/console_keys.h"
#include "viewer/screen_buffer.h"
#include "viewer/terminal.h"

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
  void saveConsole(void* input, void* output);
  void takeConsole();
  void catchControlEvents();
  void takeInput();
  void takeOutput();
  void hideCursor();
  void fitWindow(int rows);

  bool readRecords(int timeoutMs);
  void draw(const ScreenBuffer& screen, bool whole);

  bool fullScreen_ = false;
  bool left_ = false;
  bool motionOn_ = false;
  ScreenBuffer last_;
  bool drawn_ = false;  // last_ is on the console as it is
  ConsoleMouseDecoder mouse_;
  std::deque<InputEvent> queue_;
  std::map<uint8_t, char32_t> plainGlyphs_;  // redefined glyphs as plain lines show them
};

}  // namespace vuex
