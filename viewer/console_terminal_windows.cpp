// The Windows console terminal taking and giving back the console. The
// viewer draws in a screen buffer of its own, exactly as large as the window
// (no scroll-back, so nothing scrolls), and gives the user's buffer back on
// every way out with the last page copied into it; the shell runs in the
// user's buffer. Drawing is console_screen_windows.cpp's, input
// console_input_windows.cpp's.
#include "viewer/console_terminal_windows.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/wide_text_windows.h"
#include "viewer/console_state_windows.h"
#include "viewer/cp437.h"
#include "viewer/screen_glyphs.h"

namespace vuex {
namespace windows_console {

SavedConsole g_saved;
HANDLE g_screen = INVALID_HANDLE_VALUE;
FinalPage g_final;

namespace {

// Full screen is entered in named steps; each step that changes the console
// pushes what undoes it, and every way out (Esc, a fatal error, the exit of
// the process, Ctrl-Break, closing the window) runs the undos in reverse
// order. The console's control events come on a thread of their own: the
// lock keeps the undos from running twice at once.
std::vector<std::function<void()>> g_undo;
CRITICAL_SECTION g_undoLock;
std::once_flag g_lockReady;
std::atomic<bool> g_holding{false};  // the console is in the viewer's modes

}  // namespace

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

}  // namespace windows_console

using namespace windows_console;

namespace {

// Ctrl-C is ignored while viewing (the console gives it as a key when it
// can); Ctrl-Break, closing the window, log-off and shutdown end the program
// with the console given back first.
BOOL WINAPI onConsoleControl(DWORD event) {
  if (event == CTRL_C_EVENT && g_holding) return TRUE;
  unwindConsole();
  ExitProcess(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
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
