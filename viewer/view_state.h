// What is on view, and the colours it is drawn in.
#pragma once

#include <cstdint>
#include <string>

namespace vuex {

struct ColorPair {
  int foreground = 15;  // 0-15, 16-31 blink
  int background = 0;   // 0-15
  int attribute = 0x0F;  // computed once at start by attributeOf
};

struct ColorScheme {
  ColorPair normal{15, 0, 0x0F};
  ColorPair status{15, 1, 0x1F};
  ColorPair marked{15, 7, 0x7F};
  ColorPair found{14, 3, 0x3E};
};

struct ViewState {
  int topLine = 0;       // document line shown in row 2
  int leftColumn = 0;    // document column shown in screen column 1
  int pageStep = 20;     // 19, 20, 38 or 45; the screen has pageStep + 5 rows
  int startPageStep = 20;  // the start height: 19 on a terminal of exactly 24 rows, else 20
  int rulerOn = 0;       // row 1 shows the ruler instead of the legend
  std::string rulerBase;  // 89-character pattern built at start
  std::string rulerLine;  // the ruler as last built
  int rulerColumn = 0;    // leftColumn the ruler was built for; 0 = never
  int markFirst = 0;      // marked range, both ends included; 0/0 = none
  int markLast = 0;
  std::string searchText;  // last search text, upper case; empty = none
  int foundLine = 0;
  int foundColumn = 0;
  int32_t foundPosition = 0;  // text position of the last hit, 1 = first text byte
  std::string windowText;     // page drawing's read-ahead window of the source
  int32_t windowFirst = 0;
  int32_t windowLast = 0;
};

}  // namespace vuex
