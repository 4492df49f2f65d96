// The floors of the start figure (start_bench.py): programs that do no more
// than the least of what the viewer's start does, linked statically as the
// viewer is. Both end at the first key.
//
//   start_floor_write    writes a page of 25 rows of 80 cells in colours,
//                        2.3 KB, in one write, with the terminal in raw mode;
//   start_floor_ncurses  takes the screen with ncursesw (newterm, raw,
//                        keypad, colours), puts 25 rows of 80 wide cells in
//                        two colour pairs and refreshes once.
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <string>

#ifdef START_FLOOR_NCURSES
#define NCURSES_WIDECHAR 1
#include <curses.h>
#endif

namespace {

char cellText(int row, int col) { return static_cast<char>(' ' + (row * 7 + col * 13) % 90); }

void waitForKey() {
  char key = 0;
  ssize_t ignored = read(STDIN_FILENO, &key, 1);
  (void)ignored;
}

#ifdef START_FLOOR_NCURSES
int run() {
  std::setlocale(LC_CTYPE, "");
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  start_color();
  init_extended_pair(1, 15, 19);
  assume_default_colors(15, 0);
  cchar_t line[80];
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      wchar_t text[2] = {static_cast<wchar_t>(cellText(r, c)), L'\0'};
      setcchar(&line[c], text, 0, static_cast<short>(r == 0 || r == 24 ? 1 : 0), nullptr);
    }
    mvadd_wchnstr(r, 0, line, 80);
  }
  refresh();
  waitForKey();
  endwin();
  return 0;
}
#else
int run() {
  termios saved{};
  bool tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  termios modes = saved;
  cfmakeraw(&modes);
  if (tty) tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  std::string page = "\x1b[?1049h\x1b[H\x1b[2J";
  for (int r = 0; r < 25; ++r) {
    page += "\x1b[" + std::to_string(r + 1) + ";1H";
    page += r == 0 || r == 24 ? "\x1b[97m\x1b[48;5;19m" : "\x1b[97m\x1b[40m";
    for (int c = 0; c < 80; ++c) page += cellText(r, c);
  }
  ssize_t ignored = write(STDOUT_FILENO, page.data(), page.size());
  (void)ignored;
  waitForKey();
  if (tty) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  return 0;
}
#endif

}  // namespace

int main() { return run(); }
