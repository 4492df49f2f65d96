// The real terminal: presents the screen buffer through ncursesw, decodes keys
// and mouse reports to PC keys, and restores the terminal on every way out.
#include "viewer/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "viewer/cp437.h"
#include "viewer/screen_glyphs.h"
#include "viewer/terminal_keys.h"

// ncurses last: its macros (erase, move, timeout, ...) would clash with the standard headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vuex {
namespace {

// Codes of our own for escape sequences the terminal description lacks.
constexpr int kOwnKeyBase = 0x1000;
// PC colour numbers 0-7 in ANSI order.
constexpr std::array<short, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kNoticeAttribute = 0x4F;  // bright white on red

volatile sig_atomic_t g_signal = 0;  // the terminating signal that arrived, if any
NcursesTerminal* g_active = nullptr;  // the terminal that holds the screen
termios g_savedModes;                 // the terminal's modes before we took it
bool g_haveSavedModes = false;
char g_crashReset[256];               // what undoes our terminal modes, for a crash
size_t g_crashResetLength = 0;

void recordSignal(int signalNumber) { g_signal = signalNumber; }

// A crash still gives the terminal back: async-signal-safe writes only.
void restoreOnCrash(int signalNumber) {
  if (g_crashResetLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, g_crashReset, g_crashResetLength);
    (void)ignored;
  }
  if (g_haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void installHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // never SA_RESTART: the blocking read must return
  sigaction(signalNumber, &action, nullptr);
}

bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0'; }

char* capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return validString(s) ? s : nullptr;
}

void writeOut(std::string_view bytes) {
  fwrite(bytes.data(), 1, bytes.size(), stdout);
  fflush(stdout);
}

std::string moveTo(int row0, int col0) {
  const char* cup = capability("cup");
  if (!cup) return {};
  const char* s = tiparm(cup, row0, col0);
  return s ? std::string(s) : std::string();
}

// Runs fn with the terminal reading bytes one by one and not echoing them;
// the terminating signals wait meanwhile, so that they cannot leave it that way.
template <class F>
auto withByteInput(F fn) {
  sigset_t block, old;
  sigemptyset(&block);
  for (int s : kTerminatingSignals) sigaddset(&block, s);
  sigaddset(&block, SIGQUIT);
  sigprocmask(SIG_BLOCK, &block, &old);
  termios saved{};
  bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  auto result = fn();
  if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

// Waits until fd 0 is readable, timeoutMs at most (-1: no limit), in short
// slices so that a held-back terminating signal ends the wait early.
bool waitReadable(int timeoutMs) {
  sigset_t terminating;
  sigemptyset(&terminating);
  for (int s : kTerminatingSignals) sigaddset(&terminating, s);
  int left = timeoutMs;
  for (;;) {
    int slice = left < 0 ? 100 : std::min(left, 100);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int n = poll(&fd, 1, slice);
    if (n > 0) return (fd.revents & POLLIN) != 0;
    if (n < 0 && errno != EINTR) return false;
    sigset_t pending;
    sigpending(&pending);
    for (int s : kTerminatingSignals)
      if (sigismember(&pending, s)) return false;
    if (left >= 0) {
      left -= slice;
      if (left <= 0) return false;
    }
  }
}

// True when standard input has hung up (the terminal went away).
bool inputHungUp() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, 0) <= 0) return false;
  return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool ttySize(int& rows, int& cols) {
  winsize ws{};
  for (int fd : {STDOUT_FILENO, STDIN_FILENO, STDERR_FILENO}) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      return true;
    }
  }
  return false;
}

double clockSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The standard ncurses key codes and the capability that sends each; codes
// the description assigns at run time are found from the capability itself.
struct FixedKey {
  int code;
  const char* capability;
};
constexpr FixedKey kFixedKeys[] = {
    {KEY_HOME, "khome"},     {KEY_END, "kend"},      {KEY_UP, "kcuu1"},     {KEY_DOWN, "kcud1"},
    {KEY_LEFT, "kcub1"},     {KEY_RIGHT, "kcuf1"},   {KEY_PPAGE, "kpp"},    {KEY_NPAGE, "knp"},
    {KEY_IC, "kich1"},       {KEY_DC, "kdch1"},      {KEY_BTAB, "kcbt"},    {KEY_BACKSPACE, "kbs"},
    {KEY_ENTER, "kent"},     {KEY_FIND, "kfnd"},     {KEY_SELECT, "kslt"},  {KEY_A1, "ka1"},
    {KEY_A3, "ka3"},         {KEY_B2, "kb2"},        {KEY_C1, "kc1"},       {KEY_C3, "kc3"},
    {KEY_LL, "kll"},         {KEY_SR, "kri"},        {KEY_SF, "kind"},      {KEY_SLEFT, "kLFT"},
    {KEY_SRIGHT, "kRIT"},    {KEY_SHOME, "kHOM"},    {KEY_SEND, "kEND"},    {KEY_SPREVIOUS, "kPRV"},
    {KEY_SNEXT, "kNXT"},     {KEY_SIC, "kIC"},       {KEY_SDC, "kDC"},
};

}  // namespace

NcursesTerminal::NcursesTerminal() = default;

NcursesTerminal::~NcursesTerminal() {
  if (fullScreen_ && !left_) leave(last_, last_.rows, 1);
  if (g_active == this) g_active = nullptr;
}

void NcursesTerminal::restoreAtExit() {
  if (g_active && g_active->fullScreen_ && !g_active->left_)
    g_active->leave(g_active->last_, g_active->last_.rows, 1);
}

void NcursesTerminal::writePlain(std::string_view text) { writeOut(plainLineText(text, localeIsUtf8())); }

void NcursesTerminal::enterFullScreen() {
  if (fullScreen_) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  g_haveSavedModes = tcgetattr(STDIN_FILENO, &g_savedModes) == 0;
  // Our handlers first: ncurses then leaves these signals to us.
  for (int s : kTerminatingSignals) installHandler(s, recordSignal, 0);
  if (!newterm(nullptr, stdout, stdin)) {
    for (int s : kTerminatingSignals) installHandler(s, SIG_DFL, 0);
    const char* name = getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (name ? name : "") + "\"");
  }
  // A terminal that cannot move its cursor (TERM=dumb) cannot show a page.
  char* cursorAddress = tigetstr(const_cast<char*>("cup"));
  if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<char*>(-1)) {
    endwin();
    for (int s : kTerminatingSignals) installHandler(s, SIG_DFL, 0);
    const char* name = getenv("TERM");
    throw std::runtime_error(std::string("the terminal type \"") + (name ? name : "") +
                             "\" cannot show a full screen; set TERM to your terminal's type");
  }
  fullScreen_ = true;
  g_active = this;
  static bool exitHook = false;
  if (!exitHook) exitHook = std::atexit(restoreAtExit) == 0;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  idlok(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  set_escdelay(25);
  setUpColors();
  refresh();
  // ncurses has switched to the alternate screen; switch back and make sure
  // it never switches again, so the last page stays on the terminal.
  char* smcup = capability("smcup");
  char* rmcup = capability("rmcup");
  if (smcup && rmcup) {
    hadAltScreen_ = true;
    writeOut(rmcup);  // ncurses has flushed its own output at the refresh above
    smcup[0] = '\0';
    rmcup[0] = '\0';
    clearok(curscr, TRUE);
  }
  mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON4_PRESSED |
                   BUTTON5_PRESSED | REPORT_MOUSE_POSITION;
  mouseOk_ = (mousemask(wanted, nullptr) & BUTTON1_PRESSED) != 0;
  mouseinterval(0);
  const char* kmous = capability("kmous");
  xtermMouse_ = kmous && std::strncmp(kmous, "\033[", 2) == 0;
  curs_set(0);
  setUpKeys();
  // What a crash writes to give the terminal back.
  std::string reset = "\033[?1003l";
  if (!xtermMouse_) reset.clear();
  for (const char* cap : {"rmkx", "cnorm", "sgr0"})
    if (const char* s = capability(cap)) reset += s;
  reset += "\r\n";
  g_crashResetLength = std::min(reset.size(), sizeof g_crashReset);
  std::memcpy(g_crashReset, reset.data(), g_crashResetLength);
  for (int s : kCrashSignals) installHandler(s, restoreOnCrash, SA_RESETHAND);
}

void NcursesTerminal::setUpColors() {
  colorMode_ = 0;
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    colorMode_ = 16;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(static_cast<short>(1 + fg * 8 + bg), static_cast<short>(kAnsiOfPc[fg & 7] + (fg & 8)),
                  kAnsiOfPc[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // 64 pairs: grey on black is pair 0, black on black takes its number.
    colorMode_ = 8;
    pairZeroSwap_ = true;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        int pair = fg * 8 + bg;
        if (pair == 7 * 8) continue;
        init_pair(static_cast<short>(pair == 0 ? 7 * 8 : pair), kAnsiOfPc[fg], kAnsiOfPc[bg]);
      }
  }
}

int NcursesTerminal::attributesFor(uint8_t attribute, short& pair) const {
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  int attrs = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (colorMode_ == 16) {
    pair = static_cast<short>(1 + fg * 8 + bg);
  } else if (colorMode_ == 8) {
    int p = (fg & 7) * 8 + bg;
    pair = static_cast<short>(p == 7 * 8 ? 0 : p == 0 ? 7 * 8 : p);
    if (fg & 8) attrs |= A_BOLD;
  } else {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
  }
  return attrs;
}

void NcursesTerminal::setUpKeys() {
  keyCodes_.clear();
  // Sequences the description lacks get codes of our own.
  auto sequences = sequenceKeys();
  for (size_t i = 0; i < sequences.size(); ++i) {
    std::string seq(sequences[i].sequence);
    if (key_defined(seq.c_str()) == 0) {
      int code = kOwnKeyBase + static_cast<int>(i);
      if (define_key(seq.c_str(), code) == OK) keyCodes_[code] = sequences[i].commandCode;
    }
  }
  // Every key capability the description has, under the code ncurses gave it.
  for (const CapabilityKey& key : capabilityKeys()) {
    std::string name(key.capability);
    const char* s = capability(name.c_str());
    if (!s) continue;
    int code = key_defined(s);
    if (code > 0) keyCodes_.emplace(code, key.commandCode);
  }
  // The fixed codes, should the lookup above have missed one.
  for (const FixedKey& key : kFixedKeys)
    if (auto command = keyForCapability(key.capability)) keyCodes_.emplace(key.code, *command);
  for (int n = 1; n <= 60; ++n)
    if (auto command = keyForCapability("kf" + std::to_string(n))) keyCodes_.emplace(KEY_F(n), *command);
}

void NcursesTerminal::present(const ScreenBuffer& screen) {
  last_ = screen;
  presentedOnce_ = true;
  if (!fullScreen_ || left_) return;
  drawScreen(screen);
  refresh();
}

void NcursesTerminal::drawScreen(const ScreenBuffer& screen) {
  int termLines = LINES, termCols = COLS;
  if (termLines != lastLines_ || termCols != lastCols_ || screen.rows != lastRows_) {
    // New size or row count: start from a blank window and repaint in full.
    erase();
    if (lastRows_ != 0) clearok(curscr, TRUE);
    lastLines_ = termLines;
    lastCols_ = termCols;
    lastRows_ = screen.rows;
  }
  bool small = termLines < screen.rows || termCols < kScreenColumns;
  int shownRows = std::min(screen.rows, small ? termLines - 1 : termLines);
  int width = std::min(kScreenColumns, termCols);
  std::array<cchar_t, kScreenColumns> line{};
  for (int r = 1; r <= shownRows; ++r) {
    for (int c = 1; c <= width; ++c) {
      const Cell& cell = screen.at(r, c);
      auto override = screen.glyphOverrides.find(cell.ch);
      char32_t glyph = override != screen.glyphOverrides.end() ? blockElementFor(override->second)
                                                               : cp437ToUnicode(cell.ch);
      if (!utf8_ && glyph > 126) glyph = U'?';
      wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
      short pair = 0;
      int attrs = attributesFor(cell.attr, pair);
      setcchar(&line[c - 1], text, static_cast<attr_t>(attrs), pair, nullptr);
    }
    mvadd_wchnstr(r - 1, 0, line.data(), width);
  }
  if (small) drawSizeNotice(screen);
}

void NcursesTerminal::drawSizeNotice(const ScreenBuffer& screen) {
  int termLines = LINES, termCols = COLS;
  if (termLines < 1 || termCols < 1) return;
  std::string notice = sizeNotice(screen.rows, termLines, termCols);
  notice.resize(static_cast<size_t>(termCols), ' ');
  std::vector<cchar_t> cells(notice.size());
  short pair = 0;
  int attrs = attributesFor(kNoticeAttribute, pair);
  for (size_t i = 0; i < notice.size(); ++i) {
    wchar_t text[2] = {static_cast<wchar_t>(notice[i]), L'\0'};
    setcchar(&cells[i], text, static_cast<attr_t>(attrs), pair, nullptr);
  }
  mvadd_wchnstr(termLines - 1, 0, cells.data(), termCols);
}

std::optional<InputEvent> NcursesTerminal::nextEvent(int timeoutMs) {
  if (!queue_.empty()) {
    InputEvent e = queue_.front();
    queue_.pop_front();
    return e;
  }
  if (g_signal) terminateOnSignal(g_signal);
  if (!fullScreen_ || left_) {
    // Before the screen is ours: single bytes as plain keys.
    return withByteInput([&]() -> std::optional<InputEvent> {
      if (!waitReadable(timeoutMs)) return std::nullopt;
      unsigned char byte = 0;
      if (read(STDIN_FILENO, &byte, 1) != 1) return std::nullopt;
      auto command = keyForCharacter(byte);
      if (!command) return std::nullopt;
      InputEvent e;
      e.key = pcKeyText(*command);
      return e;
    });
  }
  return readEvent(timeoutMs);
}

std::optional<InputEvent> NcursesTerminal::readEvent(int timeoutMs) {
  double deadline = monotonicSeconds() + timeoutMs / 1000.0;
  for (;;) {
    int wait = timeoutMs;
    if (timeoutMs > 0) wait = std::max(0, static_cast<int>((deadline - monotonicSeconds()) * 1000.0 + 0.5));
    wtimeout(stdscr, wait);
    wint_t wc = 0;
    int result = wget_wch(stdscr, &wc);
    if (g_signal) terminateOnSignal(g_signal);
    if (result == ERR) {
      if (inputHungUp()) terminateOnSignal(SIGHUP);
    } else if (result == KEY_CODE_YES) {
      queueKeyCode(static_cast<int>(wc));
    } else {
      queueCharacter(static_cast<wchar_t>(wc));
    }
    if (!queue_.empty()) {
      InputEvent e = queue_.front();
      queue_.pop_front();
      return e;
    }
    if (timeoutMs == 0 || (timeoutMs > 0 && monotonicSeconds() >= deadline)) return std::nullopt;
  }
}

void NcursesTerminal::queueCommand(int commandCode) {
  InputEvent e;
  e.key = pcKeyText(commandCode);
  queue_.push_back(e);
}

void NcursesTerminal::queueKeyCode(int code) {
  if (code == KEY_RESIZE) {
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    queue_.push_back(e);
    return;
  }
  if (code == KEY_MOUSE) {
    queueMouse();
    return;
  }
  auto found = keyCodes_.find(code);
  if (found != keyCodes_.end()) queueCommand(found->second);
}

void NcursesTerminal::queueCharacter(wchar_t character) {
  if (character == 27) {
    // Esc alone, or Alt + a key when the next byte is already here.
    wtimeout(stdscr, 0);
    wint_t next = 0;
    int result = wget_wch(stdscr, &next);
    if (result == ERR) {
      queueCommand(27);
    } else if (result == KEY_CODE_YES) {
      queueKeyCode(static_cast<int>(next));  // Alt + a cursor key acts as the key
    } else if (auto alt = altKeyFor(static_cast<char32_t>(next))) {
      queueCommand(*alt);
    } else {
      queueCommand(27);
      queueCharacter(static_cast<wchar_t>(next));
    }
    return;
  }
  if (auto command = keyForCharacter(static_cast<char32_t>(character), !utf8_)) queueCommand(*command);
}

void NcursesTerminal::queueMouse() {
  MEVENT event{};
  if (getmouse(&event) != OK) return;
  MouseAction action = MouseAction::Other;
  mmask_t state = event.bstate;
  bool released = (state & BUTTON1_RELEASED) != 0;
  if (state & (BUTTON1_PRESSED | BUTTON1_CLICKED)) {
    action = MouseAction::LeftPress;
    leftDown_ = !released && (state & BUTTON1_PRESSED);
  } else if (released) {
    // A press and its release read together come as the release alone.
    if (!leftDown_) action = MouseAction::LeftPress;
    leftDown_ = false;
  } else if (state & (BUTTON3_PRESSED | BUTTON3_CLICKED)) action = MouseAction::RightPress;
  else if (state & BUTTON4_PRESSED) action = MouseAction::WheelUp;
  else if (state & BUTTON5_PRESSED) action = MouseAction::WheelDown;
  else if (state & REPORT_MOUSE_POSITION) action = MouseAction::Motion;
  for (const InputEvent& e : eventsForMouse(action, event.y + 1, event.x + 1, motionOn_)) queue_.push_back(e);
}

bool NcursesTerminal::inputPending(int timeoutMs) {
  if (!queue_.empty()) return true;
  if (g_signal) terminateOnSignal(g_signal);
  if (fullScreen_ && !left_) {
    auto event = readEvent(timeoutMs);
    if (!event) return false;
    queue_.push_front(*event);
    return true;
  }
  if (!isatty(STDIN_FILENO)) return waitReadable(timeoutMs);
  return withByteInput([&] { return waitReadable(timeoutMs); });
}

bool NcursesTerminal::hasMouse() {
  if (fullScreen_) return mouseOk_;
  if (!mouseBeforeScreen_) {
    // Ask the terminal description without touching the screen.
    bool mouse = false;
    int error = 0;
    if (getenv("TERM") && setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
      mouse = capability("kmous") != nullptr;
      del_curterm(cur_term);
    }
    mouseBeforeScreen_ = mouse;
  }
  return *mouseBeforeScreen_;
}

void NcursesTerminal::writeMotionMode(bool on, bool keepPresses) {
  if (!fullScreen_ || !mouseOk_ || !xtermMouse_) return;
  refresh();
  // Resetting mode 1003 ends all mouse tracking, so presses (1000) come back on by hand.
  writeOut(on ? "\033[?1003h" : keepPresses ? "\033[?1003l\033[?1000h" : "\033[?1003l");
  motionOn_ = on;
}

void NcursesTerminal::setMotionReports(bool on) {
  if (on == motionOn_ || left_) return;
  writeMotionMode(on, true);
}

void NcursesTerminal::beep() {
  if (fullScreen_ && !left_) {
    ::beep();
  } else if (isatty(STDERR_FILENO)) {
    ssize_t ignored = write(STDERR_FILENO, "\a", 1);
    (void)ignored;
  }
}

double NcursesTerminal::monotonicSeconds() { return clockSeconds(CLOCK_MONOTONIC); }

double NcursesTerminal::secondsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  int hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths / 100.0;
}

int NcursesTerminal::availableRows() {
  if (fullScreen_ && !left_) return LINES;
  int rows = 0, cols = 0;
  if (ttySize(rows, cols)) return rows;
  return 25;
}

void NcursesTerminal::runShell() {
  bool motion = motionOn_;
  bool screen = fullScreen_ && !left_;
  if (screen) {
    if (motion) writeMotionMode(false, false);
    def_prog_mode();
    curs_set(1);
    refresh();
    endwin();
    // The shell starts on the bottom row of the page, where the console left its cursor.
    writeOut(moveTo(std::max(1, std::min(last_.rows, LINES)) - 1, 0));
  }
  const char* shell = getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t child = fork();
  if (child == 0) {
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGPIPE}) signal(s, SIG_DFL);
    execl(shell, shell, static_cast<char*>(nullptr));
    fprintf(stderr, "vuex: cannot start the shell %s: %s\n", shell, strerror(errno));
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (screen) {
    reset_prog_mode();
    curs_set(0);
    clearok(curscr, TRUE);
    refresh();
    if (motion) writeMotionMode(true, true);
    flushinp();  // keys typed in the shell are not for the viewer
  }
}

void NcursesTerminal::repaintAfterEndwin(const ScreenBuffer& screen) {
  // The final screen once more, on whichever screen the terminal shows now.
  int termRows = 0, termCols = 0;
  if (!ttySize(termRows, termCols) || termRows < screen.rows || termCols < kScreenColumns) return;
  const char* sgr0 = capability("sgr0");
  const char* setaf = capability("setaf");
  const char* setab = capability("setab");
  const char* bold = capability("bold");
  const char* blink = capability("blink");
  const char* rev = capability("rev");
  std::string out;
  int current = -1;
  for (int r = 1; r <= screen.rows; ++r) {
    out += moveTo(r - 1, 0);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen.at(r, c);
      if (cell.attr != current) {
        current = cell.attr;
        int fg = current & 15, bg = (current >> 4) & 7;
        if (sgr0) out += sgr0;
        if (blink && (current & 0x80)) out += blink;
        if (colorMode_ > 0 && setaf && setab) {
          int ansiFg = kAnsiOfPc[fg & 7] + (colorMode_ == 16 ? (fg & 8) : 0);
          if (colorMode_ == 8 && (fg & 8) && bold) out += bold;
          out += tiparm(setaf, ansiFg);
          out += tiparm(setab, static_cast<int>(kAnsiOfPc[bg]));
        } else {
          if (bg != 0 && rev) out += rev;
          if ((fg & 8) && bold) out += bold;
        }
      }
      auto override = screen.glyphOverrides.find(cell.ch);
      char32_t glyph = override != screen.glyphOverrides.end() ? blockElementFor(override->second)
                                                               : cp437ToUnicode(cell.ch);
      if (!utf8_ && glyph > 126) glyph = U'?';
      appendUtf8(out, glyph);
    }
  }
  if (sgr0) out += sgr0;
  writeOut(out);
}

void NcursesTerminal::leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  if (!fullScreen_ || left_) return;
  last_ = screen;
  drawScreen(screen);
  if (motionOn_) writeMotionMode(false, false);
  left_ = true;
  curs_set(1);
  refresh();
  endwin();
  if (hadAltScreen_) repaintAfterEndwin(screen);
  int termRows = LINES, termCols = COLS;
  int row = std::clamp(cursorRow, 1, std::max(1, termRows));
  int col = std::clamp(cursorCol, 1, std::max(1, termCols));
  std::string tail = moveTo(row - 1, col - 1);
  if (const char* cnorm = capability("cnorm")) tail += cnorm;
  writeOut(tail);
  if (g_haveSavedModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_savedModes);
  for (int s : kTerminatingSignals) installHandler(s, SIG_DFL, 0);
  for (int s : kCrashSignals) installHandler(s, SIG_DFL, 0);
  g_crashResetLength = 0;
  if (g_active == this) g_active = nullptr;
}

void NcursesTerminal::terminateOnSignal(int signalNumber) {
  leave(last_, last_.rows, 1);
  std::exit(128 + signalNumber);
}

}  // namespace vuex
