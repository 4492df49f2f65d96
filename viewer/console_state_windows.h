// What the parts of the Windows console terminal share: the console as it
// was before the viewer took it, the viewer's own screen buffer, the page that
// goes back into the user's buffer, the undo steps of taking the console, and
// the handles and window sizes they all ask for.
#pragma once

#include <windows.h>

#include <functional>

#include "viewer/screen_buffer.h"

namespace vuex::windows_console {

// The console as it was before the viewer took it. The user's screen buffer
// itself is never drawn in while viewing; output is a handle of that very
// buffer (a standard handle may stand for whichever buffer is on show).
struct SavedConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
};
extern SavedConsole g_saved;

// The viewer's own screen buffer while it views.
extern HANDLE g_screen;

// What goes into the user's buffer when it comes back: the last page, and the
// cell of that page where the cursor goes (on the next row when newLine is
// set and there is one, as a command processor's prompt starts a line).
struct FinalPage {
  bool any = false;
  ScreenBuffer page;
  int row = 25, col = 1;
  bool newLine = false;
};
extern FinalPage g_final;

// The undo steps of taking the console, run last first, and the page the
// user's buffer gets back, kept under one lock (console_terminal_windows.cpp).
void unwindConsole();
void pushUndo(std::function<void()> step);
void setFinalPage(const ScreenBuffer& page, int row, int col, bool newLine);
// The last page into the user's buffer (see console_screen_windows.cpp).
void copyFinalPage(HANDLE user, const FinalPage& final);

inline bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

inline HANDLE outputHandle() { return GetStdHandle(STD_OUTPUT_HANDLE); }
inline HANDLE inputHandle() { return GetStdHandle(STD_INPUT_HANDLE); }
// The buffer on show: the viewer's own while it views, else the user's.
inline HANDLE shownHandle() { return g_screen != INVALID_HANDLE_VALUE ? g_screen : outputHandle(); }

inline CONSOLE_SCREEN_BUFFER_INFO bufferInfo(HANDLE buffer) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(buffer, &info);
  return info;
}

inline int windowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Bottom - info.srWindow.Top + 1; }
inline int windowCols(const CONSOLE_SCREEN_BUFFER_INFO& info) { return info.srWindow.Right - info.srWindow.Left + 1; }

}  // namespace vuex::windows_console
