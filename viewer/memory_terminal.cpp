// The scripted terminal for tests.
#include "viewer/memory_terminal.h"

#include <cmath>

#include "viewer/terminal_keys.h"

namespace vuex {

MemoryTerminal::MemoryTerminal(int availableRows, bool mouse) : availableRows_(availableRows), mouse_(mouse) {}

void MemoryTerminal::push(InputEvent event, std::optional<double> readyAt) {
  script_.push_back(Scripted{std::move(event), readyAt});
}

void MemoryTerminal::key(int commandCode) {
  push(InputEvent{InputEvent::Kind::Key, pcKeyText(commandCode), 0, 0, 0}, std::nullopt);
}

void MemoryTerminal::keys(std::string_view characters) {
  for (unsigned char ch : characters) key(ch);
}

void MemoryTerminal::keyAt(double seconds, int commandCode) {
  push(InputEvent{InputEvent::Kind::Key, pcKeyText(commandCode), 0, 0, 0}, seconds);
}

void MemoryTerminal::click(int row, int col, int button) {
  push(InputEvent{InputEvent::Kind::Press, "", button, row, col}, std::nullopt);
}

void MemoryTerminal::clickAt(double seconds, int row, int col, int button) {
  push(InputEvent{InputEvent::Kind::Press, "", button, row, col}, seconds);
}

void MemoryTerminal::motion(int row, int col) {
  push(InputEvent{InputEvent::Kind::Motion, "", 0, row, col}, std::nullopt);
}

void MemoryTerminal::motionAt(double seconds, int row, int col) {
  push(InputEvent{InputEvent::Kind::Motion, "", 0, row, col}, seconds);
}

void MemoryTerminal::wheel(bool down) {
  for (const InputEvent& event : eventsForMouse(down ? MouseAction::WheelDown : MouseAction::WheelUp, 10, 40, false))
    push(event, std::nullopt);
}

void MemoryTerminal::resize(int rows) {
  push(InputEvent{InputEvent::Kind::Resize, "", 0, rows, 80}, std::nullopt);
}

void MemoryTerminal::present(const ScreenBuffer& screen) {
  ++presents;
  lastPresented = screen;
  std::string last;
  for (int col = 1; col <= kScreenColumns; ++col) last.push_back(static_cast<char>(screen.at(screen.rows, col).ch));
  presentedStatusRows.push_back(last);
}

bool MemoryTerminal::headAvailable(int timeoutMs) {
  if (script_.empty()) {
    if (timeoutMs < 0) throw ScriptEnded();
    now_ += timeoutMs / 1000.0;
    return false;
  }
  const Scripted& head = script_.front();
  if (!head.readyAt) {
    // Typed later: a poll does not see it yet. The rest of a wheel notch comes with its first key.
    if (timeoutMs == 0 && !head.event.sameNotch) return false;
    return true;
  }
  if (*head.readyAt <= now_) return true;
  if (timeoutMs < 0 || *head.readyAt <= now_ + timeoutMs / 1000.0) {
    now_ = *head.readyAt;
    return true;
  }
  now_ += timeoutMs / 1000.0;
  return false;
}

std::optional<InputEvent> MemoryTerminal::nextEvent(int timeoutMs) {
  if (!headAvailable(timeoutMs)) return std::nullopt;
  InputEvent event = script_.front().event;
  script_.pop_front();
  if (event.kind == InputEvent::Kind::Resize) availableRows_ = event.row;
  return event;
}

bool MemoryTerminal::inputPending(int timeoutMs) {
  if (!headAvailable(timeoutMs)) return false;
  // Once seen waiting, the event counts as typed: later polls find it.
  if (!script_.front().readyAt) script_.front().readyAt = now_;
  return true;
}

double MemoryTerminal::secondsSinceMidnight() { return std::fmod(midnightBase_ + now_, 86400.0); }

void MemoryTerminal::leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  left = true;
  lastPresented = screen;
  leftCursorRow = cursorRow;
  leftCursorCol = cursorCol;
}

}  // namespace vuex
