// The input of the ncurses terminal: waits for bytes beside the signals'
// wake-up pipe, decodes keys and mouse reports to PC keys, and reads single
// bytes as keys before the screen is taken.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "viewer/ncurses_terminal.h"
#include "viewer/posix_signals.h"
#include "viewer/terminal_keys.h"

// ncurses last: its macros (erase, move, timeout, ...) would clash with the standard headers.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace vuex {
namespace {

// Runs fn with the terminal reading bytes one by one and not echoing them;
// the terminating signals wait meanwhile, so that they cannot leave it that way.
template <class F>
auto withByteInput(int fd, F fn) {
  sigset_t block = terminatingSet(), old;
  sigprocmask(SIG_BLOCK, &block, &old);
  termios saved{};
  bool tty = tcgetattr(fd, &saved) == 0;
  if (tty) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
  }
  auto result = fn();
  if (tty) tcsetattr(fd, TCSANOW, &saved);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return result;
}

// Waits until fd is readable, timeoutMs at most (-1: no limit), in short
// slices so that a held-back terminating signal ends the wait early.
bool waitReadable(int fd, int timeoutMs) {
  int left = timeoutMs;
  for (;;) {
    int slice = left < 0 ? 100 : std::min(left, 100);
    pollfd wanted{fd, POLLIN, 0};
    int n = poll(&wanted, 1, slice);
    if (n > 0) return (wanted.revents & POLLIN) != 0;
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

}  // namespace

std::optional<InputEvent> NcursesTerminal::nextEvent(int timeoutMs) {
  if (!queue_.empty()) {
    InputEvent e = queue_.front();
    queue_.pop_front();
    return e;
  }
  if (terminatingSignal()) terminateOnSignal(terminatingSignal());
  if (!fullScreen_ || left_) {
    // Before the screen is ours: single bytes as plain keys.
    return withByteInput(in_, [&]() -> std::optional<InputEvent> {
      if (!waitReadable(in_, timeoutMs)) return std::nullopt;
      unsigned char byte = 0;
      if (read(in_, &byte, 1) != 1) return std::nullopt;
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
// wait at once, also one that came just before it: its handler has written
// to the wake-up pipe, which is watched beside the terminal. A window size
// change is reported as such; a wake-up with nothing to do as a timeout.
NcursesTerminal::ByteWait NcursesTerminal::waitForBytes(int timeoutMs) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {signalWakeFd(), POLLIN, 0}};
  int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
  int error = errno;
  if (n > 0 && fds[1].revents != 0) drainSignalWake();
  if (terminatingSignal()) terminateOnSignal(terminatingSignal());
  if (takeStopRequest()) stopOnRequest();
  if (takeContinued()) takeScreenBack();
  if (takeResize()) return ByteWait::Resized;
  if (n > 0 && fds[0].revents != 0) return ByteWait::Ready;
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
  ssize_t n = read(in_, bytes, sizeof bytes);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminateOnSignal(SIGHUP);  // the terminal went away
  if (n <= 0) return;
  // The bytes of one read came together; the first came after the time listened.
  for (ssize_t i = 0; i < n; ++i) queueDecoded(decoder_.feed(bytes[i], i == 0 ? quietListened_ : 0.0));
  quietListened_ = 0;
}

void NcursesTerminal::queueResize() {
  int rows = 0, cols = 0;
  if (terminalSize(rows, cols)) resize_term(rows, cols);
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
  if (terminatingSignal()) terminateOnSignal(terminatingSignal());
  if (fullScreen_ && !left_) {
    auto event = readEvent(timeoutMs);
    if (!event) return false;
    queue_.push_front(*event);
    return true;
  }
  if (!isatty(in_)) return waitReadable(in_, timeoutMs);
  return withByteInput(in_, [&] { return waitReadable(in_, timeoutMs); });
}

}  // namespace vuex
