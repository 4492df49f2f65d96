// A test program for the Windows console: runs a program in its own console
// and writes mouse records into that console's input, as a mouse would.
//   console_feeder [--console COLS ROWS LINES] [--old N] COMMAND_FILE PROGRAM [ARGS...]
// --console first gives the console a window of COLS x ROWS on a buffer of
// LINES (a scroll-back), --old writes N numbered lines of old output.
// Whenever COMMAND_FILE appears, its lines are carried out and the file is
// removed: "press X Y left|right", "release X Y", "move X Y",
// "wheel X Y up|down" (cells from 0) are written as records; "ctrl-c" and
// "break" send Ctrl-C and Ctrl-Break to the console's processes; "dump NAME"
// writes the cells of the window on show to NAME (see dumpWindow); "resize
// COLS ROWS" sizes the buffer on show and its window, as a user's resize of
// the window does.
// The console's modes, cursor and code page before the program and after it
// go to COMMAND_FILE.modes, two lines, and the buffer's rows from the top to
// the cursor's after it to COMMAND_FILE.after. Ends with the program's exit status.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

MOUSE_EVENT_RECORD mouseRecord(const std::string& line) {
  std::istringstream words(line);
  std::string what, detail;
  int x = 0, y = 0;
  words >> what >> x >> y >> detail;
  MOUSE_EVENT_RECORD mouse{};
  mouse.dwMousePosition = COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)};
  if (what == "press") mouse.dwButtonState = detail == "right" ? RIGHTMOST_BUTTON_PRESSED : FROM_LEFT_1ST_BUTTON_PRESSED;
  if (what == "move") mouse.dwEventFlags = MOUSE_MOVED;
  if (what == "wheel") {
    mouse.dwEventFlags = MOUSE_WHEELED;
    mouse.dwButtonState = static_cast<DWORD>(static_cast<WORD>(detail == "up" ? 120 : -120)) << 16;
  }
  return mouse;
}

HANDLE openOutput() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

std::string utf8(const std::wstring& wide) {
  std::string out(static_cast<size_t>(wide.size() * 3 + 1), '\0');
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                              static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<size_t>(std::max(n, 0)));
  return out;
}

// Rows first..last of a buffer as lines of text, then as lines of attribute
// bytes in hexadecimal, after a line "window COLSxROWS buffer COLSxROWS top T cursor X Y".
std::string bufferRows(HANDLE output, int first, int last) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  int cols = info.dwSize.X;
  std::ostringstream out;
  out << "window " << info.srWindow.Right - info.srWindow.Left + 1 << "x" << info.srWindow.Bottom - info.srWindow.Top + 1
      << " buffer " << info.dwSize.X << "x" << info.dwSize.Y << " top " << info.srWindow.Top << " cursor "
      << info.dwCursorPosition.X << " " << info.dwCursorPosition.Y << "\n";
  std::vector<std::string> attributes;
  for (int row = first; row <= last; ++row) {
    std::vector<CHAR_INFO> cells(static_cast<size_t>(cols));
    SMALL_RECT region{0, static_cast<SHORT>(row), static_cast<SHORT>(cols - 1), static_cast<SHORT>(row)};
    ReadConsoleOutputW(output, cells.data(), COORD{static_cast<SHORT>(cols), 1}, COORD{0, 0}, &region);
    std::wstring text;
    std::string hex;
    for (const CHAR_INFO& cell : cells) {
      text += cell.Char.UnicodeChar == 0 ? L' ' : cell.Char.UnicodeChar;
      char two[3];
      std::snprintf(two, sizeof two, "%02X", cell.Attributes & 0xFF);
      hex += two;
    }
    out << utf8(text) << "\n";
    attributes.push_back(hex);
  }
  for (const std::string& line : attributes) out << line << "\n";
  return out.str();
}

// The window of the buffer on show, written whole before it appears under its name.
void dumpWindow(const std::string& name) {
  HANDLE output = openOutput();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  std::string rows = bufferRows(output, info.srWindow.Top, info.srWindow.Bottom);
  CloseHandle(output);
  std::ofstream(name + ".tmp", std::ios::binary) << rows;
  MoveFileExA((name + ".tmp").c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// A buffer and its window of cols x rows, the window first where it shrinks.
void sizeConsole(HANDLE output, int cols, int rows, int lines) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  SMALL_RECT small{0, 0, static_cast<SHORT>(std::min<int>(cols, info.srWindow.Right - info.srWindow.Left + 1) - 1),
                   static_cast<SHORT>(std::min<int>(rows, info.srWindow.Bottom - info.srWindow.Top + 1) - 1)};
  SetConsoleWindowInfo(output, TRUE, &small);
  SetConsoleScreenBufferSize(output, COORD{static_cast<SHORT>(cols), static_cast<SHORT>(lines)});
  SMALL_RECT window{0, 0, static_cast<SHORT>(cols - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(output, TRUE, &window);
}

void resize(const std::string& line) {
  std::istringstream words(line);
  std::string what;
  int cols = 0, rows = 0;
  words >> what >> cols >> rows;
  HANDLE output = openOutput();
  sizeConsole(output, cols, rows, rows);
  CloseHandle(output);
}

void feed(const std::wstring& commandFile) {
  std::ifstream in(commandFile.c_str());
  if (!in) return;
  std::string line;
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.rfind("dump ", 0) == 0) {
      dumpWindow(line.substr(5));
      continue;
    }
    if (line.rfind("resize ", 0) == 0) {
      resize(line);
      continue;
    }
    if (line == "break" || line == "ctrl-c") {
      GenerateConsoleCtrlEvent(line == "break" ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
      continue;
    }
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent = mouseRecord(line);
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
  }
  in.close();
  CloseHandle(input);
  DeleteFileW(commandFile.c_str());
}

// The console's state that a program must give back.
std::string consoleState() {
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  DWORD inputMode = 0, outputMode = 0;
  GetConsoleMode(input, &inputMode);
  GetConsoleMode(output, &outputMode);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output, &cursor);
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  GetConsoleScreenBufferInfo(output, &buffer);
  CloseHandle(input);
  CloseHandle(output);
  std::ostringstream state;
  state << "input " << std::hex << inputMode << " output " << outputMode << std::dec << " cursor "
        << (cursor.bVisible ? "visible " : "hidden ") << cursor.dwSize << " attribute " << buffer.wAttributes
        << " size " << buffer.dwSize.X << "x" << buffer.dwSize.Y << " code page " << GetConsoleOutputCP();
  return state.str();
}

BOOL WINAPI ignoreBreak(DWORD) { return TRUE; }

// The user's buffer from its top to the cursor's row.
std::string userBuffer() {
  HANDLE output = openOutput();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  std::string rows = bufferRows(output, 0, info.dwCursorPosition.Y);
  CloseHandle(output);
  return rows;
}

void writeOldOutput(int lines) {
  HANDLE output = openOutput();
  for (int i = 1; i <= lines; ++i) {
    std::wstring line = L"old output " + std::to_wstring(i) + L"\r\n";
    DWORD written = 0;
    WriteConsoleW(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  CloseHandle(output);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  for (;;) {
    std::wstring option = first < argc ? argv[first] : L"";
    if (option == L"--console" && first + 3 < argc) {
      HANDLE output = openOutput();
      sizeConsole(output, _wtoi(argv[first + 1]), _wtoi(argv[first + 2]), _wtoi(argv[first + 3]));
      CloseHandle(output);
      first += 4;
    } else if (option == L"--old" && first + 1 < argc) {
      writeOldOutput(_wtoi(argv[first + 1]));
      first += 2;
    } else {
      break;
    }
  }
  if (argc - first < 2) return 2;
  std::wstring commandFile = argv[first];
  SetConsoleCtrlHandler(ignoreBreak, TRUE);  // Ctrl-C and Ctrl-Break are for the program
  std::string before = consoleState();
  std::wstring commandLine;
  for (int i = first + 1; i < argc; ++i) commandLine += (i > first + 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 3;
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) feed(commandFile);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  std::ofstream((commandFile + L".after").c_str(), std::ios::binary) << userBuffer();
  std::ofstream((commandFile + L".modes").c_str()) << before << "\n" << consoleState() << "\n";
  return static_cast<int>(status);
}
