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
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/cp437.h"
#include "viewer/line_drawing.h"
#include "viewer/screen_glyphs.h"
#include "viewer/terminal_keys.h"
#include "viewer/terminal_palette.h"

// ncurses last: its macros (erase, move, timeout, ...) would clash with the standard headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vuex {
namespace {

constexpr uint8_t kNoticeAttribute = 0x4F;  // bright white on red
constexpr uint8_t kBlankAttribute = 0x0F;   // the page's bright white on black: pair 0

// A printable ASCII character, shown as itself, in the colours of the cell
// before it, which is one too: its curses cell is the one before with the
// character changed, as setcchar would make it.
bool plainLikeBefore(const ScreenBuffer& screen, const Cell& cell, const Cell& before) {
  auto plain = [&](const Cell& x) { return x.ch >= 32 && x.ch <= 126 && !screen.glyphOverrides.contains(x.ch); };
  return cell.attr == before.attr && plain(cell) && plain(before);
}
// xterm sends Meta and Alt keys as 8-bit characters unless asked for an Esc
// before them (modes 1036 and 1039). The terminal's own settings are saved
// first and put back on leaving; terminals that do not know the modes ignore them.
constexpr const char* kMetaSendsEscapeOn = "\033[?1036;1039s\033[?1036;1039h";
constexpr const char* kMetaSendsEscapeOff = "\033[?1036;1039r";

volatile sig_atomic_t g_signal = 0;  // the terminating signal that arrived, if any
volatile sig_atomic_t g_resized = 0;  // the window changed size
volatile sig_atomic_t g_stopAsked = 0;  // SIGTSTP: hand the terminal back, then stop
volatile sig_atomic_t g_continued = 0;  // SIGCONT: whoever stopped us may have changed the modes
NcursesTerminal* g_active = nullptr;  // the terminal that holds the screen
termios g_savedModes;                 // the terminal's modes before we took it
bool g_haveSavedModes = false;
char g_crashReset[512];               // what undoes our terminal modes, for a crash
size_t g_crashResetLength = 0;
int g_outputError = 0;                // errno of the first failed write to standard output

void recordSignal(int signalNumber) { g_signal = signalNumber; }
void recordResize(int) { g_resized = 1; }
void recordStop(int) { g_stopAsked = 1; }
void recordContinue(int) { g_continued = 1; }

int millisecondsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000);
}

// Input still on its way when the viewer stops reading (the release of the
// press that ended it, a report the terminal sent before it saw the mouse
// modes go off, keys typed meanwhile) is read and dropped, so that none of
// it reaches the shell: until no byte has come for kDrainQuietMs, for
// kDrainLongestMs at most; then what the terminal still holds is flushed.
// Called while the terminal does not echo, with the mouse modes off.
// Async-signal-safe calls only: the crash handler drains too.
constexpr int kDrainQuietMs = 100;
constexpr int kDrainLongestMs = 500;
void discardPendingInput() {
  if (!isatty(STDIN_FILENO)) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (millisecondsSince(start) < kDrainLongestMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int n = poll(&fd, 1, kDrainQuietMs);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || (fd.revents & POLLIN) == 0) break;
    char bytes[256];
    if (read(STDIN_FILENO, bytes, sizeof bytes) <= 0) break;
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
}

// A crash still gives the terminal back: async-signal-safe writes only.
void restoreOnCrash(int signalNumber) {
  if (g_crashResetLength > 0) {
    ssize_t ignored = write(STDOUT_FILENO, g_crashReset, g_crashResetLength);
    (void)ignored;
  }
  discardPendingInput();
  if (g_haveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &g_savedModes);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// Signals whose default action ends the process and that the viewer can
// leave on in good order: each is recorded and the viewer leaves at its next
// wait, giving the terminal back first. The real-time signals are among them.
const std::vector<int>& terminatingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
    list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    list.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) list.push_back(s);
#endif
    return list;
  }();
  return signals;
}

sigset_t terminatingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : terminatingSignals()) sigaddset(&set, s);
  return set;
}

// Faults, and the signals sent for them (a breakpoint, a system call a
// sandbox refused): the viewer cannot go on, so the handler writes the
// prepared reset and ends the process by the signal's own default action.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Every mouse reporting mode the viewer or ncurses may have set: presses
// (1000), drags (1002), all motion (1003) and the SGR report form (1006).
constexpr const char* kMouseModesOff = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l";
// The whole screen as scroll region again, the cursor kept where it was.
constexpr const char* kWholeScrollRegion = "\0337\033[r\0338";

void installHandler(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // never SA_RESTART: the blocking read must return
  sigaction(signalNumber, &action, nullptr);
}

bool defaultAction(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}

bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0'; }

char* capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return validString(s) ? s : nullptr;
}

void writeOut(std::string_view bytes) {
  size_t written = fwrite(bytes.data(), 1, bytes.size(), stdout);
  bool flushed = fflush(stdout) == 0;
  if ((written != bytes.size() || !flushed) && g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
}

// A terminfo string as the terminal must receive it: through tputs, so that
// padding marks such as "$<5>" become delays and never reach the screen.
std::string* g_tputsOut = nullptr;
int appendToTputsOut(int c) {
  g_tputsOut->push_back(static_cast<char>(c));
  return c;
}
std::string padded(const char* terminfoString) {
  std::string out;
  if (!terminfoString) return out;
  g_tputsOut = &out;
  tputs(terminfoString, 1, appendToTputsOut);
  g_tputsOut = nullptr;
  return out;
}
std::string capabilityOutput(const char* name) { return padded(capability(name)); }

std::string moveTo(int row0, int col0) {
  const char* cup = capability("cup");
  if (!cup) return {};
  return padded(tiparm(cup, row0, col0));
}

// Runs fn with the terminal reading bytes one by one and not echoing them;
// the terminating signals wait meanwhile, so that they cannot leave it that way.
template <class F>
auto withByteInput(F fn) {
  sigset_t block = terminatingSet(), old;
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
  int left = timeoutMs;
  for (;;) {
    int slice = left < 0 ? 100 : std::min(left, 100);
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    int n = poll(&fd, 1, slice);
    if (n > 0) return (fd.revents & POLLIN) != 0;
    if (n < 0 && errno != EINTR) return false;
    sigset_t pending;
    sigpending(&pending);
    for (int s : terminatingSignals())
      if (sigismember(&pending, s)) return false;
    if (left >= 0) {
      left -= slice;
      if (left <= 0) return false;
    }
  }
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

// "Type EXIT to return to VUEX" must hold whatever the user's shell, whose
// own command is the lower-case builtin "exit". The user's shell files stay
// untouched: the shell gets a private directory at the front of PATH that
// holds a small script under every spelling of EXIT but "exit" itself. The
// script hangs up its parent, the interactive shell, which then ends as it
// does when its terminal closes, and the viewer takes the screen back. The
// directory is removed when the shell has ended.
class ExitCommands {
 public:
  ExitCommands() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vuex-exit.XXXXXX";
    if (!mkdtemp(pattern.data())) {
      failure_ = strerror(errno);
      return;
    }
    dir_ = pattern;
    for (const std::string& name : spellings()) {
      std::string path = dir_ + "/" + name;
      if (!writeScript(path)) {
        failure_ = strerror(errno);
        unlink(path.c_str());  // an empty or cut script would do nothing
      }
    }
  }
  ~ExitCommands() {
    if (dir_.empty()) return;
    for (const std::string& name : spellings()) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  ExitCommands(const ExitCommands&) = delete;
  ExitCommands& operator=(const ExitCommands&) = delete;
  // In the shell's process, before exec: the scripts come first on PATH.
  void putOnPath() const {
    if (dir_.empty()) return;
    const char* path = getenv("PATH");
    std::string value = dir_ + ":" + (path && *path ? path : "/usr/bin:/bin");
    setenv("PATH", value.c_str(), 1);
  }
  // Why a script could not be written (a full disk, a file size limit), or empty.
  const std::string& failure() const { return failure_; }

 private:
  static bool writeScript(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) return false;
    static constexpr char kScript[] = "#!/bin/sh\nkill -HUP \"$PPID\"\n";
    constexpr auto kLength = static_cast<ssize_t>(sizeof kScript - 1);
    ssize_t written = write(fd, kScript, kLength);
    if (written != kLength) {
      int error = written < 0 ? errno : ENOSPC;  // a short write: no room for the rest
      close(fd);
      errno = error;
      return false;
    }
    return close(fd) == 0;
  }
  static std::vector<std::string> spellings() {
    std::vector<std::string> names;
    for (int mask = 0; mask < 15; ++mask) {  // mask 15 would be "exit"
      std::string name = "EXIT";
      for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) name[i] = static_cast<char>(std::tolower(name[i]));
      names.push_back(name);
    }
    return names;
  }
  std::string dir_;
  std::string failure_;
};

// A shell that ended on a signal may leave its own process group in the
// terminal's foreground; the viewer's group takes the terminal back, with
// SIGTTOU held so that asking does not stop it.
void takeTerminalBack() {
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A shell that stops itself (suspend, kill -STOP $$) waits for a job control
// that nothing here gives it: it goes on at once, in the terminal's
// foreground, so that it can still read its EXIT.
void continueStoppedShell(pid_t shell) {
  pid_t group = getpgid(shell);
  if (group <= 0) group = shell;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  if (isatty(STDIN_FILENO)) tcsetpgrp(STDIN_FILENO, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  static constexpr char kNotice[] = "\nvuex: the shell cannot be stopped here; type EXIT to return to VUEX\n";
  ssize_t ignored = write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
  (void)ignored;
  // Our own process group would continue the viewer too; the shell alone then.
  if (group != getpgrp()) kill(-group, SIGCONT);
  else kill(shell, SIGCONT);
}

// Waits until the shell has ended; a stopped shell is continued.
void waitForShell(pid_t shell) {
  for (;;) {
    int status = 0;
    pid_t got = waitpid(shell, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got != shell || !WIFSTOPPED(status)) return;
    continueStoppedShell(shell);
  }
}

// The error number the shell's process sent when it could not start the
// shell; 0 when the pipe closed without one (the shell started).
int shellStartError(int pipeEnd) {
  int error = 0;
  size_t got = 0;
  while (got < sizeof error) {
    ssize_t n = read(pipeEnd, reinterpret_cast<char*>(&error) + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += static_cast<size_t>(n);
  }
  return error;
}

double clockSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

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

std::string NcursesTerminal::outputFailure() {
  if (g_outputError == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
    g_outputError = errno != 0 ? errno : EIO;
  return g_outputError != 0 ? std::strerror(g_outputError) : std::string();
}

void NcursesTerminal::writePlain(std::string_view text) {
  writeOut(plainLineText(text, localeIsUtf8(), plainGlyphs_));
}

// Plain lines show a redefined glyph as the block element nearest to it, as the page does.
void NcursesTerminal::redefinedGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphOverrides) {
  plainGlyphs_.clear();
  for (const auto& [code, bitmap] : glyphOverrides) plainGlyphs_[code] = blockElementFor(bitmap);
}

// Full screen is entered in named steps. Each step that changes the terminal
// pushes what undoes it; leaving (also on a terminating signal) runs the
// undos in reverse order. A crash cannot run them (only async-signal-safe
// calls there): it writes the reset bytes prepared by armCrashReset.
void NcursesTerminal::enterFullScreen() {
  if (fullScreen_) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  setlocale(LC_CTYPE, "");  // the character set only: nothing else follows the locale
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  undo_.clear();
  saveTerminalModes();
  takeSignals();
  startCurses();
  keepNormalScreen();
  startMouse();
  setUpKeys();
  askForEscapeBeforeAlt();
  armCrashReset();
}

void NcursesTerminal::unwind() {
  while (!undo_.empty()) {
    auto step = std::move(undo_.back());
    undo_.pop_back();
    step();
  }
}

void NcursesTerminal::saveTerminalModes() {
  g_haveSavedModes = tcgetattr(STDIN_FILENO, &g_savedModes) == 0;
  undo_.push_back([] {
    if (g_haveSavedModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_savedModes);
  });
}

void NcursesTerminal::takeSignals() {
  // Our handlers first: ncurses then leaves these signals to us. A stop
  // request is taken only where stopping is allowed (its action is the default).
  for (int s : terminatingSignals()) installHandler(s, recordSignal, 0);
  installHandler(SIGWINCH, recordResize, 0);
  installHandler(SIGCONT, recordContinue, 0);
  bool stops = defaultAction(SIGTSTP);
  if (stops) installHandler(SIGTSTP, recordStop, 0);
  undo_.push_back([stops] {
    for (int s : terminatingSignals()) installHandler(s, SIG_DFL, 0);
    for (int s : {SIGWINCH, SIGCONT}) installHandler(s, SIG_DFL, 0);
    if (stops) installHandler(SIGTSTP, SIG_DFL, 0);
  });
}

void NcursesTerminal::startCurses() {
  const char* name = getenv("TERM");
  std::string type = name ? name : "";
  if (!newterm(nullptr, stdout, stdin)) {
    unwind();
    throw std::runtime_error("cannot use the terminal type \"" + type + "\"");
  }
  // A terminal that cannot move its cursor (TERM=dumb) cannot show a page.
  if (!capability("cup")) {
    endwin();
    unwind();
    throw std::runtime_error("the terminal type \"" + type +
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
  setUpColors();
  refresh();
  undo_.push_back([this] { endCurses(); });
}

// The last page stays: ncurses ends, the page is drawn once more where the
// terminal switched screens, the cursor goes where the program left it.
void NcursesTerminal::endCurses() {
  curs_set(1);
  refresh();
  endwin();
  if (hadAltScreen_) repaintAfterEndwin(last_);
  int termRows = LINES, termCols = COLS;
  int row = std::clamp(leaveRow_, 1, std::max(1, termRows));
  int col = std::clamp(leaveCol_, 1, std::max(1, termCols));
  std::string tail = blankLastRow(std::clamp(last_.rows, 1, std::max(1, termRows)), termCols);
  tail += moveTo(row - 1, col - 1) + capabilityOutput("cnorm");
  // A new line, as the PC's command processor starts one before its prompt,
  // so that the shell prompt lands on the blank last row, not on the page.
  if (row < termRows) tail += "\r\n";
  writeOut(tail);
}

void NcursesTerminal::keepNormalScreen() {
  // ncurses has switched to the alternate screen; switch back and make sure
  // it never switches again, so the last page stays on the terminal.
  char* smcup = capability("smcup");
  char* rmcup = capability("rmcup");
  if (!smcup || !rmcup) return;
  hadAltScreen_ = true;
  writeOut(padded(rmcup));  // ncurses has flushed its own output at the refresh before
  smcup[0] = '\0';
  rmcup[0] = '\0';
  clearok(curscr, TRUE);
}

// The screen's last row, where the shell's prompt comes, is blanked in the
// terminal's own colours (plain attributes, then erase to the end of the
// line), whatever the status line or a notice left there.
std::string NcursesTerminal::blankLastRow(int row, int termCols) {
  std::string erase = capabilityOutput("el");
  if (erase.empty()) erase.assign(static_cast<size_t>(std::max(0, std::min(termCols, kScreenColumns) - 1)), ' ');
  return moveTo(row - 1, 0) + capabilityOutput("sgr0") + erase;
}

// Mouse reports stop, and what is still coming in is dropped, before the
// terminal echoes again: no report or key reaches whoever reads it next.
void NcursesTerminal::stopInput() {
  if (motionOn_) writeMotionMode(false, false);
  if (mouseOk_ && xtermMouse_) writeOut(kMouseModesOff);
  discardPendingInput();
}

void NcursesTerminal::startMouse() {
  mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON4_PRESSED |
                   BUTTON5_PRESSED | REPORT_MOUSE_POSITION;
  mouseOk_ = (mousemask(wanted, nullptr) & BUTTON1_PRESSED) != 0;
  mouseinterval(0);
  const char* kmous = capability("kmous");
  xtermMouse_ = kmous && std::strncmp(kmous, "\033[", 2) == 0;
  curs_set(0);
  // ncurses would stop reporting at endwin, with the terminal's echo already
  // back on: all reporting stops here, and pending input is dropped first.
  undo_.push_back([this] { stopInput(); });
}

void NcursesTerminal::askForEscapeBeforeAlt() {
  if (!xtermMouse_) return;
  writeOut(kMetaSendsEscapeOn);
  undo_.push_back([] { writeOut(kMetaSendsEscapeOff); });
}

// Everything the viewer may have set, undone in one write: mouse reporting,
// Alt as Esc and the scroll region on xterm-like terminals, then the keypad,
// a visible cursor and plain attributes as the terminal description says.
void NcursesTerminal::armCrashReset() {
  std::string reset;
  if (xtermMouse_) reset = std::string(kMouseModesOff) + kMetaSendsEscapeOff + kWholeScrollRegion;
  for (const char* cap : {"rmkx", "cnorm", "sgr0"}) reset += capabilityOutput(cap);
  reset += "\r\n";
  g_crashResetLength = std::min(reset.size(), sizeof g_crashReset);
  std::memcpy(g_crashReset, reset.data(), g_crashResetLength);
  for (int s : kCrashSignals) installHandler(s, restoreOnCrash, SA_RESETHAND);
  undo_.push_back([] {
    for (int s : kCrashSignals) installHandler(s, SIG_DFL, 0);
    g_crashResetLength = 0;
  });
}

void NcursesTerminal::setUpColors() {
  colorMode_ = 0;
  pairsDefined_.reset();
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    colorMode_ = 16;
    const char* setting = getenv("VUEX_PALETTE");
    palette_ = choosePalette(COLORS, tigetflag(const_cast<char*>("RGB")) > 0, setting ? setting : "");
    // Pair 0 is the page's own bright white on black: ncurses goes back to
    // pair 0 after every update, so the text drawn next needs no colour change.
    TerminalPair page = terminalPair(15, 0, palette_);
    assume_default_colors(page.foreground, page.background);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // 64 pairs, numbered by the terminal's colours: grey on black is pair 0,
    // black on black takes its number.
    colorMode_ = 8;
    palette_ = Palette::Ansi8;
    pairZeroSwap_ = true;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
}

// A colour pair is defined when it is first drawn: a page uses a few of the
// 128, and ncurses' bookkeeping of each costs more than the page's drawing.
void NcursesTerminal::definePair(short pair) const {
  if (pair == 0 || pairsDefined_.test(static_cast<size_t>(pair))) return;
  pairsDefined_.set(static_cast<size_t>(pair));
  if (colorMode_ == 16) {
    TerminalPair shown = terminalPair((pair - 1) / 8, (pair - 1) % 8, palette_);
    init_extended_pair(pair, shown.foreground, shown.background);
  } else {
    int colors = pair == 7 * 8 ? 0 : pair;  // black on black takes grey on black's number
    init_pair(pair, static_cast<short>(colors / 8), static_cast<short>(colors % 8));
  }
}

int NcursesTerminal::attributesFor(uint8_t attribute, short& pair) const {
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  int attrs = (attribute & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (colorMode_ == 16) {
    pair = static_cast<short>(fg == 15 && bg == 0 ? 0 : 1 + fg * 8 + bg);
    definePair(pair);
  } else if (colorMode_ == 8) {
    TerminalPair shown = terminalPair(fg, bg, palette_);
    int p = shown.foreground * 8 + shown.background;
    pair = static_cast<short>(p == 7 * 8 ? 0 : p == 0 ? 7 * 8 : p);
    if (shown.bold) attrs |= A_BOLD;
    definePair(pair);
  } else {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
  }
  return attrs;
}

void NcursesTerminal::setUpKeys() {
  // The terminal description's own key sequences come before the common ones.
  decoder_ = KeyDecoder(utf8_);
  for (const CapabilityKey& key : capabilityKeys()) {
    std::string name(key.capability);
    if (const char* s = capability(name.c_str())) decoder_.learn(s, key.key);
  }
}

void NcursesTerminal::present(const ScreenBuffer& screen) {
  if (fullScreen_ && !left_ && presentedOnce_) scrollTextArea(screen, textAreaShift(last_, screen));
  last_ = screen;
  presentedOnce_ = true;
  if (!fullScreen_ || left_) return;
  drawScreen(screen);
  refresh();
}

// +1 when the text area (rows 2 to the row above the last) of next is that of
// shown moved up by one line, -1 when moved down, else 0. The other rows may differ.
int NcursesTerminal::textAreaShift(const ScreenBuffer& shown, const ScreenBuffer& next) {
  if (shown.rows != next.rows || shown.rows < 5 || shown.glyphOverrides != next.glyphOverrides) return 0;
  auto sameRows = [&](int shownFirst, int nextFirst, int count) {
    for (int r = 0; r < count; ++r)
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& a = shown.at(shownFirst + r, c);
        const Cell& b = next.at(nextFirst + r, c);
        if (a.ch != b.ch || a.attr != b.attr) return false;
      }
    return true;
  };
  int last = shown.rows - 1;  // the last text row
  if (!sameRows(1, 1, 1)) return 0;
  if (sameRows(3, 2, last - 2) && !sameRows(2, 2, last - 1)) return 1;
  if (sameRows(2, 3, last - 2) && !sameRows(2, 2, last - 1)) return -1;
  return 0;
}

// Moves the text area by one line on the terminal with delete line and insert
// line (19 bytes for a Down) rather than ncurses' own scroll region set, used
// and reset (31 bytes), and tells ncurses the screen has moved.
void NcursesTerminal::scrollTextArea(const ScreenBuffer& next, int shift) {
  const char* deleteLine = capability("dl1");
  const char* insertLine = capability("il1");
  int last = last_.rows - 2;  // the last text row, from 0
  // Without back colour erase the opened line has the terminal's own
  // background, not the page's black: ncurses' own scroll repaints it then.
  bool backColorErase = tigetflag(const_cast<char*>("bce")) > 0;
  if (shift == 0 || !deleteLine || !insertLine || !backColorErase || LINES < last_.rows ||
      COLS < kScreenColumns || lastRows_ != last_.rows || lastLines_ != LINES || lastCols_ != COLS)
    return;
  writeStatusAhead(next);
  int from = shift > 0 ? 1 : last, to = shift > 0 ? last : 1;
  // ncurses writes mvcur and putp through stdio: each is flushed at once.
  mvcur(-1, -1, from, 0);
  putp(deleteLine);
  mvcur(from, 0, to, 0);
  putp(insertLine);
  fflush(stdout);
  // The terminal's screen (curscr) has moved, and so has the screen ncurses
  // last aimed at (newscr), whose lines are then marked unchanged: only the
  // new line and the status differ from it. Otherwise ncurses' scroll finder,
  // whose line hashes are of the old order, would move all lines once more
  // and repaint them.
  for (WINDOW* screen : {curscr, newscr}) {
    wsetscrreg(screen, 1, last);
    scrollok(screen, TRUE);
    wscrl(screen, shift);
    scrollok(screen, FALSE);
    wsetscrreg(screen, 0, LINES - 1);
    wtouchln(screen, 1, last, 0);
  }
}

// With a one-line scroll the status row changes in a few cells (the line
// number). Written here, ahead of ncurses, they leave ncurses only the new
// text line, drawn in pair 0 (the page's colours), so that its return to
// pair 0 at the end of the update has nothing to do (24 bytes on xterm after
// the status colours). ncurses leaves every update in pair 0 with no other
// attribute; these cells change the two colours only and set them back.
void NcursesTerminal::writeStatusAhead(const ScreenBuffer& next) {
  const char* setaf = capability("setaf");
  const char* setab = capability("setab");
  int row = next.rows;
  int first = 0, lastChanged = 0;
  for (int c = 1; c <= kScreenColumns; ++c) {
    const Cell& a = last_.at(row, c);
    const Cell& b = next.at(row, c);
    if (a.ch == b.ch && a.attr == b.attr) continue;
    if (first == 0) first = c;
    lastChanged = c;
  }
  constexpr int kMostCells = 8;
  // The last column is left to ncurses: writing it would wrap the cursor.
  if (colorMode_ != 16 || !setaf || !setab || first == 0 || lastChanged - first >= kMostCells ||
      lastChanged == kScreenColumns)
    return;
  const TerminalPair page = terminalPair(kBlankAttribute & 15, kBlankAttribute >> 4, palette_);
  int fg = page.foreground, bg = page.background;
  std::string out;
  std::array<cchar_t, kMostCells> cells{};
  for (int c = first; c <= lastChanged; ++c) {
    const Cell& cell = next.at(row, c);
    bool lineDrawing = false;
    char32_t glyph = shownGlyph(next, cell, lineDrawing);
    if (lineDrawing || glyph < 32 || glyph > 126 || (cell.attr & 0x80)) return;
    TerminalPair shown = terminalPair(cell.attr & 15, (cell.attr >> 4) & 7, palette_);
    if (shown.foreground != fg) out += padded(tiparm(setaf, shown.foreground));
    if (shown.background != bg) out += padded(tiparm(setab, shown.background));
    fg = shown.foreground;
    bg = shown.background;
    out.push_back(static_cast<char>(glyph));
    setCell(next, cell, cells[static_cast<size_t>(c - first)]);
  }
  if (fg != page.foreground) out += padded(tiparm(setaf, page.foreground));
  if (bg != page.background) out += padded(tiparm(setab, page.background));
  mvcur(-1, -1, row - 1, first - 1);
  writeOut(out);
  // What the terminal now shows, in ncurses' copy of it and in the screen it aims at.
  for (WINDOW* screen : {curscr, newscr}) mvwadd_wchnstr(screen, row - 1, first - 1, cells.data(), lastChanged - first + 1);
}

template <class CursesCell>
void NcursesTerminal::setCell(const ScreenBuffer& screen, const Cell& cell, CursesCell& out) const {
  bool lineDrawing = false;
  char32_t glyph = shownGlyph(screen, cell, lineDrawing);
  wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
  short pair = 0;
  int attrs = attributesFor(cell.attr, pair) | (lineDrawing ? A_ALTCHARSET : 0);
  setcchar(&out, text, static_cast<attr_t>(attrs), pair, nullptr);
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
      cchar_t& out = line[c - 1];
      if (c > 1 && plainLikeBefore(screen, cell, screen.at(r, c - 1))) {
        out = line[c - 2];
        out.chars[0] = cell.ch;
      } else {
        setCell(screen, cell, out);
      }
    }
    mvadd_wchnstr(r - 1, 0, line.data(), width);
  }
  if (small) drawSizeNotice(screen);
}

// The glyph a cell is shown with: its code page 437 character, or the block
// element nearest a redefined glyph. Where the locale cannot show Unicode,
// lineDrawing says that the result is a letter of the line-drawing set; "?"
// stands for what has no such letter.
char32_t NcursesTerminal::shownGlyph(const ScreenBuffer& screen, const Cell& cell, bool& lineDrawing) const {
  auto override = screen.glyphOverrides.find(cell.ch);
  char32_t glyph =
      override != screen.glyphOverrides.end() ? blockElementFor(override->second) : cp437ToUnicode(cell.ch);
  lineDrawing = false;
  if (utf8_ || glyph <= 126) return glyph;
  auto letter = lineDrawingLetter(glyph);
  lineDrawing = letter.has_value();
  return letter ? static_cast<char32_t>(*letter) : U'?';
}

void NcursesTerminal::drawSizeNotice(const ScreenBuffer& screen) {
  int termLines = LINES, termCols = COLS;
  if (termLines < 1 || termCols < 1) return;
  std::string notice = sizeNotice(noticeRows(screen.rows, termLines, termCols), termLines, termCols);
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

// Waits for input bytes, timeoutMs at most (-1: no limit). A signal ends the
// wait early; a window size change is reported as such.
NcursesTerminal::ByteWait NcursesTerminal::waitForBytes(int timeoutMs) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  int n = poll(&fd, 1, timeoutMs);
  int error = errno;
  if (g_signal) terminateOnSignal(g_signal);
  if (g_stopAsked) stopOnRequest();
  if (g_continued) takeScreenBack();
  if (g_resized) return ByteWait::Resized;
  if (n > 0) return ByteWait::Ready;
  if (n < 0 && error != EINTR) terminateOnSignal(SIGHUP);
  return ByteWait::Timeout;
}

std::optional<InputEvent> NcursesTerminal::readEvent(int timeoutMs) {
  double deadline = monotonicSeconds() + timeoutMs / 1000.0;
  for (;;) {
    if (!queue_.empty()) {
      InputEvent e = queue_.front();
      queue_.pop_front();
      return e;
    }
    double now = monotonicSeconds();
    int wait = timeoutMs < 0 ? -1 : std::max(0, static_cast<int>((deadline - now) * 1000.0 + 0.999));
    if (decoder_.pending()) {
      int flushIn = std::max(0, static_cast<int>((decoder_.pendingWait() - quietListened_) * 1000.0 + 0.999));
      wait = wait < 0 ? flushIn : std::min(wait, flushIn);
    }
    ByteWait got = waitForBytes(wait);
    quietListened_ += monotonicSeconds() - now;
    switch (got) {
      case ByteWait::Resized: queueResize(); break;
      case ByteWait::Ready: readBytes(); break;
      case ByteWait::Timeout:
        if (decoder_.pending() && quietListened_ >= decoder_.pendingWait())
          queueDecoded(decoder_.flush());
        else if (timeoutMs >= 0 && monotonicSeconds() >= deadline && queue_.empty())
          return std::nullopt;
        break;
    }
  }
}

void NcursesTerminal::readBytes() {
  unsigned char bytes[256];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminateOnSignal(SIGHUP);  // the terminal went away
  if (n <= 0) return;
  // The bytes of one read came together; the first came after the time listened.
  for (ssize_t i = 0; i < n; ++i) queueDecoded(decoder_.feed(bytes[i], i == 0 ? quietListened_ : 0.0));
  quietListened_ = 0;
}

void NcursesTerminal::queueResize() {
  g_resized = 0;
  int rows = 0, cols = 0;
  if (ttySize(rows, cols)) resize_term(rows, cols);
  InputEvent e;
  e.kind = InputEvent::Kind::Resize;
  queue_.push_back(e);
}

void NcursesTerminal::queueDecoded(const std::vector<DecodedInput>& inputs) {
  for (const DecodedInput& in : inputs) {
    if (in.kind == DecodedInput::Kind::Key) {
      std::optional<int> command = pcCommand(in.key);
      if (!command) continue;  // a character code page 437 lacks
      InputEvent e;
      e.key = pcKeyText(*command);
      queue_.push_back(e);
      continue;
    }
    MouseAction action = MouseAction::Other;
    if (in.motion) action = MouseAction::Motion;
    else if (in.button == 64) action = MouseAction::WheelUp;
    else if (in.button == 65) action = MouseAction::WheelDown;
    else if (!in.release && in.button == 0) action = MouseAction::LeftPress;
    else if (!in.release && in.button == 2) action = MouseAction::RightPress;
    for (const InputEvent& e : eventsForMouse(action, in.row, in.col, motionOn_)) queue_.push_back(e);
  }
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

// Hands the terminal over for a while (a shell, a stop): ncurses' own modes
// end with endwin, ours by hand. Returns whether motion reports were on.
bool NcursesTerminal::suspendScreen() {
  bool motion = motionOn_;
  stopInput();  // ncurses turns its own reporting on again when it takes the screen back
  def_prog_mode();
  curs_set(1);
  refresh();
  endwin();
  if (xtermMouse_) writeOut(kMetaSendsEscapeOff);
  return motion;
}

// Takes the terminal back after endwin: the viewer's modes again (ncurses
// sends its own at the refresh), and the whole screen painted anew.
void NcursesTerminal::resumeScreen(bool motion) {
  reset_prog_mode();
  curs_set(0);
  clearok(curscr, TRUE);
  refresh();
  // endwin turned the keypad off; only getch, which the viewer does not use, would turn it on again.
  keypad(stdscr, TRUE);
  if (xtermMouse_) writeOut(kMetaSendsEscapeOn);
  if (motion) writeMotionMode(true, true);
}

// SIGTSTP: the terminal as the user had it while the viewer is stopped, the
// viewer's modes and screen when it goes on. A stop that the system discards
// (a process group with no shell to continue it) just repaints.
void NcursesTerminal::stopOnRequest() {
  g_stopAsked = 0;
  if (!fullScreen_ || left_) return;
  bool motion = suspendScreen();
  installHandler(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  installHandler(SIGTSTP, recordStop, 0);
  g_continued = 0;
  resumeScreen(motion);
}

// SIGCONT after a stop the viewer could not see (SIGSTOP): the shell that
// took the terminal meanwhile has left its own modes on it.
void NcursesTerminal::takeScreenBack() {
  g_continued = 0;
  if (!fullScreen_ || left_) return;
  bool motion = motionOn_;
  endwin();  // the program modes stay saved; the refresh in resumeScreen sends them
  resumeScreen(motion);
}

void NcursesTerminal::runShell() {
  bool screen = fullScreen_ && !left_;
  bool motion = false;
  if (screen) {
    motion = suspendScreen();
    // The shell starts on the bottom row of the page, where the console left its cursor.
    writeOut(moveTo(std::max(1, std::min(last_.rows, LINES)) - 1, 0));
  }
  const char* shell = getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  struct sigaction ignore {}, oldInt {}, oldQuit {}, oldStop {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  sigaction(SIGTSTP, &ignore, &oldStop);
  ExitCommands exitCommands;
  if (!exitCommands.failure().empty())
    fprintf(stderr, "vuex: cannot write the EXIT command: %s; type exit to return to VUEX\n",
            exitCommands.failure().c_str());
  // The shell's process says why it could not start the shell through a
  // pipe that its start closes.
  int report[2] = {-1, -1};
  bool reporting = pipe2(report, O_CLOEXEC) == 0;
  pid_t child = fork();
  int forkError = errno;
  if (child == 0) {
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGPIPE, SIGXFSZ, SIGCONT}) signal(s, SIG_DFL);
    exitCommands.putOnPath();
    execl(shell, shell, static_cast<char*>(nullptr));
    int error = errno;
    if (reporting) {
      ssize_t ignored = write(report[1], &error, sizeof error);
      (void)ignored;
    }
    _exit(127);
  }
  if (reporting) close(report[1]);
  int startError = child < 0 ? forkError : reporting ? shellStartError(report[0]) : 0;
  if (reporting) close(report[0]);
  shellFailure_ = startError != 0 ? "Cannot start the shell " + std::string(shell) + " - " + strerror(startError) : "";
  if (child > 0) {
    waitForShell(child);
    takeTerminalBack();
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigaction(SIGTSTP, &oldStop, nullptr);
  g_stopAsked = 0;
  g_continued = 0;
  if (screen) {
    resumeScreen(motion);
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
  const char* acscValue = capability("acsc");
  std::string acsc = acscValue ? acscValue : "";
  std::string enterLineDrawing = capabilityOutput("smacs"), exitLineDrawing = capabilityOutput("rmacs");
  std::string out;
  int current = -1;
  for (int r = 1; r <= screen.rows; ++r) {
    out += moveTo(r - 1, 0);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen.at(r, c);
      if (cell.attr != current) {
        current = cell.attr;
        int fg = current & 15, bg = (current >> 4) & 7;
        out += padded(sgr0);
        if (blink && (current & 0x80)) out += padded(blink);
        if (colorMode_ > 0 && setaf && setab) {
          TerminalPair shown = terminalPair(fg, bg, palette_);
          if (shown.bold && bold) out += padded(bold);
          out += padded(tiparm(setaf, shown.foreground));
          out += padded(tiparm(setab, shown.background));
        } else {
          if (bg != 0 && rev) out += padded(rev);
          if ((fg & 8) && bold) out += padded(bold);
        }
      }
      bool lineDrawing = false;
      char32_t glyph = shownGlyph(screen, cell, lineDrawing);
      if (lineDrawing)
        out += lineDrawingOutput(static_cast<char>(glyph), acsc, enterLineDrawing, exitLineDrawing);
      else
        appendUtf8(out, glyph);
    }
  }
  out += padded(sgr0);
  writeOut(out);
}

void NcursesTerminal::leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) {
  if (!fullScreen_ || left_) return;
  last_ = screen;
  leaveRow_ = cursorRow;
  leaveCol_ = cursorCol;
  drawScreen(screen);
  left_ = true;
  unwind();
  if (g_active == this) g_active = nullptr;
}

void NcursesTerminal::terminateOnSignal(int signalNumber) {
  leave(last_, last_.rows, 1);
  std::exit(128 + signalNumber);
}

}  // namespace vuex
