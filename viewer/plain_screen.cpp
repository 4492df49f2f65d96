// Plain lines in an 80-column screen of their own.
#include "viewer/plain_screen.h"

#include <algorithm>
#include <string>

#include "document/transliteration.h"
#include "viewer/cp437.h"

namespace vuex {

namespace {
constexpr uint8_t kPlainAttribute = 0x07;  // grey on black, as a terminal's own text
}  // namespace

PlainScreen::PlainScreen(int rows) {
  screen_.resize(rows);
  std::fill(screen_.cells.begin(), screen_.cells.end(), Cell{' ', kPlainAttribute});
}

void PlainScreen::write(std::string_view cp437Text) {
  for (char c : hostTextToCp437(plainLineText(cp437Text, true))) {
    if (c == '\n')
      newLine();
    else
      put(static_cast<uint8_t>(c));
  }
}

void PlainScreen::continueFrom(const ScreenBuffer& page, int row, int col) {
  screen_ = page;
  row_ = std::clamp(row, 1, page.rows);
  col_ = std::clamp(col, 1, kScreenColumns);
  wrapPending_ = false;
}

void PlainScreen::put(uint8_t ch) {
  if (wrapPending_) newLine();
  screen_.at(row_, col_) = Cell{ch, kPlainAttribute};
  if (col_ == kScreenColumns)
    wrapPending_ = true;
  else
    ++col_;
}

void PlainScreen::newLine() {
  wrapPending_ = false;
  col_ = 1;
  if (row_ < screen_.rows) {
    ++row_;
    return;
  }
  auto& cells = screen_.cells;
  std::move(cells.begin() + kScreenColumns, cells.end(), cells.begin());
  std::fill(cells.end() - kScreenColumns, cells.end(), Cell{' ', kPlainAttribute});
}

}  // namespace vuex
