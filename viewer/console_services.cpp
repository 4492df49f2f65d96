// Console services over the in-memory screen buffer. Cursor output, direct
// writes, keys, mouse counts and the clock; the terminal only presents.
#include "viewer/console_services.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vuex {

int attributeOf(int foreground, int background) {
  int attribute = (background & 15) * 16 + (foreground & 15);
  if (foreground & 16) attribute |= 128;
  return attribute & 255;
}

ConsoleServices::ConsoleServices(Terminal& terminal) : terminal_(terminal) {}

// ---- direct screen writing ----

void ConsoleServices::writeText(std::string_view text, int row, int col, int attribute) {
  int index = (row - 1) * kScreenColumns + (col - 1);
  for (unsigned char ch : text) {
    if (index < 0 || index >= static_cast<int>(screen_.cells.size())) break;
    screen_.cells[index] = Cell{ch, static_cast<uint8_t>(attribute)};
    ++index;
  }
}

void ConsoleServices::setAttributes(int firstRow, int firstCol, int lastRow, int lastCol, int attribute) {
  for (int row = std::max(firstRow, 1); row <= std::min(lastRow, screen_.rows); ++row)
    for (int col = std::max(firstCol, 1); col <= std::min(lastCol, kScreenColumns); ++col)
      screen_.at(row, col).attr = static_cast<uint8_t>(attribute);
}

void ConsoleServices::clearToEndOfLine() {
  if (!screen_.inside(cursorRow_, cursorCol_)) return;
  uint8_t attribute = screen_.at(cursorRow_, cursorCol_).attr;
  for (int col = cursorCol_; col <= kScreenColumns; ++col) screen_.at(cursorRow_, col) = Cell{' ', attribute};
}

// ---- video adapter ----

bool ConsoleServices::vgaPresent() { return terminal_.availableRows() >= 50; }
bool ConsoleServices::egaPresent() { return terminal_.availableRows() >= 43; }

int ConsoleServices::startScreenRows() { return terminal_.availableRows() == 24 ? 24 : 25; }

void ConsoleServices::setScreenRows(int rows) {
  screen_.resize(rows);  // a new display mode: blank screen, standard glyphs
  screen_.glyphOverrides.clear();
  cursorRow_ = cursorCol_ = 1;
  cursorWaiting_ = false;
}

// ---- cursor output ----

static int cursorAttribute(int foreground, int background) { return attributeOf(foreground, background & 7); }

void ConsoleServices::clearScreen() {
  std::fill(screen_.cells.begin(), screen_.cells.end(),
            Cell{' ', static_cast<uint8_t>(cursorAttribute(foreground_, background_))});
  cursorRow_ = cursorCol_ = 1;
  cursorWaiting_ = false;
}

void ConsoleServices::setColors(int foreground, int background) {
  foreground_ = std::clamp(foreground, 0, 31);
  background_ = std::clamp(background, 0, 15);
}

void ConsoleServices::moveCursor(int row, int col) {
  cursorRow_ = std::clamp(row, 1, screen_.rows);
  cursorCol_ = std::clamp(col, 1, kScreenColumns);
  cursorWaiting_ = false;
}

void ConsoleServices::scrollUp() {
  auto& cells = screen_.cells;
  std::move(cells.begin() + kScreenColumns, cells.end(), cells.begin());
  std::fill(cells.end() - kScreenColumns, cells.end(),
            Cell{' ', static_cast<uint8_t>(cursorAttribute(foreground_, background_))});
}

void ConsoleServices::lineFeed() {
  cursorWaiting_ = false;
  cursorCol_ = 1;
  if (cursorRow_ >= screen_.rows)
    scrollUp();
  else
    ++cursorRow_;
}

void ConsoleServices::putChar(uint8_t ch) {
  if (cursorWaiting_) lineFeed();
  screen_.at(cursorRow_, cursorCol_) = Cell{ch, static_cast<uint8_t>(cursorAttribute(foreground_, background_))};
  if (cursorCol_ == kScreenColumns)
    cursorWaiting_ = true;
  else
    ++cursorCol_;
}

void ConsoleServices::printText(std::string_view text, bool lineBreak) {
  for (unsigned char ch : text) putChar(ch);
  if (lineBreak) lineFeed();
  if (!fullScreen_) terminal_.writePlain(lineBreak ? std::string(text) + "\n" : std::string(text));
}

// Expands a template: "\ \" text fields and "#" number fields, filled in order.
std::string formatTemplate(std::string_view templ, const std::vector<TemplateItem>& items) {
  std::string out;
  size_t next = 0;
  auto itemText = [&]() -> std::string {
    if (next >= items.size()) return {};  // a field without an item stays blank
    const TemplateItem& item = items[next++];
    if (auto* text = std::get_if<std::string>(&item)) return *text;
    return std::to_string(std::get<long long>(item));
  };
  for (size_t i = 0; i < templ.size();) {
    char ch = templ[i];
    if (ch == '\\') {
      size_t close = templ.find('\\', i + 1);
      bool blanks = close != std::string_view::npos &&
                    templ.substr(i + 1, close - i - 1).find_first_not_of(' ') == std::string_view::npos;
      if (blanks) {
        size_t width = close - i + 1;
        std::string value = itemText();
        value.resize(width, ' ');
        out += value;
        i = close + 1;
        continue;
      }
    } else if (ch == '#') {
      size_t end = templ.find_first_not_of('#', i);
      if (end == std::string_view::npos) end = templ.size();
      size_t width = end - i;
      std::string digits = itemText();
      if (digits.size() > width)
        out += "%" + digits;
      else
        out += std::string(width - digits.size(), ' ') + digits;
      i = end;
      continue;
    }
    out.push_back(ch);
    ++i;
  }
  return out;
}

void ConsoleServices::printTemplate(std::string_view templ, const std::vector<TemplateItem>& items, bool lineBreak) {
  printText(formatTemplate(templ, items), lineBreak);
}

int ConsoleServices::cellChar(int row, int col) const {
  return screen_.inside(row, col) ? screen_.at(row, col).ch : 0;
}

int ConsoleServices::cellAttribute(int row, int col) const {
  return screen_.inside(row, col) ? screen_.at(row, col).attr : 0;
}

// ---- keyboard, sound, clock, shell ----

void ConsoleServices::handleEvent(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Key:
      input_.push_back(QueuedInput{event.key, event.sameNotch});
      break;
    case InputEvent::Kind::Press:
      input_.push_back(QueuedInput{"", false, event.row, event.col});
      if (event.button == 2)
        ++rightPresses_;
      else
        ++leftPresses_;
      break;
    case InputEvent::Kind::Motion:
      input_.push_back(QueuedInput{"", false, event.row, event.col});
      break;
    case InputEvent::Kind::Resize:
      resized_ = true;
      if (fullScreen_) terminal_.present(screen_);
      break;
  }
}

bool ConsoleServices::keyWaiting() const {
  return std::any_of(input_.begin(), input_.end(), [](const QueuedInput& in) { return !in.key.empty(); });
}

void ConsoleServices::applyPointerMoves() {
  while (!input_.empty() && input_.front().key.empty()) {
    mouseMoveTo(input_.front().row, input_.front().col);
    input_.pop_front();
  }
}

void ConsoleServices::pump(int timeoutMs) {
  while (auto event = terminal_.nextEvent(timeoutMs)) {
    handleEvent(*event);
    timeoutMs = 0;
  }
}

std::string ConsoleServices::readKey() {
  if (!keyWaiting()) pump(0);
  applyPointerMoves();
  if (input_.empty()) return {};
  std::string key = input_.front().key;
  input_.pop_front();
  return key;
}

std::string ConsoleServices::readKeyPress() {
  std::string key = readKey();
  while (!input_.empty() && input_.front().sameNotch) input_.pop_front();
  return key;
}

bool ConsoleServices::takeResize() {
  bool resized = resized_;
  resized_ = false;
  return resized;
}

void ConsoleServices::keepKeys(const std::vector<std::string>& keys) {
  std::deque<QueuedInput> kept;
  for (const std::string& key : keys) kept.push_back(QueuedInput{key});
  input_.insert(input_.begin(), kept.begin(), kept.end());
}

void ConsoleServices::beep() {
  present();
  terminal_.beep();
}

double ConsoleServices::secondsSinceMidnight() { return terminal_.secondsSinceMidnight(); }
double ConsoleServices::elapsedSeconds() { return terminal_.monotonicSeconds(); }

std::string ConsoleServices::runShell() {
  present();
  terminal_.runShell();
  input_.clear();  // keys typed in the shell belong to the shell
  leftPresses_ = rightPresses_ = 0;
  if (fullScreen_) terminal_.present(screen_);
  return terminal_.shellFailure();
}

// ---- mouse ----

int ConsoleServices::mouseReset() {
  mouseStart_.reset();
  pointerVisible_ = false;
  pointerX_ = 320;
  pointerY_ = 100;
  leftPresses_ = rightPresses_ = 0;
  mouseButtons_ = terminal_.hasMouse() ? 2 : 0;
  return mouseButtons_;
}

void ConsoleServices::mouseResetWhenNeeded(int row, int col) {
  pointerVisible_ = false;
  pointerX_ = 320;
  pointerY_ = 100;
  leftPresses_ = rightPresses_ = 0;
  mouseButtons_ = 0;
  mouseStart_ = std::make_pair(row, col);
}

// The deferred reset's question, before anything reads or moves the pointer.
void ConsoleServices::settleMouse() {
  if (!mouseStart_) return;
  auto [row, col] = *mouseStart_;
  mouseStart_.reset();
  mouseButtons_ = terminal_.hasMouse() ? 2 : 0;
  if (mouseButtons_ != 0) mouseMoveTo(row, col);
}

int ConsoleServices::mouseButtons() {
  settleMouse();
  return mouseButtons_;
}

std::pair<int, int> ConsoleServices::mousePosition() {
  settleMouse();
  pump(0);
  applyPointerMoves();
  return {cellOfPointerUnits(pointerY_), cellOfPointerUnits(pointerX_)};
}

void ConsoleServices::mouseMoveTo(int row, int col) {
  settleMouse();
  pointerX_ = pointerUnitsOf(col);
  pointerY_ = pointerUnitsOf(row);
  clampPointer();
}

std::pair<int, int> ConsoleServices::mousePresses() {
  settleMouse();
  pump(0);
  std::pair<int, int> counts{leftPresses_, rightPresses_};
  leftPresses_ = rightPresses_ = 0;
  return counts;
}

void ConsoleServices::mouseLimit(int xMin, int yMin, int xMax, int yMax) {
  settleMouse();
  limitXMin_ = xMin;
  limitYMin_ = yMin;
  limitXMax_ = xMax;
  limitYMax_ = yMax;
  clampPointer();
}

void ConsoleServices::clampPointer() {
  pointerX_ = std::clamp(pointerX_, limitXMin_, std::max(limitXMin_, limitXMax_));
  pointerY_ = std::clamp(pointerY_, limitYMin_, std::max(limitYMin_, limitYMax_));
}

void ConsoleServices::setMotionTracking(bool on) {
  if (motionReports_ == on) return;
  motionReports_ = on;
  terminal_.setMotionReports(on);
}

// ---- glyphs ----

void ConsoleServices::loadGlyph(uint8_t code, const GlyphBitmap& bitmap) {
  screen_.glyphOverrides[code] = bitmap;
  terminal_.redefinedGlyphs(screen_.glyphOverrides);
}
void ConsoleServices::reloadStandardGlyphs() {
  screen_.glyphOverrides.clear();
  terminal_.redefinedGlyphs(screen_.glyphOverrides);
}

// ---- waiting and the terminal's modes ----

void ConsoleServices::present() {
  if (fullScreen_) terminal_.present(screen_);
}

void ConsoleServices::waitForInput(double maxSeconds, bool wakeOnPress) {
  present();
  auto ready = [&] { return keyWaiting() || (wakeOnPress && (leftPresses_ > 0 || rightPresses_ > 0)); };
  if (ready()) return;
  double deadline = maxSeconds < 0 ? -1 : elapsedSeconds() + maxSeconds;
  // Wait at least once, so that a tiny remainder still lets the clock move on.
  for (bool first = true;; first = false) {
    int timeoutMs = -1;
    if (deadline >= 0) {
      double remaining = deadline - elapsedSeconds();
      if (remaining <= 0 && !first) return;
      timeoutMs = std::max(1, static_cast<int>(std::ceil(remaining * 1000)));
    }
    auto event = terminal_.nextEvent(timeoutMs);
    if (!event) continue;  // timed out (the deadline check ends it) or interrupted
    // Any event ends the wait, a new size too: the caller may lay the screen out anew.
    handleEvent(*event);
    pump(0);
    return;
  }
}

void ConsoleServices::pauseForKey(double seconds) {
  present();
  if (keyWaiting()) return;
  terminal_.inputPending(static_cast<int>(seconds * 1000));
}

void ConsoleServices::enterFullScreen() {
  if (fullScreen_) return;
  terminal_.enterFullScreen();
  fullScreen_ = true;
}

void ConsoleServices::leave() {
  if (fullScreen_) terminal_.leave(screen_, cursorRow_, cursorCol_);
  setMotionTracking(false);
}

}  // namespace vuex
