#!/usr/bin/env bash
# Every kind of key reaches the viewer under the terminal types people use in
# tmux: cursor and paging keys, Home/End variants, Ctrl-arrows, Ctrl-PgUp/PgDn,
# Tab/Shift-Tab, function keys, Alt letters, a prompt lone Esc.
# Usage: keys_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

# 100 lines, line 5 is 200 characters wide: W = 200, the far right column is 121.
{
  for i in $(seq 1 100); do
    if [ "$i" -eq 5 ]; then printf 'wide%0196d\n' 0; else printf 'Line %d\n' "$i"; fi
  done
} >"$E2E_DIR/keys.txt"
build_document keys Keys 01/01/26

at() {  # at TOP COL: the status line shows that top line and left column
  wait_for_row 25 "Line +$1: +100 Col +$2: +200===\$"
}

for term in xterm-256color tmux-256color screen; do
  start_pane 80 25 env TERM="$term" "$E2E_DIR/keys"
  at 1 1
  send End;     at 80 1
  send Home;    at 1 1
  send Down;    at 2 1
  send Up;      at 1 1
  send NPage;   at 21 1
  send PPage;   at 1 1
  send C-Right; at 1 121
  send C-Left;  at 1 1
  send Tab;     at 1 9
  send Right;   at 1 10
  send BTab;    at 1 2
  send Left;    at 1 1
  # Ctrl-PgDn and Ctrl-PgUp do nothing; the Down after them proves they were read.
  send C-NPage C-PPage Down; at 2 1
  send M-r; wait_for_row 1 '^╤╤╤╤╪'
  send M-r; wait_for_row 1 '^== \['
  send F1; wait_for_text "Press a key to return to document"
  send Escape; wait_for_row 1 '^== \['
  at 2 1
  send G; wait_for_text "Goto which line?"
  send 4 2 Enter; at 42 1
  # A lone Esc in a prompt gives the field back at once; a second Esc leaves.
  send '#'; wait_for_text "Goto which line?"
  send Escape; wait_for_row 25 '^==Keys'
  at 42 1
  send Escape
  expect_eq "$(exit_status)" 0 "exit status under TERM=$term"
  expect_sane_stty
  pass "keys under TERM=$term"
done

echo "keys_test: all passed"
