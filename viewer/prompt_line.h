// The prompt line editor, the timed key wait and the timed status message.
#pragma once

#include <string>

#include "viewer/console_services.h"
#include "viewer/view_state.h"

namespace vuex {

// The cell that moveFieldCursor last showed the cursor on, and its colours:
// one field's editing state, kept by editField.
struct FieldCursor {
  bool held = false;
  int row = 0;
  int col = 0;
  int foreground = 0;
  int background = 0;
};

// Edits a field of width characters at row, startCol in the given colours;
// returns the answer without trailing blanks, or initial after Esc.
std::string editField(ConsoleServices& console, int startCol, int row, const std::string& initial, int width,
                      int foreground, int background);
// Shows the field cursor at col, row and gives the cell it left its own
// colours back. A negative col and row show it at their absolute values
// without touching the cell it was on before (a field's first call); col 0
// only takes it away.
void moveFieldCursor(ConsoleServices& console, FieldCursor& cursor, int col, int row, int foreground, int background);
// Waits for a key or click at most tenths / 10 seconds (0: 6000 seconds).
// Returns the key, "X" for a click, or "" when the time ran out.
std::string waitForKey(ConsoleServices& console, int tenths);

// How long the timed messages stay at most, in tenths of a second.
inline constexpr int kSearchMessageTenths = 20;   // a search that found nothing
inline constexpr int kFailureMessageTenths = 50;  // an invalid file name, a target that failed

// What a timed message leaves on the status row once it is over.
enum class AfterMessage { Kept, Blanked };
// A message on the status row in the status colours, with a beep, until a
// key, a click or tenths / 10 seconds; output is then back in the normal colours.
void showTimedMessage(ConsoleServices& console, const ColorScheme& colors, int row, const std::string& message,
                      int tenths, AfterMessage after = AfterMessage::Kept);

}  // namespace vuex
