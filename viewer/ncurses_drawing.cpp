// The drawing of the ncurses terminal: the screen buffer as ncurses cells,
// the colour pairs, the one-line scroll written by hand (and the screen
// copies ncurses keeps, moved with it), and the repaint after ncurses ends.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "viewer/cp437.h"
#include "viewer/line_drawing.h"
#include "viewer/ncurses_terminal.h"
#include "viewer/screen_glyphs.h"
#include "viewer/terminal_palette.h"
#include "viewer/terminal_sequences.h"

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

}  // namespace

void NcursesTerminal::setUpColors() {
  colorMode_ = 0;
  pairsDefined_.reset();
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    colorMode_ = 16;
    const char* setting = getenv("VUEX_PALETTE");
    palette_ = choosePalette(COLORS, hasFlag(CapabilityFlag::DirectColor), setting ? setting : "");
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

// With colours the terminal pair of the palette, numbered as setUpColors
// made the pairs; without, a coloured background is reverse video and a
// bright foreground bold. Blink is the attribute's top bit either way.
NcursesTerminal::AttributeLook NcursesTerminal::lookFor(uint8_t attribute, bool withColors) const {
  int fg = attribute & 15;
  int bg = (attribute >> 4) & 7;
  AttributeLook look;
  look.blink = (attribute & 0x80) != 0;
  if (!withColors || colorMode_ == 0) {
    look.reverse = bg != 0;
    look.bold = (fg & 8) != 0;
    return look;
  }
  look.colored = true;
  look.colors = terminalPair(fg, bg, palette_);
  look.bold = look.colors.bold;
  if (colorMode_ == 16) {
    look.pair = static_cast<short>(fg == 15 && bg == 0 ? 0 : 1 + fg * 8 + bg);
  } else {
    int p = look.colors.foreground * 8 + look.colors.background;
    look.pair = static_cast<short>(p == 7 * 8 ? 0 : p == 0 ? 7 * 8 : p);
  }
  return look;
}

int NcursesTerminal::cursesAttributes(const AttributeLook& look) {
  return (look.blink ? A_BLINK : A_NORMAL) | (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL);
}

// The same look as terminfo strings, from plain attributes on.
std::string NcursesTerminal::attributeOutput(const AttributeLook& look) {
  std::string out = capabilityOutput(Capability::PlainAttributes);
  if (look.blink) out += capabilityOutput(Capability::Blink);
  if (look.reverse) out += capabilityOutput(Capability::Reverse);
  if (look.bold) out += capabilityOutput(Capability::Bold);
  if (look.colored) {
    out += capabilityWith(Capability::SetForeground, look.colors.foreground);
    out += capabilityWith(Capability::SetBackground, look.colors.background);
  }
  return out;
}

// ncurses' mvcur and putp write with putchar, to standard output, and
// mvcur keeps ncurses' idea of where the cursor is. For a terminal on other
// descriptors standard output is this terminal's stream meanwhile.
template <class F>
void NcursesTerminal::cursorMoves(F moves) {
  std::FILE* standardOutput = stdout;
  stdout = outFile_;
  moves();
  std::fflush(stdout);
  stdout = standardOutput;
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
  const char* deleteLine = capability(Capability::DeleteLine);
  const char* insertLine = capability(Capability::InsertLine);
  int last = last_.rows - 2;  // the last text row, from 0
  // Without back colour erase the opened line has the terminal's own
  // background, not the page's black: ncurses' own scroll repaints it then.
  if (shift == 0 || !deleteLine || !insertLine || !hasFlag(CapabilityFlag::BackColorErase) || LINES < last_.rows ||
      COLS < kScreenColumns || lastRows_ != last_.rows || lastLines_ != LINES || lastCols_ != COLS)
    return;
  writeStatusAhead(next);
  int from = shift > 0 ? 1 : last, to = shift > 0 ? last : 1;
  cursorMoves([&] {
    mvcur(-1, -1, from, 0);
    putp(deleteLine);
    mvcur(from, 0, to, 0);
    putp(insertLine);
  });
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
  if (colorMode_ != 16 || !capability(Capability::SetForeground) || !capability(Capability::SetBackground) ||
      first == 0 || lastChanged - first >= kMostCells || lastChanged == kScreenColumns)
    return;
  const TerminalPair page = lookFor(kBlankAttribute).colors;
  TerminalPair current = page;
  std::string out;
  auto changeTo = [&](const TerminalPair& wanted) {
    if (wanted.foreground != current.foreground) out += capabilityWith(Capability::SetForeground, wanted.foreground);
    if (wanted.background != current.background) out += capabilityWith(Capability::SetBackground, wanted.background);
    current = wanted;
  };
  std::array<cchar_t, kMostCells> cells{};
  for (int c = first; c <= lastChanged; ++c) {
    const Cell& cell = next.at(row, c);
    bool lineDrawing = false;
    char32_t glyph = shownGlyph(next, cell, lineDrawing);
    if (lineDrawing || glyph < 32 || glyph > 126 || (cell.attr & 0x80)) return;
    changeTo(lookFor(cell.attr).colors);
    out.push_back(static_cast<char>(glyph));
    setCell(next, cell, cells[static_cast<size_t>(c - first)]);
  }
  changeTo(page);
  cursorMoves([&] { mvcur(-1, -1, row - 1, first - 1); });
  send(out);
  // What the terminal now shows, in ncurses' copy of it and in the screen it aims at.
  for (WINDOW* screen : {curscr, newscr}) mvwadd_wchnstr(screen, row - 1, first - 1, cells.data(), lastChanged - first + 1);
}

template <class CursesCell>
void NcursesTerminal::setCell(const ScreenBuffer& screen, const Cell& cell, CursesCell& out) const {
  bool lineDrawing = false;
  char32_t glyph = shownGlyph(screen, cell, lineDrawing);
  wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
  AttributeLook look = lookFor(cell.attr);
  int attrs = cursesAttributes(look) | (lineDrawing ? A_ALTCHARSET : 0);
  definePair(look.pair);
  setcchar(&out, text, static_cast<attr_t>(attrs), look.pair, nullptr);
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
  AttributeLook look = lookFor(kNoticeAttribute);
  definePair(look.pair);
  for (size_t i = 0; i < notice.size(); ++i) {
    wchar_t text[2] = {static_cast<wchar_t>(notice[i]), L'\0'};
    setcchar(&cells[i], text, static_cast<attr_t>(cursesAttributes(look)), look.pair, nullptr);
  }
  mvadd_wchnstr(termLines - 1, 0, cells.data(), termCols);
}

// The final screen once more, on whichever screen the terminal shows now,
// in terminfo strings: ncurses has ended.
void NcursesTerminal::repaintAfterEndwin(const ScreenBuffer& screen) {
  int termRows = 0, termCols = 0;
  if (!terminalSize(termRows, termCols) || termRows < screen.rows || termCols < kScreenColumns) return;
  bool colors = capability(Capability::SetForeground) && capability(Capability::SetBackground);
  const char* acscValue = capability(Capability::LineDrawingPairs);
  std::string acsc = acscValue ? acscValue : "";
  std::string enterLineDrawing = capabilityOutput(Capability::EnterLineDrawing);
  std::string exitLineDrawing = capabilityOutput(Capability::ExitLineDrawing);
  std::string out;
  int current = -1;
  for (int r = 1; r <= screen.rows; ++r) {
    out += moveTo(r - 1, 0);
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen.at(r, c);
      if (cell.attr != current) {
        current = cell.attr;
        out += attributeOutput(lookFor(cell.attr, colors));
      }
      bool lineDrawing = false;
      char32_t glyph = shownGlyph(screen, cell, lineDrawing);
      if (lineDrawing)
        out += lineDrawingOutput(static_cast<char>(glyph), acsc, enterLineDrawing, exitLineDrawing);
      else
        appendUtf8(out, glyph);
    }
  }
  out += capabilityOutput(Capability::PlainAttributes);
  send(out);
}

}  // namespace vuex
