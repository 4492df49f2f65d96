// A test program for the Windows console: runs a program in its own console
// and writes mouse records into that console's input, as a mouse would.
//   console_feeder COMMAND_FILE PROGRAM [ARGS...]
// Whenever COMMAND_FILE appears, its lines are written as records and the
// file is removed: "press X Y left|right", "release X Y", "move X Y",
// "wheel X Y up|down" (cells from 0); "ctrl-c" and "break" send Ctrl-C and
// Ctrl-Break to the console's processes.
// The console's modes, cursor and code page before the program and after it
// go to COMMAND_FILE.modes, two lines. Ends with the program's exit status.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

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

void feed(const std::wstring& commandFile) {
  std::ifstream in(commandFile.c_str());
  if (!in) return;
  std::string line;
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  while (std::getline(in, line)) {
    if (line.empty()) continue;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  SetConsoleCtrlHandler(ignoreBreak, TRUE);  // Ctrl-C and Ctrl-Break are for the program
  std::string before = consoleState();
  std::wstring commandLine;
  for (int i = 2; i < argc; ++i) commandLine += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return 3;
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) feed(argv[1]);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  std::ofstream((std::wstring(argv[1]) + L".modes").c_str()) << before << "\n" << consoleState() << "\n";
  return static_cast<int>(status);
}
