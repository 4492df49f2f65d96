// Case-insensitive text search over the source file in windows of at most
// 6000 bytes cut at line ends, and the placing of a hit on the screen.
#include "output/text_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "compat/last_byte.h"
#include "document/text_utilities.h"
#include "output/RINSTR.h"
#include "viewer/prompt_line.h"

namespace vuex {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kRightMark = 16;
constexpr char kLeftMark = 17;
constexpr size_t kFoldBlock = 256;

// Bytes of the source from the first text byte to the end of the file.
int64_t bytesBehindTextBase(const DocumentState& document) { return document.source.size() - document.textBase; }

// Text position of the carriage return that ends the last line: no hit lies behind it.
int64_t lastTextPosition(const DocumentState& document, const LineIndex& lineIndex) {
  return int64_t{lineIndex[document.lineCount]} - document.textBase;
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
  WindowReader(const DocumentState& document, bool forward, bool ignoreCase)
      : document_(document), forward_(forward), ignoreCase_(ignoreCase) {}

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
    piece_ = document_.source.readAt(document_.textBase + pieceFirst_ - 1, count);
    if (ignoreCase_) upperCaseInPlace(piece_);
  }

  const DocumentState& document_;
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

// The mark in the status row's last cell, in the status colours with the blink
// bit flipped, so that it stands out from the status line while the search runs.
void showDirectionMark(ConsoleServices& console, const ViewState& view, const ColorScheme& colors, bool forward) {
  int attribute = (colors.status.attribute + 128) % 256;
  console.writeText(std::string(1, forward ? kRightMark : kLeftMark), statusRow(view), kScreenColumns, attribute);
  console.present();  // a long search shows the mark while it runs
}

// First occurrence at or after text position `from`; the text position of the hit.
std::optional<int64_t> searchForward(const DocumentState& document, std::string_view text, int64_t from,
                                     bool ignoreCase) {
  WindowReader reader(document, true, ignoreCase);
  int64_t remaining = bytesBehindTextBase(document) - from + 1;  // bytes from `from` to the end of the file
  while (remaining > 0) {
    int64_t n = std::min<int64_t>(remaining, kSearchWindow);
    std::string_view window = reader.window(from, n);
    int64_t k = n;
    if (n < remaining) {
      const char* lineEnd = lastByte(window.data(), kCarriageReturn, window.size());
      if (lineEnd != nullptr) {
        k = lineEnd - window.data() + 1;
        window = window.substr(0, static_cast<size_t>(k - 1));
      } else {
        k = stepWithoutLineEnd(n, text);
      }
    }
    remaining -= k;
    size_t j = window.find(text);
    if (j != std::string::npos) return from + static_cast<int64_t>(j);
    from += k;
  }
  return std::nullopt;
}

// Last occurrence that ends at or before text position `to`.
std::optional<int64_t> searchBackward(const DocumentState& document, std::string_view text, int64_t to,
                                      bool ignoreCase) {
  WindowReader reader(document, false, ignoreCase);
  int64_t remaining = to;  // bytes from the first text byte to `to`
  while (remaining > 0) {
    int64_t n = std::min<int64_t>(remaining, kSearchWindow);
    int64_t keptFirst = to - n + 1;
    std::string_view window = reader.window(keptFirst, n);
    int64_t c = n;
    if (n < remaining) {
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
    remaining -= c;
    long j = RINSTR(window, text);
    if (j > 0) return keptFirst + j - 1;
    to -= c;
  }
  return std::nullopt;
}

// Smallest line m in lo..hi whose entry is at or after source position hitAt.
int lineOfHit(const LineIndex& index, int64_t hitAt, int lo, int hi) {
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (index[mid] < hitAt)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// The bounds of the line search, widened to the whole document when the
// suggested line does not enclose the hit (no search yet, or a stale line).
bool isLine(int lineCount, int k) { return k >= 1 && k <= lineCount; }

int lowerBoundFor(int lineCount, const LineIndex& lineIndex, int64_t hitAt, int suggested) {
  return isLine(lineCount, suggested) && lineIndex[suggested - 1] < hitAt ? suggested : 1;
}

int upperBoundFor(int lineCount, const LineIndex& lineIndex, int64_t hitAt, int suggested) {
  return isLine(lineCount, suggested) && lineIndex[suggested] >= hitAt ? suggested : lineCount;
}

// Puts the hit at text position p on top and scrolls sideways just enough to
// show its end; lo..hi are the lines it is looked for in first.
void placeHit(ViewState& view, const DocumentState& document, const LineIndex& lineIndex, std::string_view text,
              int64_t p, int lo, int hi) {
  int64_t hitAt = document.textBase + p;  // the hit's 1-based position in the source
  int lineCount = document.lineCount;
  int m = lineOfHit(lineIndex, hitAt, lowerBoundFor(lineCount, lineIndex, hitAt, lo),
                    upperBoundFor(lineCount, lineIndex, hitAt, hi));
  view.foundLine = m;
  view.topLine = m;
  view.foundColumn = static_cast<int>(hitAt - lineIndex[m - 1] - 1);
  view.leftColumn = std::max(1, view.foundColumn + static_cast<int>(text.size()) - kScreenColumns);
  view.foundPosition = static_cast<int32_t>(p);
}

// A message on the status row until a key, a click or 2 seconds; then the row is blanked.
void showSearchMessage(ConsoleServices& console, const ViewState& view, const ColorScheme& colors,
                       const std::string& message) {
  showTimedMessage(console, colors, statusRow(view), message, kSearchMessageTenths, AfterMessage::Blanked);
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

void findText(ConsoleServices& console, ViewState& view, const DocumentState& document, const LineIndex& lineIndex,
              const ColorScheme& colors, const std::string& text, int32_t start, bool ignoreCase) {
  if (text.empty()) {  // F3 or F9 before the first search
    showSearchMessage(console, view, colors, "No search text yet; press F or / to search");
    return;
  }
  bool forward = start >= 0;
  showDirectionMark(console, view, colors, forward);
  int64_t lastPosition = lastTextPosition(document, lineIndex);
  std::optional<int64_t> hit;
  if (text.size() <= static_cast<size_t>(kSearchWindow)) {  // a longer text fits in no window
    if (forward)
      hit = searchForward(document, text, std::max<int64_t>(start, 1), ignoreCase);
    else
      hit = searchBackward(document, text, std::min<int64_t>(-int64_t{start}, lastPosition), ignoreCase);
  }
  if (hit && *hit + static_cast<int64_t>(text.size()) - 1 > lastPosition)
    hit.reset();  // in the bytes behind the last line, which belong to no line
  if (hit)
    placeHit(view, document, lineIndex, text, *hit, forward ? (start == 1 ? 1 : view.foundLine) : 1,
             forward ? document.lineCount : view.foundLine);
  else
    showSearchMessage(console, view, colors, "String \"" + text + "\" not found");
}

}  // namespace vuex
