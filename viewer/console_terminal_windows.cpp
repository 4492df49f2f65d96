// The Windows console terminal. The viewer draws in a screen buffer of its
// own, exactly as large as the window (no scroll-back, so nothing scrolls),
// and gives the user's buffer back on every way out with the last page copied
// into it. The attribute byte of a cell is the console's own (foreground in
// bits 0-3, background in 4-7), so it is written as it is; bit 7 shows as a
// bright background, as the console shows it.
#include "viewer/console_terminal_windows.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/wide_text_windows.h"
#include "viewer/cp437.h"
#include "viewer/screen_glyphs.h"

namespace vuex {
namespace {

constexpr WORD kNoticeAttribute = 0x4F;  // bright white on red
constexpr WORD kBeyondAttribute = 0x07;  // the window beyond the PC screen: blank
constexpr DWORD kWindowCheckMs = 250;    // how often a changed window size is looked for

// The console as it was before the viewer took it. The user's screen buffer
// itself is never drawn in while viewing; output is a handle of that very
// buffer (a standard handle may stand for whichever buffer is on show).
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
};
SavedConsole g_saved;

// The viewer's own screen buffer while it views.
HANDLE g_screen = INVALID_HANDLE_VALUE;

// What goes into the user's buffer when it comes back: the last page, and the
// cell of that page where the cursor goes (on the next row when newLine is
// set and there is one, as a command processor's prompt starts a line).
struct FinalPage {
  bool any = false;
  ScreenBuffer page;
  int row = 25, col = 1;
  bool newLine = false;
};
FinalPage g_final;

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

void setFinalPage(const ScreenBuffer& page, int row, int col, bool newLine) {
  EnterCriticalSection(&g_undoLock);
  g_final.any = true;
  g_final.page = page;
  g_final.row = row;
  g_final.col = col;
  g_final.newLine = newLine;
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
// The buffer on show: the viewer's own while it views, else the user's.
HANDLE shownHandle() { return g_screen != INVALID_HANDLE_VALUE ? g_screen : outputHandle(); }

CONSOLE_SCREEN_BUFFER_INFO bufferInfo(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(buffer, &info);
  return info;
}

int windowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }
int windowCols(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }

// Makes a buffer and its window cols x rows where the console allows it; a
// window that cannot grow so far keeps its size and the buffer shrinks to it,
// so that the buffer never holds more than the window shows. Gives the size
// the window has then.
COORD shapeBuffer(HANDLE buffer, int cols, int rows) {
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo(buffer);
  // The window first when it shrinks, so that it never lies beyond the buffer.
  SMALL_RECT inside{0, 0, static_cast<SHORT>(std::min(windowCols(info), cols) - 1),
                    static_cast<SHORT>(std::min(windowRows(info), rows) - 1)};
  SetConsoleWindowInfo(buffer, TRUE, &inside);
  SetConsoleScreenBufferSize(buffer, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)});
  SMALL_RECT whole{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(buffer, TRUE, &whole);
  info = bufferInfo(buffer);
  COORD window{static_cast<SHORT>(windowCols(info)), static_cast<SHORT>(windowRows(info))};
  if (window.X != info.dwSize.X || window.Y != info.dwSize.Y) {
    SMALL_RECT top{0, 0, static_cast<SHORT>(window.X - 1), static_cast<SHORT>(window.Y - 1)};
    SetConsoleWindowInfo(buffer, TRUE, &top);
    SetConsoleScreenBufferSize(buffer, window);
  }
  return window;
}

CHAR_INFO consoleCell(const ScreenBuffer& screen, const Cell& cell) {
  auto redefined = screen.glyphOverrides.find(cell.ch);
  char32_t glyph = redefined != screen.glyphOverrides.end() ? blockElementFor(redefined->second)
                                                            : cp437ToUnicode(cell.ch);
  CHAR_INFO out{};
  out.Char.UnicodeChar = static_cast<WCHAR>(glyph);
  out.Attributes = cell.attr;
  return out;
}

// Rows first..last of the page into the cells of a block cols wide, from its top left.
void pageInto(const ScreenBuffer& screen, int first, int last, int width, int cols, std::vector<CHAR_INFO>& cells) {
  for (int r = first; r <= last; ++r)
    for (int c = 1; c <= width; ++c)
      cells[static_cast<size_t>((r - first) * cols + (c - 1))] = consoleCell(screen, screen.at(r, c));
}

void writeBlock(HANDLE buffer, const std::vector<CHAR_INFO>& cells, int cols, int rows, int top) {
  SMALL_RECT region{0, static_cast<SHORT>(top), static_cast<SHORT>(cols - 1), static_cast<SHORT>(top + rows - 1)};
  WriteConsoleOutputW(buffer, cells.data(), COORD{static_cast<SHORT>(cols), static_cast<SHORT>(rows)}, COORD{0, 0},
                      &region);
}

// The last page into the user's buffer below its output, as if it had been
// written there (earlier output moves up into the scroll-back where the
// buffer is full), and the cursor where the page leaves it.
void copyFinalPage(HANDLE user, const FinalPage& final) {
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo(user);
  int width = std::min<int>(kScreenColumns, info.dwSize.X);
  int rows = std::min<int>(final.page.rows, info.dwSize.Y);
  if (width <= 0 || rows <= 0) return;
  int firstRow = final.page.rows - rows + 1;  // a buffer too short keeps the page's last rows
  std::wstring room;
  for (int i = info.dwCursorPosition.X > 0 ? 0 : 1; i < rows; ++i) room += L"\r\n";
  DWORD written = 0;
  if (!room.empty()) WriteConsoleW(user, room.data(), static_cast<DWORD>(room.size()), &written, nullptr);
  int top = bufferInfo(user).dwCursorPosition.Y - (rows - 1);
  std::vector<CHAR_INFO> cells(static_cast<size_t>(width * rows));
  pageInto(final.page, firstRow, final.page.rows, width, width, cells);
  writeBlock(user, cells, width, rows, top);
  int row = std::clamp(final.row - firstRow + 1, 1, rows);
  int col = std::clamp(final.col, 1, width);
  if (final.newLine && row < rows) {
    ++row;
    col = 1;
  }
  SetConsoleCursorPosition(user, COORD{static_cast<SHORT>(col - 1), static_cast<SHORT>(top + row - 1)});
}

// The user's buffer on show again, the last page in it; the viewer's buffer closed.
void giveBackScreen() {
  SetConsoleActiveScreenBuffer(g_saved.output);
  if (g_final.any) copyFinalPage(g_saved.output, g_final);
  CloseHandle(g_screen);
  g_screen = INVALID_HANDLE_VALUE;
  CloseHandle(g_saved.output);
  g_saved.output = INVALID_HANDLE_VALUE;
}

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

// Plain lines as the Linux build writes them: host text (UTF-8) as its
// characters, every other byte as its glyph, no raw control bytes; with
// Windows line ends, to a console as wide characters, else as UTF-8.
void ConsoleTerminal::writePlain(std::string_view text) {
  HANDLE out = outputHandle();
  std::string lines;
  for (char c : plainLineText(text, true, plainGlyphs_)) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  if (isConsole(out)) {
    std::wstring wide = widen(lines);
    DWORD written = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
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
  g_saved.input = in;
  GetConsoleMode(in, &g_saved.inputMode);
  takeConsole();
  static bool exitHook = false;
  if (!exitHook) exitHook = std::atexit(unwindConsole) == 0;
  fullScreen_ = true;
}

// The steps after the save; the shell gives the console back and they run again.
void ConsoleTerminal::takeConsole() {
  catchControlEvents();
  takeInput();
  takeScreen();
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

// A screen buffer of the viewer's own, the size of the user's window, with
// no cursor, on show instead of the user's.
void ConsoleTerminal::takeScreen() {
  g_saved.output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (g_saved.output == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot open the console's screen buffer: " + windowsErrorText(GetLastError()));
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) {
    CloseHandle(g_saved.output);
    throw std::runtime_error("cannot make a console screen buffer: " + windowsErrorText(GetLastError()));
  }
  SetConsoleMode(screen, ENABLE_PROCESSED_OUTPUT);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(g_saved.output, &cursor);
  cursor.bVisible = FALSE;
  SetConsoleCursorInfo(screen, &cursor);
  CONSOLE_SCREEN_BUFFER_INFO user = bufferInfo(g_saved.output);
  shape(screen, windowCols(user), windowRows(user));
  baseRows_ = shapeRows_;
  SetConsoleActiveScreenBuffer(screen);
  g_screen = screen;
  drawn_ = false;
  pushUndo(giveBackScreen);
}

int ConsoleTerminal::availableRows() {
  HANDLE out = shownHandle();
  if (!isConsole(out)) return 25;
  int rows = windowRows(bufferInfo(out));
  // The window can grow up to the largest size the screen allows.
  COORD largest = GetLargestConsoleWindowSize(out);
  if (largest.X >= kScreenColumns && largest.Y > rows) rows = largest.Y;
  return rows;
}

void ConsoleTerminal::shape(void* buffer, int cols, int rows) {
  COORD window = shapeBuffer(buffer, cols, rows);
  shapeCols_ = window.X;
  shapeRows_ = window.Y;
}

// A screen of more rows than the user's window grows the window where the
// console can show them; fewer rows bring the user's window size back.
void ConsoleTerminal::fitRows(int rows) {
  int wanted = std::max(rows, baseRows_);
  if (wanted != shapeRows_) shape(g_screen, shapeCols_, wanted);
}

// A window the user resized gets a buffer of its new size again; true when
// the window changed (not by the viewer's own sizing).
bool ConsoleTerminal::followWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo(g_screen);
  COORD window{static_cast<SHORT>(windowCols(info)), static_cast<SHORT>(windowRows(info))};
  bool asShaped = window.X == shapeCols_ && window.Y == shapeRows_;
  if (asShaped && info.dwSize.X == window.X && info.dwSize.Y == window.Y) return false;
  if (!asShaped) baseRows_ = window.Y;
  shape(g_screen, window.X, window.Y);
  drawn_ = false;  // the next present repaints in full
  return true;
}

void ConsoleTerminal::present(const ScreenBuffer& screen) {
  bool viewing = fullScreen_ && !left_;
  if (viewing) {
    bool whole = !drawn_ || screen.rows != last_.rows;
    if (screen.rows != last_.rows) fitRows(screen.rows);
    draw(screen, whole);
    setFinalPage(screen, screen.rows, 1, false);
  }
  last_ = screen;
  drawn_ = viewing;
}

// Writes the rows that changed (the whole window when whole: the page at its
// top left, blanks beyond); a window too small for the screen shows a notice
// on its last row.
void ConsoleTerminal::draw(const ScreenBuffer& screen, bool whole) {
  CONSOLE_SCREEN_BUFFER_INFO info = bufferInfo(g_screen);
  int rows = windowRows(info), cols = windowCols(info);
  if (rows < 1 || cols < 1) return;
  bool small = rows < screen.rows || cols < kScreenColumns;
  int shownRows = std::min(screen.rows, small ? rows - 1 : rows);
  int width = std::min(kScreenColumns, cols);
  if (whole) {
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = kBeyondAttribute;
    std::vector<CHAR_INFO> cells(static_cast<size_t>(rows * cols), blank);
    if (shownRows > 0) pageInto(screen, 1, shownRows, width, cols, cells);
    if (small) {
      std::string notice = sizeNotice(noticeRows(screen.rows, rows, cols), rows, cols);
      notice.resize(static_cast<size_t>(cols), ' ');
      for (int c = 0; c < cols; ++c) {
        CHAR_INFO& cell = cells[static_cast<size_t>((rows - 1) * cols + c)];
        cell.Char.UnicodeChar = static_cast<WCHAR>(static_cast<unsigned char>(notice[static_cast<size_t>(c)]));
        cell.Attributes = kNoticeAttribute;
      }
    }
    writeBlock(g_screen, cells, cols, rows, 0);
    return;
  }
  int first = 1, last = shownRows;
  auto same = [&](int r) {
    return std::equal(&screen.at(r, 1), &screen.at(r, 1) + kScreenColumns, &last_.at(r, 1));
  };
  while (first <= last && same(first)) ++first;
  while (last >= first && same(last)) --last;
  if (first > last) return;
  std::vector<CHAR_INFO> cells(static_cast<size_t>((last - first + 1) * width));
  pageInto(screen, first, last, width, width, cells);
  writeBlock(g_screen, cells, width, last - first + 1, first - 1);
}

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
  if (!isConsole(inputHandle())) return WaitForSingleObject(inputHandle(), timeoutMs < 0 ? INFINITE : timeoutMs) == WAIT_OBJECT_0;
  return readRecords(timeoutMs);
}

bool ConsoleTerminal::hasMouse() {
  DWORD buttons = 0;
  return GetNumberOfConsoleMouseButtons(&buttons) && buttons > 0;
}

void ConsoleTerminal::setMotionReports(bool on) { motionOn_ = on; }

void ConsoleTerminal::beep() {
  HANDLE out = shownHandle();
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

// The shell runs in the user's buffer, with the page copied into it and the
// cursor on the page's bottom row; EXIT brings the viewer's own buffer back.
void ConsoleTerminal::runShell() {
  bool viewing = fullScreen_ && !left_;
  if (viewing) {
    setFinalPage(last_, last_.rows, 1, false);
    unwindConsole();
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
    fitRows(last_.rows);
    FlushConsoleInputBuffer(inputHandle());  // keys typed in the shell are not for the viewer
    queue_.clear();
    draw(last_, true);
    drawn_ = true;
    setFinalPage(last_, last_.rows, 1, false);
  }
}

// The cursor goes where the program left it, and on to the next row of the
// page if there is one: a command processor that starts no new line of its
// own then writes its prompt on the blanked last row, not over the page.
void ConsoleTerminal::leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  if (!fullScreen_ || left_) return;
  last_ = screen;
  left_ = true;
  setFinalPage(screen, cursorRow, cursorCol, true);
  unwindConsole();
}

}  // namespace vuex
