// Screen layout and page drawing: legend or ruler on row 1, document lines
// through a read-ahead window, and the status line on the last row.
#include "viewer/page_drawing.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "app/program.h"

namespace vuex {

std::string legendLineText(bool mousePresent) {
  if (!mousePresent) return kLegendPlain;
  std::string line = "== [F1=Help] [Esc] [Alt-M] [Alt-B] [Alt-D] [PgUp] [PgDn] [Find] [F3]  ";
  line += "\x1b \x1a \x18 \x19 ==";
  return line;
}

std::string messageTemplateText() { return "\\" + std::string(78, ' ') + "\\"; }

std::string buildRulerBase() {
  std::string base(89, static_cast<char>(209));
  for (int pos = 5; pos <= 85; pos += 10) base[pos - 1] = static_cast<char>(216);
  for (int pos = 10; pos <= 80; pos += 10) {
    base[pos - 1] = '.';
    base[pos] = '0';
  }
  return base;
}

void updateRuler(Program& program) {
  ViewState& view = program.view;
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

// Reloads the read-ahead window when the page starting at start would leave it.
static void updateWindow(Program& program, int32_t start) {
  ViewState& view = program.view;
  int32_t span = view.pageStep <= 20 ? 4000 : 5000;
  if (start >= view.windowFirst && static_cast<int64_t>(start) + span <= view.windowLast) return;
  view.windowFirst = std::max<int32_t>(start - 1000, 0);
  long size = std::clamp<long>(program.console.freeTextMemory() - 12000, 6000, 25000);
  // Near the 2 GB end of positions the window's end stays a position.
  view.windowLast = static_cast<int32_t>(std::min<int64_t>(int64_t{view.windowFirst} + size - 1, INT32_MAX));
  view.windowText = program.document.source.readAt(view.windowFirst, size);
}

// The bytes of line k that lie inside the window.
static std::string_view windowLine(const Program& program, int k) {
  const ViewState& view = program.view;
  int64_t offset = static_cast<int64_t>(lineStart(program.lineIndex, k)) - view.windowFirst;
  int64_t length = std::max<int64_t>(lineLength(program.lineIndex, k), 0);
  int64_t size = static_cast<int64_t>(view.windowText.size());
  if (offset < 0 || offset >= size) return {};
  return std::string_view(view.windowText).substr(offset, std::min(length, size - offset));
}

static void drawLine(Program& program, int k) {
  const ViewState& view = program.view;
  const ColorScheme& colors = program.colors;
  std::string_view bytes = windowLine(program, k);
  int row = k - view.topLine + 2;
  bool marked = view.markFirst <= k && k <= view.markLast;
  if (static_cast<int64_t>(bytes.size()) >= view.leftColumn) {
    std::string_view visible = bytes.substr(view.leftColumn - 1, kScreenColumns);
    program.console.writeText(visible, row, 1, marked ? colors.marked.attribute : colors.normal.attribute);
  }
  if (k == view.foundLine && view.leftColumn <= view.foundColumn && !view.searchText.empty()) {
    int64_t screenCol = static_cast<int64_t>(view.foundColumn) - view.leftColumn + 1;
    if (screenCol > kScreenColumns || view.foundColumn > static_cast<int64_t>(bytes.size())) return;
    std::string_view hit = bytes.substr(view.foundColumn - 1, view.searchText.size());
    hit = hit.substr(0, kScreenColumns - screenCol + 1);
    program.console.writeText(hit, row, static_cast<int>(screenCol), colors.found.attribute);
  }
}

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

void drawPage(Program& program) {
  ViewState& view = program.view;
  ConsoleServices& console = program.console;
  const ColorScheme& colors = program.colors;
  console.clearScreen();
  console.setColors(colors.status.foreground, colors.status.background);
  if (view.rulerOn == 0) {
    console.writeText(program.legendLine, 1, 1, colors.status.attribute);
  } else {
    updateRuler(program);
    console.writeText(view.rulerLine, 1, 1, colors.status.attribute);
  }
  console.moveCursor(view.pageStep + 5, 1);
  std::string status = formatTemplate(program.statusTemplate,
                                      {program.document.title, program.document.dateText, view.topLine,
                                       program.document.lineCount, view.leftColumn, program.document.longestLine});
  console.printText(fitStatusLine(status, program.statusTemplate), false);
  if (program.mouseButtons > 0 && view.rulerOn == 0) {
    console.mouseShow();
    auto [row, col] = console.mousePosition();
    console.mouseMoveTo(row, col);
  }
  console.setColors(colors.normal.foreground, colors.normal.background);
  if (view.topLine < 1 || view.topLine > program.document.lineCount) return;  // no lines to show
  updateWindow(program, lineStart(program.lineIndex, view.topLine));
  int last = std::min(view.topLine + view.pageStep + 2, program.document.lineCount);
  for (int k = view.topLine; k <= last; ++k) drawLine(program, k);
}

}  // namespace vuex
