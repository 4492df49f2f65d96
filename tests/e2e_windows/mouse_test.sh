#!/usr/bin/env bash
# The mouse on the Windows console under wine: a test program shares the
# viewer's console and writes MOUSE_EVENT records into its input (wine's
# console never asks the terminal for mouse reports): legend clicks, the
# wheel, and a right press that leaves.
# Usage: mouse_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

. "$(dirname "$0")/lib.sh"

windows_e2e_setup "$@"

numbered_lines 'Line %d' 1 200 >"$E2E_DIR/mouse.txt"
build_windows_program mouse.txt MOUSE.EXE Mouse 01/01/26

# mouse LINE...: records for the feeder, written whole before it reads them.
mouse() {
  printf '%s\n' "$@" >"$E2E_DIR/records.tmp"
  until [ ! -e "$E2E_DIR/records" ]; do sleep 0.05; done
  mv "$E2E_DIR/records.tmp" "$E2E_DIR/records"
}
click() { mouse "press $1 $2 left" "release $1 $2"; }   # click X Y, cells from 0
at() { wait_for_row 25 "Line +$1: +200 Col" 20; }

start_pane 80 25 wine console_feeder.exe records MOUSE.EXE
at 1
click 52 0; at 21                     # [PgDn]
click 43 0; at 1                      # [PgUp]
click 76 0; at 2                      # the down arrow
click 40 12                           # a click off the legend does nothing...
send Down; at 3                       # ...as the next key shows
mouse "wheel 40 12 down"; at 6        # the wheel: three lines
mouse "press 52 0 left" "move 53 0" "release 53 0"; at 26  # a held button presses once
pass "legend clicks, the wheel and a held button"

send F1; wait_for_text "Press a key to return to document" 20
mouse "press 52 0 right" "release 52 0"; at 26   # a right press on the help screen only dismisses it
mouse "press 10 10 right" "release 10 10"
expect_eq "$(exit_status 20)" 0 "a right press leaves with status 0"
pass "a right press dismisses help, then leaves"
