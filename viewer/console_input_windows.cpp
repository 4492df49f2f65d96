// The Windows console terminal's input: key, mouse and window records read
// and decoded into events, with the window's size looked at as they wait, and
// the clocks the waits are measured by.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "viewer/console_state_windows.h"
#include "viewer/console_terminal_windows.h"

namespace vuex {

using namespace windows_console;

namespace {

constexpr DWORD kWindowCheckMs = 250;  // how often a changed window size is looked for

}  // namespace

void ConsoleTerminal::queueResize() {
  InputEvent resize;
  resize.kind = InputEvent::Kind::Resize;
  queue_.push_back(resize);
}

// Waits for console input (no longer than timeoutMs, -1: no limit) and
// decodes what arrived; true when that queued an event. While viewing, the
// window's size is looked at now and then as well: a window made smaller
// need not change the buffer, so no record tells of it.
bool ConsoleTerminal::readRecords(int timeoutMs) {
  HANDLE in = inputHandle();
  double deadline = monotonicSeconds() + timeoutMs / 1000.0;
  for (;;) {
    bool viewing = fullScreen_ && !left_;
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) wait = static_cast<DWORD>(std::max(0.0, (deadline - monotonicSeconds()) * 1000.0 + 0.5));
    if (viewing) wait = std::min(wait, kWindowCheckMs);
    DWORD woken = WaitForSingleObject(in, wait);
    if (viewing && followWindow()) queueResize();
    if (woken == WAIT_OBJECT_0) decodeRecords(in);
    else if (woken != WAIT_TIMEOUT) return !queue_.empty();
    if (!queue_.empty()) return true;
    if (timeoutMs == 0 || (timeoutMs > 0 && monotonicSeconds() >= deadline)) return false;
  }
}

void ConsoleTerminal::decodeRecords(HANDLE in) {
  INPUT_RECORD records[32];
  DWORD count = 0;
  if (!ReadConsoleInputW(in, records, 32, &count)) return;
  bool viewing = fullScreen_ && !left_;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    std::vector<InputEvent> events;
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      events = eventsForKey({key.bKeyDown != 0, key.wRepeatCount, key.wVirtualKeyCode,
                             static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState});
    } else if (record.EventType == MOUSE_EVENT && viewing) {
      const MOUSE_EVENT_RECORD& m = record.Event.MouseEvent;
      CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo(g_screen);
      events = mouse_.decode({m.dwMousePosition.X - info.srWindow.Left, m.dwMousePosition.Y - info.srWindow.Top,
                              m.dwButtonState, m.dwControlKeyState, m.dwEventFlags},
                             motionOn_);
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && viewing) {
      if (followWindow()) queueResize();
    }
    queue_.insert(queue_.end(), events.begin(), events.end());
  }
}

std::optional<InputEvent> ConsoleTerminal::nextEvent(int timeoutMs) {
  if (queue_.empty() && !readRecords(timeoutMs)) return std::nullopt;
  InputEvent event = queue_.front();
  queue_.pop_front();
  return event;
}

bool ConsoleTerminal::inputPending(int timeoutMs) {
  if (!queue_.empty()) return true;
  if (!isConsole(inputHandle()))
    return WaitForSingleObject(inputHandle(), timeoutMs < 0 ? INFINITE : timeoutMs) == WAIT_OBJECT_0;
  return readRecords(timeoutMs);
}

bool ConsoleTerminal::hasMouse() {
  DWORD buttons = 0;
  return GetNumberOfConsoleMouseButtons(&buttons) && buttons > 0;
}

void ConsoleTerminal::setMotionReports(bool on) { motionOn_ = on; }

double ConsoleTerminal::monotonicSeconds() {
  static const double frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

double ConsoleTerminal::secondsSinceMidnight() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond + (now.wMilliseconds / 10) / 100.0;
}

}  // namespace vuex
