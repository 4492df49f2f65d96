// The Windows console terminal's screen: the viewer's buffer and its window
// sized to the page or to the user's window, the page drawn into it, and the
// last page copied into the user's buffer. The attribute byte of a cell is the
// console's own (foreground in bits 0-3, background in 4-7), so it is written
// as it is; bit 7 shows as a bright background, as the console shows it.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "viewer/console_state_windows.h"
#include "viewer/console_terminal_windows.h"
#include "viewer/cp437.h"
#include "viewer/screen_glyphs.h"

namespace vuex {

using namespace windows_console;

namespace {

constexpr WORD kNoticeAttribute = 0x4F;  // bright white on red
constexpr WORD kBeyondAttribute = 0x07;  // the window beyond the PC screen: blank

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
  char32_t glyph =
      redefined != screen.glyphOverrides.end() ? blockElementFor(redefined->second) : cp437ToUnicode(cell.ch);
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

}  // namespace

namespace windows_console {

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

}  // namespace windows_console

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
  auto same = [&](int r) { return std::equal(&screen.at(r, 1), &screen.at(r, 1) + kScreenColumns, &last_.at(r, 1)); };
  while (first <= last && same(first)) ++first;
  while (last >= first && same(last)) --last;
  if (first > last) return;
  std::vector<CHAR_INFO> cells(static_cast<size_t>((last - first + 1) * width));
  pageInto(screen, first, last, width, width, cells);
  writeBlock(g_screen, cells, width, last - first + 1, first - 1);
}

void ConsoleTerminal::beep() {
  HANDLE out = shownHandle();
  if (isConsole(out)) {
    DWORD written = 0;
    WriteConsoleW(out, L"\a", 1, &written, nullptr);
  } else {
    MessageBeep(MB_OK);
  }
}

}  // namespace vuex
