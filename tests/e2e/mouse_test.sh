#!/usr/bin/env bash
# The mouse in tmux (SGR reports as xterm-256color sends them): legend clicks,
# the wheel, pointer motion in a prompt field and a click that accepts it,
# presses still reported afterwards, a right press that leaves.
# Usage: mouse_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

numbered_lines 'Line %d' 1 200 >"$E2E_DIR/mouse.txt"
build_document mouse Mouse 01/01/26

# The field cursor shows as the cell in swapped colours: the "5" of "150".
_field_cursor_on_5() { screen_colors | tail -1 | grep -qE $'line\\? 1\e\\[[0-9;]+m(\e\\[[0-9;]+m)?5'; }
at() { wait_for_row 25 "Line +$1: +200 Col"; }
press() { send_literal $'\e'"[<$1;$2;$3M"; }    # press BUTTON COL ROW
release() { send_literal $'\e'"[<$1;$2;$3m"; }

start_pane 80 25 "$E2E_DIR/mouse"
at 1
expect_eq "$(pane_format '#{mouse_standard_flag} #{mouse_sgr_flag} #{mouse_all_flag}')" "1 1 0" "presses reported in SGR form, no motion while viewing"

press 0 53 1; release 0 53 1; at 21           # [PgDn]
press 0 44 1; release 0 44 1; at 1            # [PgUp]
press 0 77 1; release 0 77 1; at 2            # down arrow
press 0 40 12; release 0 40 12                # a press off the legend does nothing...
send Down; at 3                               # ...as the next key shows
press 65 40 12; at 6                          # wheel down: three lines
press 64 40 12; press 64 40 12; at 1          # wheel up twice, stopped at line 1
send_literal $'\e[<0;53;1M\e[<0;53;1m'; at 21  # press and release read together still count
send F1; wait_for_text "Press a key to return to document"
press 2 53 1; release 2 53 1; at 21            # a right click on the help screen only dismisses it
send Down; at 22
press 0 44 1; release 0 44 1; at 2             # [PgUp]
pass "legend clicks and the wheel"

# A wheel notch on the help screen only dismisses it: the page does not scroll.
send F1; wait_for_text "Press a key to return to document"
press 65 40 12; at 2
send Down; at 3
send F1; wait_for_text "Press a key to return to document"
press 64 40 12; at 3
send Up; at 2
pass "a wheel notch dismisses the help screen and scrolls nothing"

# In the go-to-line field the pointer moves the field cursor; a click accepts.
send G; wait_for_text "Goto which line?"
expect_eq "$(pane_format '#{mouse_all_flag}')" 1 "motion reports while a field is edited"
# The digits and the motion to the field's second cell in one burst: the
# cursor steps of the digits come first, the motion after them.
send_literal $'150\e[<35;19;25M'
wait_for_text "Goto which line? 150"
wait_until "the field cursor on column 19" 10 _field_cursor_on_5
send 9                                        # overwrites the 5: "190"
press 0 30 25; release 0 30 25
at 190
expect_eq "$(pane_format '#{mouse_all_flag} #{mouse_standard_flag}')" "0 1" "motion off after the field, presses still on"
press 0 44 1; release 0 44 1; at 170
pass "pointer motion and click in a prompt field, presses afterwards"

# The release of the right press comes as the viewer switches reporting off:
# it is read and dropped, and never reaches the shell.
press 2 10 10
mouse_reports_off
release 2 10 10
expect_eq "$(exit_status)" 0 "a right press leaves with status 0"
wait_for_text "PROMPT>"
send_literal "typed"
wait_for_text "typed"
expect_no_mouse_garbage "PROMPT>"
expect_row 25 '^PROMPT> typed$' "what is typed after leaving goes to the shell's prompt"
expect_plain_row 25 "the status row is blanked in the terminal's own colours after a right press"
expect_modes_restored
expect_sane_stty
pass "right press leaves, mouse reporting off, its release never reaches the shell"

echo "mouse_test: all passed"
