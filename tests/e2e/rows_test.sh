#!/usr/bin/env bash
# Screen heights in tmux: 43 and 50 rows when the pane is tall enough (Alt-E),
# and the logo glyphs, loaded on 50-row terminals, shown as block elements.
# Usage: rows_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

# Codes 221, 222 and 224 are the ones the standard emblem redefines.
{
  printf 'logo \335\336\340 end\n'
  numbered_lines 'Line %d' 2 120
} >"$E2E_DIR/rows.txt"
build_document rows Rows 01/01/26 --encoding cp437
blocks='[ █▀▄▌▐▖▗▘▙▚▛▜▝▞▟░▒▓]'

# 50 rows: the logo is loaded, its codes show as block elements.
start_pane 80 50 "$E2E_DIR/rows"
wait_for_row 25 '^==Rows'
expect_row 2 "^logo ${blocks}{3} end\$" "logo glyphs on a 50-row terminal"
row 2 | grep -q '▌▐α' && fail "the standard glyphs show although the logo was loaded"
send M-e
wait_for_row 50 '^==Rows'
expect_row 2 '^logo ▌▐α end$' "switching to 50 rows brings the standard glyphs back"
expect_row 49 '^Line 48$' "50 rows show 48 lines"
send M-e
wait_for_row 25 '^==Rows'
for r in 26 40 50; do expect_row $r '^$' "row $r is blank after going back to 25 rows"; done
send Escape
expect_eq "$(exit_status)" 0 "exit status"
expect_row 25 '^PROMPT>' "the prompt starts on row 25 after 25 rows"
expect_plain_row 25 "row 25 in the terminal's own colours after leaving"
pass "50 rows and the logo glyphs"

# Leaving at 50 rows blanks row 50 in the terminal's own colours; the page above stays.
start_pane 80 50 "$E2E_DIR/rows"
wait_for_row 25 '^==Rows'
send M-e
wait_for_row 50 '^==Rows'
send Escape
expect_eq "$(exit_status)" 0 "exit status"
wait_for_text "PROMPT>"
expect_row 49 '^Line 48$' "the last text line stays after leaving at 50 rows"
expect_row 50 '^PROMPT> *$' "the prompt starts on the blanked row 50"
expect_plain_row 50 "row 50 in the terminal's own colours after leaving"
pass "leaving at 50 rows"

# 43 rows: EGA height only; leaving at 43 rows blanks row 43 and puts the prompt there.
start_pane 80 45 "$E2E_DIR/rows"
wait_for_row 25 '^==Rows'
expect_row 2 '^logo ▌▐α end$' "no logo below 50 rows"
send M-e
wait_for_row 43 '^==Rows'
expect_row 42 '^Line 41$' "43 rows show 41 lines"
send Escape
expect_eq "$(exit_status)" 0 "exit status"
wait_for_text "PROMPT>"
expect_row 42 '^Line 41$' "the last text line stays after leaving"
expect_row 43 '^PROMPT> *$' "the prompt starts on the blanked row 43 after 43 rows"
expect_plain_row 43 "row 43 in the terminal's own colours after leaving"
pass "43 rows"

# Too short for more than 25: Alt-E stays at 25 rows.
start_pane 80 30 "$E2E_DIR/rows"
wait_for_row 25 '^==Rows'
send M-e Down
wait_for_row 25 '^==Rows.*Line +2:'
expect_row 26 '^$' "no taller screen on a 30-row terminal"
wait_for_bells 1
send Escape
expect_eq "$(exit_status)" 0 "exit status"
pass "Alt-E on a 30-row terminal keeps 25 rows, with a beep"

echo "rows_test: all passed"
