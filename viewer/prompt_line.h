// The prompt line editor and the timed key wait.
#pragma once

#include <string>

namespace vuex {

struct Program;

// The cell that moveFieldCursor last showed the cursor on, and its colours.
struct FieldCursor {
  bool held = false;
  int row = 0;
  int col = 0;
  int foreground = 0;
  int background = 0;
};

std::string editField(Program& program, int startCol, int row, const std::string& initial, int width,
                      int foreground, int background);
void moveFieldCursor(Program& program, int col, int row, int foreground, int background);
// Waits for a key or click at most tenths / 10 seconds (0: 6000 seconds).
// Returns the key, "X" for a click, or "" when the time ran out.
std::string waitForKey(Program& program, int tenths);

}  // namespace vuex
