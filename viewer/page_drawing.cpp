// Screen layout and page drawing: legend or ruler on row 1, document lines
// through a read-ahead window, and the status line on the last row.
#include "viewer/page_drawing.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace vuex {

const std::string& legendLineText(bool mousePresent) {
  static const std::string plain = kLegendPlain;
  static const std::string mouse =
      std::string("== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  ") + "\x1b \x1a \x18 \x19 ==";
  return mousePresent ? mouse : plain;
}

const std::string& messageTemplateText() {
  static const std::string text = "\\" + std::string(78, ' ') + "\\";
  return text;
}

std::string buildRulerBase() {
  std::string base(89, static_cast<char>(209));
  for (int pos = 5; pos <= 85; pos += 10) base[pos - 1] = static_cast<char>(216);
  for (int pos = 10; pos <= 80; pos += 10) {
    base[pos - 1] = '.';
    base[pos] = '0';
  }
  return base;
}

void resetRuler(ViewState& view) {
  view.rulerOn = 0;
  view.rulerColumn = 0;
  view.rulerBase = buildRulerBase();
}

void updateRuler(ViewState& view) {
  if (view.rulerColumn == view.leftColumn && view.rulerLine.size() == kScreenColumns) return;
  int r = (view.leftColumn - 1) % 10;
  long long q = (view.leftColumn - 1) / 10;
  view.rulerLine = view.rulerBase.substr(r, kScreenColumns);
  for (long long e = 10 * q + 10; e <= 10 * q + 80; e += 10) {
    std::string digits = std::to_string(e / 10);
    long long p = e - view.leftColumn;  // screen column just left of the full stop
    long long first = p - static_cast<long long>(digits.size()) + 1;
    if (first >= 1 && p <= kScreenColumns) view.rulerLine.replace(first - 1, digits.size(), digits);
  }
  view.rulerColumn = view.leftColumn;
}

namespace {

// The read-ahead window's size: freeTextMemory less 12000, within 6000 to
// 25000. On this platform freeTextMemory is always 64000, so the window is
// always 25000 bytes; the arithmetic stays as the PC did it.
long windowSize(const ConsoleServices& console) { return std::clamp<long>(console.freeTextMemory() - 12000, 6000, 25000); }

// Reloads the read-ahead window when the page starting at start would leave it.
void updateWindow(const ConsoleServices& console, ViewState& view, const DocumentState& document, int32_t start) {
  // The bytes one page is expected to need (23 lines on 25 rows, up to 48 on
  // 50): a page that may run past the window's end reloads it.
  int32_t span = shortScreen(view) ? 4000 : 5000;
  if (start >= view.windowFirst && static_cast<int64_t>(start) + span <= view.windowLast) return;
  view.windowFirst = std::max<int32_t>(start - 1000, 0);
  long size = windowSize(console);
  // Near the 2 GB end of positions the window's end stays a position.
  view.windowLast = static_cast<int32_t>(std::min<int64_t>(int64_t{view.windowFirst} + size - 1, INT32_MAX));
  view.windowText = document.source.readAt(view.windowFirst, size);
}

// The bytes of line k that lie inside the window.
std::string_view windowLine(const ViewState& view, const LineIndex& lineIndex, int k) {
  int64_t offset = static_cast<int64_t>(lineStart(lineIndex, k)) - view.windowFirst;
  int64_t length = std::max<int64_t>(lineLength(lineIndex, k), 0);
  int64_t size = static_cast<int64_t>(view.windowText.size());
  if (offset < 0 || offset >= size) return {};
  return std::string_view(view.windowText).substr(offset, std::min(length, size - offset));
}

void drawLine(ConsoleServices& console, const ViewState& view, const LineIndex& lineIndex, const ColorScheme& colors,
              int k) {
  std::string_view bytes = windowLine(view, lineIndex, k);
  int row = k - view.topLine + 2;
  bool marked = view.markFirst <= k && k <= view.markLast;
  if (static_cast<int64_t>(bytes.size()) >= view.leftColumn) {
    std::string_view visible = bytes.substr(view.leftColumn - 1, kScreenColumns);
    console.writeText(visible, row, 1, marked ? colors.marked.attribute : colors.normal.attribute);
  }
  if (k == view.foundLine && view.leftColumn <= view.foundColumn && !view.searchText.empty()) {
    int64_t screenCol = static_cast<int64_t>(view.foundColumn) - view.leftColumn + 1;
    if (screenCol > kScreenColumns || view.foundColumn > static_cast<int64_t>(bytes.size())) return;
    std::string_view hit = bytes.substr(view.foundColumn - 1, view.searchText.size());
    hit = hit.substr(0, kScreenColumns - screenCol + 1);
    console.writeText(hit, row, static_cast<int>(screenCol), colors.found.attribute);
  }
}

}  // namespace

std::string fitStatusLine(std::string status, std::string_view templ) {
  // An overflowing number field ("%" and all its digits) must not wrap the
  // last row and scroll the screen, nor lose a digit: the closing "=" go
  // first, then the title field (the template's first field) from its end:
  // the blanks that pad it, and only then the end of a title that fills it.
  constexpr size_t kWidth = kScreenColumns;
  while (status.size() > kWidth && status.back() == '=') status.pop_back();
  size_t fieldFirst = templ.find('\\');
  size_t fieldLast = fieldFirst == std::string_view::npos ? fieldFirst : templ.find('\\', fieldFirst + 1);
  if (fieldLast != std::string_view::npos && fieldLast < status.size()) {
    for (size_t pos = fieldLast + 1; status.size() > kWidth && pos > fieldFirst; --pos) status.erase(pos - 1, 1);
  }
  if (status.size() > kWidth) status.resize(kWidth);
  return status;
}

void drawPage(ConsoleServices& console, ViewState& view, const DocumentState& document, const LineIndex& lineIndex,
              const ColorScheme& colors) {
  console.clearScreen();
  console.setColors(colors.status.foreground, colors.status.background);
  if (view.rulerOn == 0) {
    console.writeText(legendLineText(console.mouseButtons() != 0), 1, 1, colors.status.attribute);
  } else {
    updateRuler(view);
    console.writeText(view.rulerLine, 1, 1, colors.status.attribute);
  }
  console.moveCursor(statusRow(view), 1);
  std::string status = formatTemplate(kStatusTemplate, {document.title, document.dateText, view.topLine,
                                                        document.lineCount, view.leftColumn, document.longestLine});
  console.printText(fitStatusLine(status, kStatusTemplate), false);
  if (console.mouseButtons() > 0 && view.rulerOn == 0) {
    console.mouseShow();
    auto [row, col] = console.mousePosition();
    console.mouseMoveTo(row, col);
  }
  console.setColors(colors.normal.foreground, colors.normal.background);
  if (view.topLine < 1 || view.topLine > document.lineCount) return;  // no lines to show
  updateWindow(console, view, document, lineStart(lineIndex, view.topLine));
  int last = lastPageLine(view, document.lineCount);
  for (int k = view.topLine; k <= last; ++k) drawLine(console, view, lineIndex, colors, k);
}

}  // namespace vuex
