// The real terminal: takes the screen through ncursesw, hands it over and
// back (a stop, the shell), and restores the terminal on every way out. The
// input is in ncurses_input.cpp, the drawing in ncurses_drawing.cpp, the
// signals in posix_signals, the shell in posix_shell, the escape sequences
// in terminal_sequences.
#include "viewer/ncurses_terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
#include "viewer/posix_shell.h"
#include "viewer/posix_signals.h"
#include "viewer/screen_glyphs.h"
#include "viewer/terminal_keys.h"
#include "viewer/terminal_sequences.h"

// ncurses last: its macros (erase, move, timeout, ...) would clash with the standard headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace vuex {
namespace {

NcursesTerminal* g_active = nullptr;  // the terminal that holds the screen

double clockSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

NcursesTerminal::NcursesTerminal() : inFile_(stdin), outFile_(stdout) {}

NcursesTerminal::NcursesTerminal(int inputFd, int outputFd) : in_(inputFd), out_(outputFd) {
  if (in_ == STDIN_FILENO && out_ == STDOUT_FILENO) {
    inFile_ = stdin;
    outFile_ = stdout;
    return;
  }
  // Streams of their own over copies, so that closing them leaves the caller's descriptors open.
  int inCopy = dup(in_), outCopy = dup(out_);
  inFile_ = inCopy >= 0 ? fdopen(inCopy, "r") : nullptr;
  outFile_ = outCopy >= 0 ? fdopen(outCopy, "w") : nullptr;
  if (!inFile_ || !outFile_) {
    if (inFile_) std::fclose(inFile_);
    else if (inCopy >= 0) close(inCopy);
    if (outFile_) std::fclose(outFile_);
    else if (outCopy >= 0) close(outCopy);
    throw std::runtime_error(std::string("cannot open the terminal's streams: ") + std::strerror(errno));
  }
  ownFiles_ = true;
}

NcursesTerminal::~NcursesTerminal() {
  if (fullScreen_ && !left_) leave(last_, last_.rows, 1);
  if (g_active == this) g_active = nullptr;
  if (!ownFiles_) return;
  if (screen_) delscreen(screen_);
  std::fclose(inFile_);
  std::fclose(outFile_);
}

void NcursesTerminal::restoreAtExit() {
  if (g_active && g_active->fullScreen_ && !g_active->left_)
    g_active->leave(g_active->last_, g_active->last_.rows, 1);
}

void NcursesTerminal::send(std::string_view bytes) {
  size_t written = fwrite(bytes.data(), 1, bytes.size(), outFile_);
  bool flushed = fflush(outFile_) == 0;
  if ((written != bytes.size() || !flushed) && outputError_ == 0) outputError_ = errno != 0 ? errno : EIO;
}

std::string NcursesTerminal::outputFailure() {
  if (outputError_ == 0 && (std::fflush(outFile_) != 0 || std::ferror(outFile_)))
    outputError_ = errno != 0 ? errno : EIO;
  return outputError_ != 0 ? std::strerror(outputError_) : std::string();
}

bool NcursesTerminal::terminalSize(int& rows, int& cols) const {
  winsize ws{};
  for (int fd : {out_, in_, static_cast<int>(STDERR_FILENO)}) {
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
      rows = ws.ws_row;
      cols = ws.ws_col;
      return true;
    }
  }
  return false;
}

void NcursesTerminal::writePlain(std::string_view text) { send(plainLineText(text, localeIsUtf8(), plainGlyphs_)); }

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
  if (!isatty(in_) || !isatty(out_)) throw std::runtime_error("standard input and output must be a terminal");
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
  vuex::saveTerminalModes(in_);
  undo_.push_back([this] { restoreTerminalModes(in_); });
}

void NcursesTerminal::takeSignals() {
  bool stops = takeViewerSignals();
  undo_.push_back([stops] { releaseViewerSignals(stops); });
}

void NcursesTerminal::startCurses() {
  const char* name = getenv("TERM");
  std::string type = name ? name : "";
  screen_ = newterm(nullptr, outFile_, inFile_);
  if (!screen_) {
    unwind();
    throw std::runtime_error("cannot use the terminal type \"" + type + "\"");
  }
  // A terminal that cannot move its cursor (TERM=dumb) cannot show a page.
  if (!capability(Capability::CursorAddress)) {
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
  tail += moveTo(row - 1, col - 1) + capabilityOutput(Capability::NormalCursor);
  // A new line, as the PC's command processor starts one before its prompt,
  // so that the shell prompt lands on the blank last row, not on the page.
  if (row < termRows) tail += "\r\n";
  send(tail);
}

void NcursesTerminal::keepNormalScreen() {
  // ncurses has switched to the alternate screen; switch back and make sure
  // it never switches again, so the last page stays on the terminal.
  char* smcup = capability(Capability::EnterAltScreen);
  char* rmcup = capability(Capability::ExitAltScreen);
  if (!smcup || !rmcup) return;
  hadAltScreen_ = true;
  send(padded(rmcup));  // ncurses has flushed its own output at the refresh before
  smcup[0] = '\0';
  rmcup[0] = '\0';
  clearok(curscr, TRUE);
}

// The screen's last row, where the shell's prompt comes, is blanked in the
// terminal's own colours (plain attributes, then erase to the end of the
// line), whatever the status line or a notice left there.
std::string NcursesTerminal::blankLastRow(int row, int termCols) {
  std::string erase = capabilityOutput(Capability::EraseLineEnd);
  if (erase.empty()) erase.assign(static_cast<size_t>(std::max(0, std::min(termCols, kScreenColumns) - 1)), ' ');
  return moveTo(row - 1, 0) + capabilityOutput(Capability::PlainAttributes) + erase;
}

// Mouse reports stop, and what is still coming in is dropped, before the
// terminal echoes again: no report or key reaches whoever reads it next.
void NcursesTerminal::stopInput() {
  if (motionOn_) writeMotionMode(false, false);
  if (mouseOk_ && xtermMouse_) send(mouseReportsOff());
  discardPendingInput(in_);
}

void NcursesTerminal::startMouse() {
  mmask_t wanted = BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON3_PRESSED | BUTTON4_PRESSED |
                   BUTTON5_PRESSED | REPORT_MOUSE_POSITION;
  mouseOk_ = (mousemask(wanted, nullptr) & BUTTON1_PRESSED) != 0;
  mouseinterval(0);
  xtermMouse_ = startsWithCsi(capability(Capability::MouseKey));
  curs_set(0);
  // ncurses would stop reporting at endwin, with the terminal's echo already
  // back on: all reporting stops here, and pending input is dropped first.
  undo_.push_back([this] { stopInput(); });
}

// xterm-like terminals send an Esc before Alt keys while the viewer runs.
void NcursesTerminal::askForEscapeBeforeAlt() {
  if (!xtermMouse_) return;
  send(escapeBeforeAltOn());
  undo_.push_back([this] { send(escapeBeforeAltOff()); });
}

// Everything the viewer may have set, undone in one write: mouse reporting,
// Alt as Esc and the scroll region on xterm-like terminals, then the keypad,
// a visible cursor and plain attributes as the terminal description says.
void NcursesTerminal::armCrashReset() {
  std::string reset;
  if (xtermMouse_) reset = mouseReportsOff() + escapeBeforeAltOff() + wholeScrollRegion();
  for (Capability cap : {Capability::KeypadOff, Capability::NormalCursor, Capability::PlainAttributes})
    reset += capabilityOutput(cap);
  reset += "\r\n";
  vuex::armCrashReset(reset, in_, out_);
  undo_.push_back([] { disarmCrashReset(); });
}

void NcursesTerminal::setUpKeys() {
  // The terminal description's own key sequences come before the common ones.
  decoder_ = KeyDecoder(utf8_);
  for (const CapabilityKey& key : capabilityKeys()) {
    std::string name(key.capability);
    if (const char* s = capabilityNamed(name.c_str())) decoder_.learn(s, key.key);
  }
}

// Whether the terminal description has a mouse key: the description ncurses
// read for the screen once it is taken, else one read for this question alone.
bool NcursesTerminal::hasMouse() {
  if (fullScreen_) return capability(Capability::MouseKey) != nullptr;
  if (!mouseBeforeScreen_) {
    // Ask the terminal description without touching the screen.
    bool mouse = false;
    int error = 0;
    if (getenv("TERM") && setupterm(nullptr, out_, &error) == OK) {
      mouse = capability(Capability::MouseKey) != nullptr;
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
  std::string mode = privateModes(on ? ModeAction::Set : ModeAction::Reset, {PrivateMode::MouseMotion});
  if (!on && keepPresses) mode += privateModes(ModeAction::Set, {PrivateMode::MousePresses});
  send(mode);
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
  if (terminalSize(rows, cols)) return rows;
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
  if (xtermMouse_) send(escapeBeforeAltOff());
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
  if (xtermMouse_) send(escapeBeforeAltOn());
  if (motion) writeMotionMode(true, true);
}

// SIGTSTP: the terminal as the user had it while the viewer is stopped, the
// viewer's modes and screen when it goes on. A stop that the system discards
// (a process group with no shell to continue it) just repaints.
void NcursesTerminal::stopOnRequest() {
  if (!fullScreen_ || left_) return;
  bool motion = suspendScreen();
  stopNow();
  takeContinued();
  resumeScreen(motion);
}

// SIGCONT after a stop the viewer could not see (SIGSTOP): the shell that
// took the terminal meanwhile has left its own modes on it.
void NcursesTerminal::takeScreenBack() {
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
    send(moveTo(std::max(1, std::min(last_.rows, LINES)) - 1, 0));
  }
  shellFailure_ = runUserShell(in_, out_);
  clearStopAndContinue();
  if (screen) {
    resumeScreen(motion);
    flushinp();  // keys typed in the shell are not for the viewer
  }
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
