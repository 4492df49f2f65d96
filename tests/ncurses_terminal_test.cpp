// The ncurses terminal on a pty, as a terminal sees it: what the first page,
// a one-line scroll (the delete and insert line written by hand, ncurses'
// screen copies moved with it) and a page move send on xterm-256color, the
// scroll on a terminal without back colour erase, the page repainted as
// plain lines on leaving, and a signal that lands just before the input wait.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "viewer/ncurses_terminal.h"

namespace vuex {
namespace {

constexpr int kRows = 25;
constexpr uint8_t kLegend = 0x70, kText = 0x0F, kStatus = 0x30;

// The text of a document line: 60 letters of its own, made from its number.
std::string documentLine(int number) {
  std::string text;
  uint32_t state = static_cast<uint32_t>(number) * 2654435761u + 12345u;
  for (int i = 0; i < 60; ++i) {
    state = state * 1103515245u + 12345u;
    text.push_back(static_cast<char>('a' + (state >> 16) % 26));
  }
  return text;
}

void put(ScreenBuffer& screen, int row, const std::string& text, uint8_t attr) {
  for (int c = 1; c <= kScreenColumns; ++c) {
    size_t i = static_cast<size_t>(c - 1);
    screen.at(row, c) = Cell{static_cast<uint8_t>(i < text.size() ? text[i] : ' '), attr};
  }
}

// The page whose first text line is document line top: a legend, 23 text
// lines and a status row whose line number changes with top.
ScreenBuffer page(int top) {
  ScreenBuffer screen;
  put(screen, 1, "== Legend ==", kLegend);
  for (int r = 2; r < kRows; ++r) put(screen, r, documentLine(top + r - 2), kText);
  char status[32];
  std::snprintf(status, sizeof status, "== Line %05d ==", top);
  put(screen, kRows, status, kStatus);
  return screen;
}

// Bytes as a failure message shows them: Esc as \e, other controls in hex.
std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += c == 0x1b ? std::string("\\e") : c < 0x20 || c == 0x7f ? std::string(hex) : std::string(1, static_cast<char>(c));
  }
  return out;
}

size_t count(const std::string& bytes, const std::string& part) {
  size_t n = 0;
  for (size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1)) ++n;
  return n;
}

// Sets an environment variable for the test's length.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = std::make_unique<std::string>(old);
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::unique_ptr<std::string> old_;
};

// An 80x25 pty with the terminal on its slave side; the test reads the master.
class PtyTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kScreenColumns;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
  }
  void TearDown() override {
    terminal_.reset();
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  void start() {
    terminal_ = std::make_unique<NcursesTerminal>(slave_, slave_);
    terminal_->enterFullScreen();
  }
  // What the terminal wrote since the last call: a marker written behind it
  // on the same pty ends the read, so nothing depends on timing.
  std::string written() {
    static const std::string kMarker = "\x01<end of step>\x02";
    EXPECT_EQ(write(slave_, kMarker.data(), kMarker.size()), static_cast<ssize_t>(kMarker.size()));
    std::string out;
    while (out.size() < kMarker.size() || out.compare(out.size() - kMarker.size(), kMarker.size(), kMarker) != 0) {
      char bytes[4096];
      ssize_t n = read(master_, bytes, sizeof bytes);
      if (n <= 0) {
        ADD_FAILURE() << "the pty closed";
        break;
      }
      out.append(bytes, static_cast<size_t>(n));
    }
    return out.substr(0, out.size() - std::min(out.size(), kMarker.size()));
  }
  std::string present(const ScreenBuffer& screen) {
    terminal_->present(screen);
    return written();
  }

  int master_ = -1, slave_ = -1;
  std::unique_ptr<NcursesTerminal> terminal_;
  ScopedEnv locale_{"LC_ALL", "C.UTF-8"};
  ScopedEnv palette_{"VUEX_PALETTE", ""};
};

class Xterm256 : public PtyTerminal {
  ScopedEnv term_{"TERM", "xterm-256color"};
};

// Down: the legend and status stay, the text moves up a line. The hand-made
// scroll deletes row 2 and inserts a line at row 24 (CSI M, CSI L), writes
// the few changed status cells ahead of ncurses, and leaves ncurses the new
// line alone. A second Down costs the same: ncurses' copies moved with the
// terminal, so it finds no other line to repaint.
TEST_F(Xterm256, OneLineScrollsDeleteAndInsertALine) {
  start();
  std::string first = present(page(1));
  EXPECT_EQ(first.size(), 1809u);
  for (int line = 1; line <= 23; ++line) EXPECT_EQ(count(first, documentLine(line)), 1u) << line << visible(first);

  std::string down = present(page(2));
  EXPECT_EQ(down.size(), 111u) << visible(down);
  EXPECT_EQ(count(down, "\033[2;1H\033[M"), 1u) << visible(down);   // delete line at row 2
  EXPECT_EQ(count(down, "\033[24d\033[L"), 1u) << visible(down);    // insert line at row 24
  EXPECT_EQ(count(down, documentLine(24)), 1u) << visible(down);
  EXPECT_EQ(count(down, documentLine(23)), 0u) << "a line already shown was repainted: " << visible(down);
  // The status digit that changed, written ahead in the status colours, then the page's again.
  EXPECT_EQ(count(down, "\033[25;13H\033[30m\033[48;5;37m2\033[97m\033[40m"), 1u) << visible(down);

  std::string secondDown = present(page(3));
  EXPECT_EQ(secondDown.size(), down.size()) << visible(secondDown);
  EXPECT_EQ(count(secondDown, documentLine(25)), 1u) << visible(secondDown);
  EXPECT_EQ(count(secondDown, documentLine(24)), 0u) << visible(secondDown);

  // Back up a line: insert at row 2, delete at row 24.
  std::string up = present(page(2));
  EXPECT_EQ(count(up, "\033[24;1H\033[M"), 1u) << visible(up);
  EXPECT_EQ(count(up, "\033[2d\033[L"), 1u) << visible(up);
  EXPECT_EQ(count(up, documentLine(2)), 1u) << visible(up);
  EXPECT_EQ(count(up, documentLine(3)), 0u) << visible(up);
}

// PgDn: the text area is rewritten by ncurses (here with a scroll of its own
// for the two lines that stay), not by the hand-made one-line scroll.
TEST_F(Xterm256, PageMoveRewritesTheTextArea) {
  start();
  present(page(1));
  std::string pageDown = present(page(22));
  EXPECT_EQ(pageDown.size(), 1559u) << visible(pageDown);
  EXPECT_EQ(count(pageDown, "\033[M"), 0u) << visible(pageDown);
  EXPECT_EQ(count(pageDown, "\033[L"), 0u) << visible(pageDown);
  EXPECT_EQ(count(pageDown, documentLine(44)), 1u) << visible(pageDown);
}

// Leaving repaints the last page with terminfo strings (ncurses has ended),
// row by row, then blanks the last row in the terminal's own colours and
// puts the cursor there; plain lines printed after it come out as they are.
TEST_F(Xterm256, LeavingRepaintsThePageAsPlainLines) {
  start();
  present(page(5));
  ScreenBuffer last = page(7);
  terminal_->leave(last, kRows, 1);
  std::string left = written();
  // ncurses' last update and its end come first; the repaint starts at the top left.
  size_t at = left.find("\033[1;1H");
  ASSERT_NE(at, std::string::npos) << visible(left);
  for (int r = 1; r <= kRows; ++r) {
    size_t cup = left.find("\033[" + std::to_string(r) + ";1H", at);
    std::string text = r == 1 ? "== Legend ==" : r == kRows ? "== Line 00007 ==" : documentLine(r + 5);
    size_t found = cup == std::string::npos ? cup : left.find(text, cup);
    ASSERT_NE(found, std::string::npos) << "row " << r << " not repainted in order: " << visible(left);
    at = found;
  }
  // Each colour change starts from plain attributes; the text's bright white
  // on black is xterm's colours 15 and 0.
  EXPECT_EQ(count(left, "\033[2;1H\033(B\033[m\033[97m\033[40m" + documentLine(7)), 1u) << visible(left);
  std::string tail = "\033[25;1H\033(B\033[m\033[K\033[25;1H\033[?12l\033[?25h";
  ASSERT_GE(left.size(), tail.size());
  EXPECT_EQ(left.substr(left.size() - tail.size()), tail);

  // The terminal's own modes are back: its line feed is a new line again.
  terminal_->writePlain("after the page\n");
  EXPECT_EQ(written(), "after the page\r\n");
}

// A signal that lands before the input wait ends the wait at once (its
// handler wrote to the wake-up pipe): the resize is reported although no
// byte comes. Were the wait to miss it, only the byte that a watchdog types
// after a long while would end it, and that key would then be pending too.
TEST_F(Xterm256, ASignalJustBeforeTheWaitEndsIt) {
  start();
  present(page(1));
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) {
      EXPECT_EQ(write(master_, "x", 1), 1);
    }
  });
  raise(SIGWINCH);
  auto event = terminal_->nextEvent(-1);
  bool keyPending = terminal_->inputPending(0);
  {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  done.notify_one();
  watchdog.join();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->kind, InputEvent::Kind::Resize);
  EXPECT_FALSE(keyPending) << "the wait ended only at the watchdog's key";
}

// A terminal without back colour erase: an inserted line would show the
// terminal's own background, so the hand-made scroll stays off and ncurses
// draws the moved lines in the page's colours itself.
class NoBackColorErase : public PtyTerminal {
 protected:
  void SetUp() override {
    PtyTerminal::SetUp();
    char pattern[] = "/tmp/vuex-terminfo.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::string source = dir_ + "/nobce.src";
    FILE* f = std::fopen(source.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("xterm-nobce|xterm-256color without back colour erase,\n\tbce@, use=xterm-256color,\n", f);
    std::fclose(f);
    std::string command = "tic -x -o " + dir_ + " " + source + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
      GTEST_SKIP() << "tic cannot compile a terminal description";
    }
    terminfo_ = std::make_unique<ScopedEnv>("TERMINFO", dir_);
    term_ = std::make_unique<ScopedEnv>("TERM", "xterm-nobce");
  }
  void TearDown() override {
    PtyTerminal::TearDown();
    term_.reset();
    terminfo_.reset();
    if (!dir_.empty()) {
      EXPECT_EQ(std::system(("rm -rf " + dir_).c_str()), 0);
    }
  }
  std::string dir_;
  std::unique_ptr<ScopedEnv> terminfo_, term_;
};

TEST_F(NoBackColorErase, ScrollIsLeftToNcurses) {
  start();
  present(page(1));
  std::string down = present(page(2));
  EXPECT_EQ(down.size(), 217u) << visible(down);
  EXPECT_EQ(count(down, "\033[M"), 0u) << visible(down);
  EXPECT_EQ(count(down, "\033[L"), 0u) << visible(down);
  // ncurses' scroll region, the new line blanked in the page's colours by
  // writing blanks (an erase would not give them), then its text.
  EXPECT_EQ(count(down, "\033[2;24r"), 1u) << visible(down);
  EXPECT_EQ(count(down, std::string(kScreenColumns, ' ')), 1u) << visible(down);
  EXPECT_EQ(count(down, documentLine(24)), 1u) << visible(down);
}

}  // namespace
}  // namespace vuex
