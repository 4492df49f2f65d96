// A terminal in memory for tests: scripted keys and mouse events, a fake
// clock, and a record of what the program did to the terminal.
#pragma once

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/terminal.h"

namespace vuex {

class MemoryTerminal : public Terminal {
 public:
  explicit MemoryTerminal(int availableRows = 25, bool mouse = true);

  // Script. An event without a time is delivered when the program waits for
  // input (never to a mere poll); an event with a time becomes visible once
  // the fake clock reaches it, so it counts as typed ahead from then on.
  void key(int commandCode);              // > 0 a character, < 0 minus a PC scan code
  void keys(std::string_view characters);  // one key per character
  void keyAt(double seconds, int commandCode);
  void typeAhead(int commandCode) { keyAt(now_, commandCode); }
  void click(int row, int col, int button = 1);
  void clickAt(double seconds, int row, int col, int button = 1);
  void motion(int row, int col);
  void motionAt(double seconds, int row, int col);
  // One wheel notch, as the real terminals report it: its keys come together.
  void wheel(bool down);
  void resize(int rows);
  bool scriptDone() const { return script_.empty(); }

  // Observations.
  std::string plainOutput;  // what was written as plain lines (code page 437)
  int beeps = 0;
  int shellRuns = 0;
  int presents = 0;
  bool fullScreen = false;
  bool left = false;
  bool motionReports = false;
  ScreenBuffer lastPresented;
  std::vector<std::string> presentedStatusRows;  // the last row at each present
  void setAvailableRows(int rows) { availableRows_ = rows; }
  void setMouse(bool mouse) { mouse_ = mouse; }
  void setMidnightBase(double seconds) { midnightBase_ = seconds; }
  double now() const { return now_; }
  void advance(double seconds) { now_ += seconds; }

  // Terminal.
  void writePlain(std::string_view cp437Text) override { plainOutput.append(cp437Text); }
  void enterFullScreen() override { fullScreen = true; }
  void present(const ScreenBuffer& screen) override;
  std::optional<InputEvent> nextEvent(int timeoutMs) override;
  bool inputPending(int timeoutMs) override;
  bool hasMouse() override { return mouse_; }
  void setMotionReports(bool on) override { motionReports = on; }
  void beep() override { ++beeps; }
  double monotonicSeconds() override { return now_; }
  double secondsSinceMidnight() override;
  int availableRows() override { return availableRows_; }
  void runShell() override { ++shellRuns; }
  std::string shellFailure() override { return shellFailureText; }
  std::string shellFailureText;  // what runShell reports as its failure
  void leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) override;
  int leftCursorRow = 0;
  int leftCursorCol = 0;

 private:
  struct Scripted {
    InputEvent event;
    std::optional<double> readyAt;
  };
  void push(InputEvent event, std::optional<double> readyAt);
  // Whether the head event is available within timeoutMs; advances the clock.
  bool headAvailable(int timeoutMs);

  std::deque<Scripted> script_;
  double now_ = 0;
  double midnightBase_ = 12 * 3600;
  int availableRows_;
  bool mouse_;
};

// Thrown when the program waits without limit and the script has no more input.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("scripted input ended while the program waited") {}
};

}  // namespace vuex
