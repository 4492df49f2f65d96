// The real terminal behind console services: ncursesw in a POSIX terminal,
// with plain line output before the first page and a clean hand-back on every way out.
#pragma once

#include <bitset>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/key_decoder.h"
#include "viewer/screen_buffer.h"
#include "viewer/screen_glyphs.h"
#include "viewer/terminal.h"
#include "viewer/terminal_palette.h"

struct screen;  // ncurses' SCREEN

namespace vuex {

class NcursesTerminal : public Terminal {
 public:
  NcursesTerminal();  // touches nothing; the screen is taken in enterFullScreen
  // The same on the terminal whose input and output are these descriptors
  // (a pty in tests); they stay open and the caller's. The default is 0 and 1.
  NcursesTerminal(int inputFd, int outputFd);
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void writePlain(std::string_view cp437Text) override;
  void redefinedGlyphs(const std::map<uint8_t, GlyphBitmap>& glyphOverrides) override;
  void enterFullScreen() override;
  void present(const ScreenBuffer& screen) override;
  std::optional<InputEvent> nextEvent(int timeoutMs) override;
  bool inputPending(int timeoutMs) override;
  bool hasMouse() override;
  void setMotionReports(bool on) override;
  void beep() override;
  double monotonicSeconds() override;
  double secondsSinceMidnight() override;
  int availableRows() override;
  void runShell() override;
  std::string shellFailure() override { return shellFailure_; }
  void leave(const ScreenBuffer& screen, int cursorRow, int cursorCol) override;
  std::string outputFailure() override;

 private:
  // The steps of entering full screen; each pushes its undo.
  void saveTerminalModes();
  void takeSignals();
  void send(std::string_view bytes);
  bool terminalSize(int& rows, int& cols) const;
  void startCurses();
  void keepNormalScreen();
  void startMouse();
  void setUpKeys();
  void askForEscapeBeforeAlt();
  void armCrashReset();
  void endCurses();
  void unwind();  // runs the undos in reverse order
  // The drawing (ncurses_drawing.cpp).
  void setUpColors();
  void definePair(short pair) const;
  // What the terminal shows for a PC attribute: the one rule behind ncurses'
  // cells, the repaint after ncurses has ended and the cells written ahead of it.
  struct AttributeLook {
    bool blink = false;
    bool bold = false;     // no colours, or 8: a bright foreground
    bool reverse = false;  // no colours: a background other than black
    bool colored = false;  // colors holds what setaf and setab are sent
    TerminalPair colors;
    short pair = 0;        // the ncurses colour pair
  };
  AttributeLook lookFor(uint8_t attribute, bool withColors = true) const;
  static int cursesAttributes(const AttributeLook& look);
  static std::string attributeOutput(const AttributeLook& look);
  void drawScreen(const ScreenBuffer& screen);
  static int textAreaShift(const ScreenBuffer& shown, const ScreenBuffer& next);
  void scrollTextArea(const ScreenBuffer& next, int shift);
  void writeStatusAhead(const ScreenBuffer& next);
  template <class F>
  void cursorMoves(F moves);
  // The ncurses cell (cchar_t, not named here: curses.h stays out of headers) for a cell.
  template <class CursesCell>
  void setCell(const ScreenBuffer& screen, const Cell& cell, CursesCell& out) const;
  void drawSizeNotice(const ScreenBuffer& screen);
  char32_t shownGlyph(const ScreenBuffer& screen, const Cell& cell, bool& lineDrawing) const;
  enum class ByteWait { Ready, Timeout, Resized };
  ByteWait waitForBytes(int timeoutMs);
  std::optional<InputEvent> readEvent(int timeoutMs);
  void readBytes();
  void queueResize();
  void queueDecoded(const std::vector<DecodedInput>& inputs);
  [[noreturn]] void terminateOnSignal(int signalNumber);
  bool suspendScreen();
  void resumeScreen(bool motion);
  void stopOnRequest();
  void takeScreenBack();
  // keepPresses: press reports stay on (while viewing); off before endwin.
  void writeMotionMode(bool on, bool keepPresses);
  void stopInput();
  std::string blankLastRow(int row, int termCols);
  void repaintAfterEndwin(const ScreenBuffer& screen);
  static void restoreAtExit();

  int in_ = 0, out_ = 1;               // the terminal's descriptors
  std::FILE* inFile_ = nullptr;        // ncurses' streams over them
  std::FILE* outFile_ = nullptr;
  bool ownFiles_ = false;              // opened here (not stdin and stdout)
  ::screen* screen_ = nullptr;         // ncurses' screen, from newterm
  int outputError_ = 0;                // errno of the first failed write
  bool fullScreen_ = false;
  bool left_ = false;
  bool mouseOk_ = false;
  bool motionOn_ = false;
  bool xtermMouse_ = false;    // the terminal speaks xterm mouse modes (motion needs mode 1003)
  bool utf8_ = true;           // the locale can show the Unicode glyphs
  bool hadAltScreen_ = false;  // the terminal description had smcup, which we blanked
  std::map<uint8_t, char32_t> plainGlyphs_;  // redefined glyphs as plain lines show them
  int colorMode_ = 0;          // 0 none, 8 or 16 colours
  Palette palette_ = Palette::Ansi16;  // with colours: which numbers show the PC's
  bool pairZeroSwap_ = false;  // 8-colour terminals: grey on black lives in pair 0
  mutable std::bitset<129> pairsDefined_;  // the colour pairs given to ncurses so far
  std::optional<bool> mouseBeforeScreen_;
  std::vector<std::function<void()>> undo_;  // what leaving runs, last first
  int leaveRow_ = 1, leaveCol_ = 1;           // where leaving puts the cursor
  KeyDecoder decoder_;
  // How long the terminal has been listened to, since the last input byte,
  // with nothing coming: time spent elsewhere (drawing, a slow machine)
  // does not count, so bytes that came meanwhile still continue a sequence.
  double quietListened_ = 0;
  std::deque<InputEvent> queue_;
  ScreenBuffer last_;            // the buffer last presented
  bool presentedOnce_ = false;
  int lastLines_ = 0, lastCols_ = 0, lastRows_ = 0;
  std::string shellFailure_;     // why the last shell could not start
};

}  // namespace vuex
