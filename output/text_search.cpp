// Case-insensitive text search over the source file in windows of at most
// 6000 bytes cut at line ends, and the placing of a hit on the screen.
#include "output/text_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/program.h"
#include "output/RINSTR.h"
#include "output/last_byte.h"

namespace vuex {

namespace {

constexpr int kScreenWidth = 80;
constexpr int kMessageTenths = 20;  // a message on the status row stays 2 seconds at most
constexpr char kCarriageReturn = '\r';
constexpr char kRightMark = 16;
constexpr char kLeftMark = 17;
constexpr size_t kFoldBlock = 256;

int statusRow(const Program& program) { return program.view.pageStep + 5; }

// Bytes of the source from the first text byte to the end of the file.
int64_t bytesBehindTextBase(const Program& program) {
  return program.document.source.size() - program.document.textBase;
}

// Text position of the carriage return that ends the last line: no hit lies behind it.
int64_t lastTextPosition(const Program& program) {
  return int64_t{program.lineIndex[program.document.lineCount]} - program.document.textBase;
}

// Upper-cases a to z in a block and tells whether it holds a byte from 128
// up; those bytes stay as they are (they are not below 'a' + 26 once 'a' is
// taken off).
bool upperCaseLettersOf(unsigned char* block) {
  unsigned char any = 0;
  for (size_t i = 0; i < kFoldBlock; ++i) {
    any |= block[i];
    block[i] -= static_cast<unsigned char>(block[i] - 'a') < 26 ? 32 : 0;
  }
  return any >= 0x80;
}

// The windows of one search, served from pieces of the source read ahead in
// the search's direction: one read serves many windows. Each piece is
// upper-cased once as it is read when the search ignores case. Upper-casing never makes or removes a carriage return,
// so the windows are cut exactly where the raw bytes would cut them.
class WindowReader {
 public:
  WindowReader(Program& program, bool forward, bool ignoreCase)
      : program_(program), forward_(forward), ignoreCase_(ignoreCase) {}

  // The n bytes at text positions first to first + n - 1 (fewer if the file is shorter).
  std::string_view window(int64_t first, int64_t n) {
    if (first < pieceFirst_ || first + n > pieceFirst_ + static_cast<int64_t>(piece_.size())) readPiece(first, n);
    int64_t offset = first - pieceFirst_;
    int64_t available = std::max<int64_t>(0, static_cast<int64_t>(piece_.size()) - offset);
    return std::string_view(piece_).substr(static_cast<size_t>(offset), static_cast<size_t>(std::min(n, available)));
  }

 private:
  // One seek and one read: forward the piece begins at the window, backward
  // it ends with the window, never before the first text byte.
  void readPiece(int64_t first, int64_t n) {
    int64_t size = std::max(n, kSearchReadSize);
    pieceFirst_ = forward_ ? first : std::max<int64_t>(1, first + n - size);
    int64_t count = forward_ ? size : first + n - pieceFirst_;
    std::string().swap(piece_);  // free the last piece before the next is read
    piece_ = program_.document.source.readAt(program_.document.textBase + pieceFirst_ - 1, count);
    if (ignoreCase_) upperCaseInPlace(piece_);
  }

  Program& program_;
  bool forward_;
  bool ignoreCase_;
  std::string piece_;
  int64_t pieceFirst_ = 0;  // text position of the piece's first byte
};

// How far the next window moves on when a full window holds no line end: it
// overlaps this one by length(text) - 1 bytes, so a hit across the cut is found.
int64_t stepWithoutLineEnd(int64_t n, std::string_view text) {
  return std::max<int64_t>(1, n - static_cast<int64_t>(text.size()) + 1);
}

void showDirectionMark(Program& program, bool forward) {
  int attribute = (program.colors.status.attribute + 128) % 256;
  program.console.writeText(std::string(1, forward ? kRightMark : kLeftMark), statusRow(program), kScreenWidth,
                            attribute);
  program.console.present();  // a long search shows the mark while it runs
}

// First occurrence at or after text position P; the text position of the hit.
std::optional<int64_t> searchForward(Program& program, std::string_view text, int64_t P, bool ignoreCase) {
  WindowReader reader(program, true, ignoreCase);
  int64_t R = bytesBehindTextBase(program) - P + 1;
  while (R > 0) {
    int64_t n = std::min<int64_t>(R, kSearchWindow);
    std::string_view window = reader.window(P, n);
    int64_t k = n;
    if (n < R) {
      const char* lineEnd = lastByte(window.data(), kCarriageReturn, window.size());
      if (lineEnd != nullptr) {
        k = lineEnd - window.data() + 1;
        window = window.substr(0, static_cast<size_t>(k - 1));
      } else {
        k = stepWithoutLineEnd(n, text);
      }
    }
    R -= k;
    size_t j = window.find(text);
    if (j != std::string::npos) return P + static_cast<int64_t>(j);
    P += k;
  }
  return std::nullopt;
}

// Last occurrence that ends at or before text position P.
std::optional<int64_t> searchBackward(Program& program, std::string_view text, int64_t P, bool ignoreCase) {
  WindowReader reader(program, false, ignoreCase);
  int64_t R = P;
  while (R > 0) {
    int64_t n = std::min<int64_t>(R, kSearchWindow);
    int64_t keptFirst = P - n + 1;
    std::string_view window = reader.window(keptFirst, n);
    int64_t c = n;
    if (n < R) {
      size_t lineEnd = window.find(kCarriageReturn);
      if (lineEnd != std::string_view::npos) {
        int64_t k = static_cast<int64_t>(lineEnd) + 1;
        window.remove_prefix(static_cast<size_t>(k));
        keptFirst += k;
        c = n - k + 1;
      } else {
        c = stepWithoutLineEnd(n, text);
      }
    }
    R -= c;
    long j = RINSTR(window, text);
    if (j > 0) return keptFirst + j - 1;
    P -= c;
  }
  return std::nullopt;
}

// Smallest line m in lo..hi whose entry is at or after source position H.
int lineOfHit(const LineIndex& index, int64_t H, int lo, int hi) {
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (index[mid] < H)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The bounds of the line search, widened to the whole document when the
// suggested line does not enclose the hit (no search yet, or a stale line).
int lowerBoundFor(const Program& program, int64_t H, int suggested) {
  bool encloses = suggested >= 1 && suggested <= program.document.lineCount && program.lineIndex[suggested - 1] < H;
  return encloses ? suggested : 1;
}

int upperBoundFor(const Program& program, int64_t H, int suggested) {
  bool encloses = suggested >= 1 && suggested <= program.document.lineCount && program.lineIndex[suggested] >= H;
  return encloses ? suggested : program.document.lineCount;
}

// Puts the hit's line on top and scrolls sideways just enough to show its end.
void placeHit(Program& program, std::string_view text, int64_t p, int lo, int hi) {
  ViewState& view = program.view;
  int64_t H = program.document.textBase + p;
  int m = lineOfHit(program.lineIndex, H, lowerBoundFor(program, H, lo), upperBoundFor(program, H, hi));
  view.foundLine = m;
  view.topLine = m;
  view.foundColumn = static_cast<int>(H - program.lineIndex[m - 1] - 1);
  view.leftColumn = std::max(1, view.foundColumn + static_cast<int>(text.size()) - kScreenWidth);
  view.foundPosition = static_cast<int32_t>(p);
}

// A message on the status row until a key, a click or 2 seconds; then the row is blanked.
void showTimedMessage(Program& program, const std::string& message) {
  ConsoleServices& console = program.console;
  console.beep();
  console.setColors(program.colors.status.foreground, program.colors.status.background);
  console.moveCursor(statusRow(program), 1);
  console.printTemplate(program.messageTemplate, {message}, false);
  waitForKey(program, kMessageTenths);
  console.moveCursor(statusRow(program), 1);
  console.printTemplate(program.messageTemplate, {std::string(" ")}, false);
  console.setColors(program.colors.normal.foreground, program.colors.normal.background);
}

}  // namespace

void upperCaseInPlace(std::string& bytes) {
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  for (; i + kFoldBlock <= size; i += kFoldBlock)
    if (upperCaseLettersOf(p + i))  // the table keeps the letters done and changes the bytes from 128 up
      for (size_t b = i; b < i + kFoldBlock; ++b) p[b] = upperCaseByte(p[b]);
  for (; i < size; ++i) p[i] = upperCaseByte(p[i]);
}

void findText(Program& program, const std::string& text, int32_t start, bool ignoreCase) {
  if (text.empty()) {  // F3 or F9 before the first search
    showTimedMessage(program, "No search text yet; press F or / to search");
    return;
  }
  bool forward = start >= 0;
  showDirectionMark(program, forward);
  std::optional<int64_t> hit;
  if (text.size() <= static_cast<size_t>(kSearchWindow)) {  // a longer text fits in no window
    if (forward)
      hit = searchForward(program, text, std::max<int64_t>(start, 1), ignoreCase);
    else
      hit = searchBackward(program, text, std::min<int64_t>(-int64_t{start}, lastTextPosition(program)), ignoreCase);
  }
  if (hit && *hit + static_cast<int64_t>(text.size()) - 1 > lastTextPosition(program))
    hit.reset();  // in the bytes behind the last line, which belong to no line
  if (hit)
    placeHit(program, text, *hit, forward ? (start == 1 ? 1 : program.view.foundLine) : 1,
             forward ? program.document.lineCount : program.view.foundLine);
  else
    showTimedMessage(program, "String \"" + text + "\" not found");
}

}  // namespace vuex
