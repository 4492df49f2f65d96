#!/usr/bin/env bash
# Real-terminal behaviour in tmux: the 24-row layout, keys the viewer has no
# command for (unknown sequences, pastes, focus reports, Alt with punctuation),
# the keypad, line-drawing glyphs outside UTF-8, the palette setting and
# padding-free output on leaving.
# Usage: terminal_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

# Line 1 holds double and single box pieces, a full block and a shade (code page 437).
{
  printf 'box \311\315\273\263\333\261 end\n'
  numbered_lines 'line %d' 2 100
} >"$E2E_DIR/term.txt"
build_document term Term 01/01/26 --encoding cp437
program="$E2E_DIR/term"
top_is() { echo "^==Term.*Line +$1: +100 Col"; }

# ---- 80x24: legend, 22 lines, status line ---------------------------------
start_pane 80 24 "$program"
wait_for_row 24 "$(top_is 1)"
expect_row 1 '^== \[F1=Help\]' "the legend on row 1 of 24"
expect_row 23 '^line 22$' "22 document lines on 24 rows"
screen | grep -q "VUEX needs" && fail "the size notice shows on 80x24"
send NPage; wait_for_row 24 "$(top_is 20)"
send End; wait_for_row 24 "$(top_is 81)"
expect_row 21 '^line 100$' "End shows the last line two rows above the bottom"
expect_row 22 '^ *$' "End leaves the rows below the last line empty"
send Home; wait_for_row 24 "$(top_is 1)"
send M-m M-b
wait_until "row 23 in the marked colours" 10 sh -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$E2E_PANE' | sed -n 23p | grep -qF 'line 22'"
screen_colors | sed -n 2p | grep -qF $'\e[48;5;248m' || fail "row 2 not marked: $(screen_colors | sed -n 2p | cat -v)"
send G; wait_for_row 24 '^Goto which line\?'
send 50 Enter; wait_for_row 24 "$(top_is 50)"
expect_eq "$(bells)" 0 "no bell before Alt-E"
send M-e Down; wait_for_row 24 "$(top_is 51)"
expect_row 23 '^line 72$' "Alt-E without more rows keeps the 24-row layout"
wait_for_bells 1
pass "80x24: page, End, marking, a prompt, Alt-E with a beep"

# Resized at run time: the 25-row layout on a taller pane, 50 rows from
# there, and back with Alt-E to the layout of the pane's height; 24 rows again.
tm resize-window -t "$E2E_PANE" -x 80 -y 50
wait_for_rows 1 '^== \[F1=Help\]' 24 '^line 73$' 25 "$(top_is 51)"
send M-e; wait_for_row 50 "$(top_is 51)"
send M-e; wait_for_row 25 "$(top_is 51)"
expect_row 26 '^$' "back from 50 rows to the 25 rows of the pane's height"
tm resize-window -t "$E2E_PANE" -x 80 -y 24
wait_for_rows 1 '^== \[F1=Help\]' 23 '^line 72$' 24 "$(top_is 51)"
screen | grep -q "VUEX needs" && fail "the size notice shows after the pane went back to 24 rows"
expect_eq "$(bells)" 1 "no bell for Alt-E where taller screens fit"
send Escape
expect_eq "$(exit_status)" 0 "exit status on 24 rows"
wait_for_text "PROMPT>"
expect_row 23 '^line 72$' "the last text line stays after leaving"
expect_row 24 '^PROMPT> *$' "the prompt starts on the blanked last row"
expect_plain_row 24 "the last row in the terminal's own colours after leaving on 24 rows"
pass "resizes at run time, Alt-E back, leaving on 24 rows"

# ---- keys without a command: consumed whole, a beep, the viewer keeps going --
start_pane 80 25 "$program"
wait_for_row 25 "$(top_is 1)"
#        F13             ESC [29~        focus in  focus out  an OSC answer
send -H 1b 5b 32 35 7e  1b 5b 32 39 7e  1b 5b 49  1b 5b 4f   1b 5d 31 31 3b 78 07
# A paste whose text would open the go-to prompt if it were read as keys.
send -H 1b 5b 32 30 30 7e 47 33 30 0d 1b 5b 32 30 31 7e
#        Alt-minus  Alt-=   Alt-,   Alt-/   Alt-Space  Alt-Enter  Alt-Tab  Alt-[ then a letter later
send -H 1b 2d      1b 3d   1b 2c   1b 2f   1b 20      1b 0d      1b 09
send Down
wait_for_row 25 "$(top_is 2)"
expect_row 2 '^line 2$' "the viewer is still on its page"
pass "unknown sequences, pastes, focus reports and Alt with punctuation only beep"

# Inside a prompt field Alt-minus is ignored, not a cancel.
send G; wait_for_row 25 '^Goto which line\?'
send -H 1b 2d
send 4 0 Enter
wait_for_row 25 "$(top_is 40)"
pass "Alt-minus inside a prompt field is ignored"

# The keypad in application mode: grey + and - are the + and - prompts, grey /
# the search prompt, the keypad arrows the arrows.
send -H 1b 4f 6b; wait_for_row 25 '^Number of lines\?'
send 3 Enter; wait_for_row 25 "$(top_is 43)"
send -H 1b 4f 6d; wait_for_row 25 '^Number of lines\?'
send 2 Enter; wait_for_row 25 "$(top_is 41)"
send -H 1b 4f 6f; wait_for_row 25 '^Search for what character string\?'
send Escape; wait_for_row 25 "$(top_is 41)"
send -H 1b 4f 42; wait_for_row 25 "$(top_is 42)"
send -H 1b 4f 41; wait_for_row 25 "$(top_is 41)"
send Escape
expect_eq "$(exit_status)" 0 "exit status after the keypad"
pass "keypad +, -, / and arrows"

# ---- glyphs outside UTF-8: the line-drawing set ----------------------------
start_pane 80 25 env LANG=C LC_ALL=C "$program"
wait_for_row 25 "$(top_is 1)"
# tmux shows cells of the line-drawing set between SO and SI; xterm-256color's
# set has no full block, so ncurses' stand-in "#" takes its place.
line_drawn="box "$'\x0e'"lqkx"$'\x0f'"#"$'\x0e'"a"$'\x0f'" end"
line_drawing_shown() { screen_colors | sed -n 2p | grep -qF -- "$line_drawn"; }
line_drawing_shown || fail "no line-drawing glyphs under LANG=C: $(screen_colors | sed -n 2p | cat -v)"
# A lone Esc after a non-ASCII key still leaves at once.
send -H a3
send Escape
expect_eq "$(exit_status)" 0 "exit status under LANG=C"
wait_for_text "PROMPT>"
line_drawing_shown || fail "the final page lost the line-drawing glyphs: $(screen_colors | sed -n 2p | cat -v)"
pass "LANG=C: line drawing, Esc after a non-ASCII byte"

# ---- the palette setting, padding on leaving --------------------------------
start_pane 80 25 env VUEX_PALETTE=terminal "$program"
wait_for_row 25 "$(top_is 1)"
screen_colors | head -1 | grep -q $'^\e\\[97m\e\\[44m==' || fail "VUEX_PALETTE=terminal: legend not ANSI bright white on blue: $(screen_colors | head -1 | cat -v)"
send Escape
expect_eq "$(exit_status)" 0 "exit status with VUEX_PALETTE=terminal"
pass "VUEX_PALETTE=terminal keeps the terminal's own colours"

start_pane 80 25 env TERM=vt100 "$program"
wait_for_row 25 "$(top_is 1)"
send Escape
expect_eq "$(exit_status)" 0 "exit status under TERM=vt100"
wait_for_text "PROMPT>"
screen | grep -qF '$<' && fail "terminfo padding reached the screen under TERM=vt100"
pass "TERM=vt100: no padding text on leaving"

echo "terminal_test: all passed"
