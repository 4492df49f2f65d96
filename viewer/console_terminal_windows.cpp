// The Windows console terminal. The attribute byte of a cell is the console's
// own (foreground in bits 0-3, background in 4-7), so it is written as it is;
// bit 7 shows as a bright background, as the console shows it.
#include "viewer/console_terminal_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/wide_text_windows.h"
#include "viewer/cp437.h"
#include "viewer/screen_glyphs.h"

namespace vuex {
namespace {

constexpr WORD kNoticeAttribute = 0x4F;  // bright white on red

// The console as it was before the viewer took it.
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  UINT outputCodePage = 0;
};
SavedConsole g_saved;

// Full screen is entered in named steps; each step that changes the console
// pushes what undoes it, and every way out (Esc, a fatal error, the exit of
// the process, Ctrl-Break, closing the window) runs the undos in reverse
// order. The console's control events come on a thread of their own: the
// lock keeps the undos from running twice at once.
std::vector<std::function<void()>> g_undo;
CRITICAL_SECTION g_undoLock;
std::once_flag g_lockReady;
std::atomic<bool> g_holding{false};  // the console is in the viewer's modes

void unwindConsole() {
  EnterCriticalSection(&g_undoLock);
  while (!g_undo.empty()) {
    std::function<void()> step = std::move(g_undo.back());
    g_undo.pop_back();
    step();
  }
  g_holding = false;
  LeaveCriticalSection(&g_undoLock);
}

void pushUndo(std::function<void()> step) {
  EnterCriticalSection(&g_undoLock);
  g_undo.push_back(std::move(step));
  LeaveCriticalSection(&g_undoLock);
}

// Ctrl-C is ignored while viewing (the console gives it as a key when it
// can); Ctrl-Break, closing the window, log-off and shutdown end the program
// with the console given back first.
BOOL WINAPI onConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT && g_holding) return TRUE;
  unwindConsole();
  ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

HANDLE outputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE inputHandle() { return GetStdHandle(STD_INPUT_HANDLE); }

CONSOLE_SCREEN_BUFFER_INFO bufferInfo() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(outputHandle(), &info);
  return info;
}

int windowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }
int windowCols(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }

void writeBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

ConsoleTerminal::ConsoleTerminal() {
  std::call_once(g_lockReady, [] { InitializeCriticalSection(&g_undoLock); });
}

ConsoleTerminal::~ConsoleTerminal() {
  if (fullScreen_ && !left_) leave(last_, last_.rows, 1);
}

void ConsoleTerminal::writePlain(std::string_view text) {
  HANDLE out = outputHandle();
  if (isConsole(out)) {
    std::wstring wide;
    for (char c : text) {
      auto redefined = plainGlyphs_.find(static_cast<uint8_t>(c));
      if (c == '\n') wide += L"\r\n";
      else if (redefined != plainGlyphs_.end()) wide += static_cast<wchar_t>(redefined->second);
      else wide += static_cast<wchar_t>(cp437ToUnicode(static_cast<uint8_t>(c)));
    }
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  // A file or pipe gets UTF-8 lines with Windows line ends, no raw control bytes.
  std::string lines;
  for (char c : plainLineText(text, true, plainGlyphs_)) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  writeBytes(out, lines);
}

// Plain lines show a redefined glyph as the block element nearest to it, as the page does.
void ConsoleTerminal::redefinedGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphOverrides) {
  plainGlyphs_.clear();
  for (const auto& [code, bitmap] : glyphOverrides) plainGlyphs_[code] = blockElementFor(bitmap);
}

void ConsoleTerminal::enterFullScreen() {
  if (fullScreen_) return;
  HANDLE in = inputHandle(), out = outputHandle();
  if (!isConsole(in) || !isConsole(out)) throw std::runtime_error("standard input and output must be a console");
  unwindConsole();
  saveConsole(in, out);
  takeConsole();
  static bool exitHook = false;
  if (!exitHook) exitHook = std::atexit(unwindConsole) == 0;
  fullScreen_ = true;
}

void ConsoleTerminal::saveConsole(HANDLE in, HANDLE out) {
  g_saved.input = in;
  g_saved.output = out;
  GetConsoleMode(in, &g_saved.inputMode);
  GetConsoleMode(out, &g_saved.outputMode);
  GetConsoleCursorInfo(out, &g_saved.cursor);
  GetConsoleScreenBufferInfo(out, &g_saved.buffer);
  g_saved.outputCodePage = GetConsoleOutputCP();
}

// The steps after the save; the shell gives the console back and they run again.
void ConsoleTerminal::takeConsole() {
  catchControlEvents();
  takeInput();
  takeOutput();
  hideCursor();
  g_holding = true;
}

void ConsoleTerminal::catchControlEvents() {
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  pushUndo([] { SetConsoleCtrlHandler(onConsoleControl, FALSE); });
}

// Quick-edit off (it would hold the program while text is selected), mouse
// and window records on, Ctrl-C as a key.
void ConsoleTerminal::takeInput() {
  SetConsoleMode(g_saved.input, ENABLE_EXTENDED_FLAGS | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT);
  pushUndo([] { SetConsoleMode(g_saved.input, g_saved.inputMode); });
}

// The page is written cell by cell; the colours and code page that plain
// output had come back on leaving.
void ConsoleTerminal::takeOutput() {
  SetConsoleMode(g_saved.output, ENABLE_PROCESSED_OUTPUT);
  pushUndo([] {
    SetConsoleMode(g_saved.output, g_saved.outputMode);
    SetConsoleTextAttribute(g_saved.output, g_saved.buffer.wAttributes);
    if (g_saved.outputCodePage != 0) SetConsoleOutputCP(g_saved.outputCodePage);
  });
}

void ConsoleTerminal::hideCursor() {
  CONSOLE_CURSOR_INFO hidden = g_saved.cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(g_saved.output, &hidden);
  pushUndo([] { SetConsoleCursorInfo(g_saved.output, &g_saved.cursor); });
}

int ConsoleTerminal::availableRows() {
  HANDLE out = outputHandle();
  if (!isConsole(out)) return 25;
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo();
  int rows = windowRows(info);
  // The console can grow its window up to the largest size the screen allows.
  COORD largest = GetLargestConsoleWindowSize(out);
  if (largest.X >= kScreenColumns && largest.Y > rows) rows = largest.Y;
  return rows;
}

// More rows than the window shows: grow the buffer and the window where the
// console allows it. The original size comes back on leaving.
void ConsoleTerminal::fitWindow(int rows) {
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo();
  if (windowRows(info) >= rows) return;
  HANDLE out = outputHandle();
  COORD size{static_cast<SHORT>(std::max<int>(info.dwSize.X, kScreenColumns)),
             static_cast<SHORT>(std::max<int>(info.dwSize.Y, rows))};
  SetConsoleScreenBufferSize(out, size);
  SMALL_RECT window{info.srWindow.Left, 0, info.srWindow.Right, static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(out, TRUE, &window);
  pushUndo([] {
    // The window first when it shrinks, so the buffer is never smaller than it.
    SetConsoleWindowInfo(g_saved.output, TRUE, &g_saved.buffer.srWindow);
    SetConsoleScreenBufferSize(g_saved.output, g_saved.buffer.dwSize);
    SetConsoleWindowInfo(g_saved.output, TRUE, &g_saved.buffer.srWindow);
  });
}

void ConsoleTerminal::present(const ScreenBuffer& screen) {
  bool whole = !drawn_ || screen.rows != last_.rows;
  if (fullScreen_ && !left_) {
    if (screen.rows != last_.rows) fitWindow(screen.rows);
    draw(screen, whole);
  }
  last_ = screen;
  drawn_ = fullScreen_ && !left_;
}

// Writes the rows that changed (all of them when whole) at the window's top
// left; a window too small for the screen shows a notice on its last row.
void ConsoleTerminal::draw(const ScreenBuffer& screen, bool whole) {
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo();
  int rows = windowRows(info), cols = windowCols(info);
  bool small = rows < screen.rows || cols < kScreenColumns;
  int shownRows = std::min(screen.rows, small ? rows - 1 : rows);
  int width = std::min(kScreenColumns, cols);
  int first = 1, last = shownRows;
  if (!whole) {
    while (first <= last && std::equal(&screen.at(first, 1), &screen.at(first, 1) + kScreenColumns, &last_.at(first, 1)))
      ++first;
    while (last >= first && std::equal(&screen.at(last, 1), &screen.at(last, 1) + kScreenColumns, &last_.at(last, 1)))
      --last;
  }
  if (first <= last && width > 0) {
    std::vector<CHAR_INFO> cells(static_cast<size_t>((last - first + 1) * width));
    for (int r = first; r <= last; ++r)
      for (int c = 1; c <= width; ++c) {
        const Cell& cell = screen.at(r, c);
        CHAR_INFO& out = cells[static_cast<size_t>((r - first) * width + (c - 1))];
        auto redefined = screen.glyphOverrides.find(cell.ch);
        char32_t glyph = redefined != screen.glyphOverrides.end() ? blockElementFor(redefined->second)
                                                                  : cp437ToUnicode(cell.ch);
        out.Char.UnicodeChar = static_cast<WCHAR>(glyph);
        out.Attributes = cell.attr;
      }
    SMALL_RECT region{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + first - 1),
                      static_cast<SHORT>(info.srWindow.Left + width - 1), static_cast<SHORT>(info.srWindow.Top + last - 1)};
    WriteConsoleOutputW(outputHandle(), cells.data(), COORD{static_cast<SHORT>(width), static_cast<SHORT>(last - first + 1)},
                        COORD{0, 0}, &region);
  }
  if (small && rows >= 1 && cols >= 1) {
    std::string notice = sizeNotice(screen.rows, rows, cols);
    notice.resize(static_cast<size_t>(cols), ' ');
    std::vector<CHAR_INFO> cells(notice.size());
    for (size_t i = 0; i < notice.size(); ++i) {
      cells[i].Char.UnicodeChar = static_cast<WCHAR>(notice[i]);
      cells[i].Attributes = kNoticeAttribute;
    }
    SHORT row = static_cast<SHORT>(info.srWindow.Top + rows - 1);
    SMALL_RECT region{info.srWindow.Left, row, static_cast<SHORT>(info.srWindow.Left + cols - 1), row};
    WriteConsoleOutputW(outputHandle(), cells.data(), COORD{static_cast<SHORT>(cols), 1}, COORD{0, 0}, &region);
  }
}

// Waits for console input (no longer than timeoutMs, -1: no limit) and
// decodes what arrived; true when that queued an event.
bool ConsoleTerminal::readRecords(int timeoutMs) {
  HANDLE in = inputHandle();
  double deadline = monotonicSeconds() + timeoutMs / 1000.0;
  for (;;) {
    DWORD wait = INFINITE;
    if (timeoutMs >= 0) wait = static_cast<DWORD>(std::max(0.0, (deadline - monotonicSeconds()) * 1000.0 + 0.5));
    if (WaitForSingleObject(in, wait) != WAIT_OBJECT_0) return false;
    INPUT_RECORD records[32];
    DWORD count = 0;
    if (!ReadConsoleInputW(in, records, 32, &count)) return false;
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
        CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo();
        events = mouse_.decode({m.dwMousePosition.X - info.srWindow.Left, m.dwMousePosition.Y - info.srWindow.Top,
                                m.dwButtonState, m.dwControlKeyState, m.dwEventFlags},
                               motionOn_);
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT && viewing) {
        InputEvent resize;
        resize.kind = InputEvent::Kind::Resize;
        events.push_back(resize);
        drawn_ = false;  // the next present repaints in full
      }
      queue_.insert(queue_.end(), events.begin(), events.end());
    }
    if (!queue_.empty()) return true;
    if (timeoutMs == 0 || (timeoutMs > 0 && monotonicSeconds() >= deadline)) return false;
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
  if (!isConsole(inputHandle())) return WaitForSingleObject(inputHandle(), timeoutMs < 0 ? INFINITE : timeoutMs) == WAIT_OBJECT_0;
  return readRecords(timeoutMs);
}

bool ConsoleTerminal::hasMouse() {
  DWORD buttons = 0;
  return GetNumberOfConsoleMouseButtons(&buttons) && buttons > 0;
}

void ConsoleTerminal::setMotionReports(bool on) { motionOn_ = on; }

void ConsoleTerminal::beep() {
  HANDLE out = outputHandle();
  if (isConsole(out)) {
    DWORD written = 0;
    WriteConsoleW(out, L"\a", 1, &written, nullptr);
  } else {
    MessageBeep(MB_OK);
  }
}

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

void ConsoleTerminal::runShell() {
  bool viewing = fullScreen_ && !left_;
  if (viewing) {
    unwindConsole();
    // The shell starts on the bottom row of the page.
    CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo();
    COORD bottom{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + std::min(last_.rows, windowRows(info)) - 1)};
    SetConsoleCursorPosition(outputHandle(), bottom);
  }
  std::wstring shell = L"cmd.exe";
  if (const wchar_t* comspec = _wgetenv(L"COMSPEC"); comspec != nullptr && *comspec != L'\0') shell = comspec;
  std::wstring commandLine = L"\"" + shell + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The shell gets Ctrl-C; the viewer ignores it meanwhile.
  SetConsoleCtrlHandler(nullptr, TRUE);
  if (CreateProcessW(shell.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    writePlain("Cannot start the shell " + narrow(shell) + ": " + windowsErrorText(GetLastError()) + "\n");
  }
  SetConsoleCtrlHandler(nullptr, FALSE);
  if (viewing) {
    takeConsole();
    fitWindow(last_.rows);
    FlushConsoleInputBuffer(inputHandle());  // keys typed in the shell are not for the viewer
    queue_.clear();
    draw(last_, true);
  }
}

void ConsoleTerminal::leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  if (!fullScreen_ || left_) return;
  draw(screen, true);
  last_ = screen;
  left_ = true;
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo();
  unwindConsole();
  int row = std::clamp(cursorRow, 1, std::max(1, windowRows(info)));
  int col = std::clamp(cursorCol, 1, std::max(1, windowCols(info)));
  SetConsoleCursorPosition(outputHandle(), COORD{static_cast<SHORT>(info.srWindow.Left + col - 1),
                                                  static_cast<SHORT>(info.srWindow.Top + row - 1)});
}

}  // namespace vuex
