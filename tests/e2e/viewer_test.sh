#!/usr/bin/env bash
# The manual program in a real terminal (tmux): first page, moving keys, the
# mouse, leaving with Esc, signals, stops and fg, a terminal too small and
# growing again.
# Usage: viewer_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "${1-}" vuexdoc
program="$bin/vuexdoc"

legend_mouse='^== \[F1=Help\] \[Esc\] \[Alt-M\] \[Alt-B\] \[Alt-D\] \[PgUp\] \[PgDn\] \[Find\] \[F3\]  ← → ↑ ↓ ==$'
status_re() {  # status_re TOPLINE: the status line with that top line
  echo "^==VUEX manual {19}12/20/26 {7}Line {1,5}$1: {0,4}[0-9]+ Col {1,4}1: {0,3}[0-9]+===\$"
}
line_count() { row 25 | sed -E 's/.*Line +[0-9]+: *([0-9]+) Col.*/\1/'; }

# ---- first page, keys, Esc -------------------------------------------------
start_pane 80 25 "$program"
wait_for_row 25 "$(status_re 1)"
expect_row 1 "$legend_mouse" "legend line (mouse variant: xterm-256color reports a mouse)"
# On a 256-colour terminal the PC colours are the VGA palette's (blue 0000AA is
# entry 19); VUEX_PALETTE=terminal keeps the terminal's own 16 colours.
screen_colors | head -1 | grep -q $'^\e\\[97m\e\\[48;5;19m==' || fail "legend not bright white on VGA blue: $(screen_colors | head -1 | cat -v)"
expect_eq "$(pane_format '#{alternate_on} #{cursor_flag}')" "0 0" "viewing uses the normal screen with the cursor hidden"
n=$(line_count)
[ "$n" -gt 46 ] || fail "the manual should have more than two pages, status says $n lines"
pass "first page"

send Up;    wait_for_row 25 "$(status_re 1)"
send Down;  wait_for_row 25 "$(status_re 2)"
send NPage; wait_for_row 25 "$(status_re 22)"
send PPage; wait_for_row 25 "$(status_re 2)"
send End;   wait_for_row 25 "$(status_re $((n - 20)))"
expect_row 22 "[^ ]" "End shows the last line on row 22"
expect_row 23 "^ *$" "End leaves two empty rows below the last line"
expect_row 24 "^ *$" "End leaves two empty rows below the last line"
send Home;  wait_for_row 25 "$(status_re 1)"
pass "Up, Down, PgDn, PgUp, End, Home"

# One-line scrolls, one after another in both directions, leave the same
# screen, text and background colours, as a page drawn whole at that top
# line. (The foreground of a blank cell shows nowhere; tmux keeps the one the
# terminal had when the blank was made.)
backgrounds() { screen_colors | sed -E $'s/\e\\[(39|3[0-7]|9[0-7]|38;5;[0-9]+)m//g'; }
for _ in $(seq 22); do send Down; done
send Up Up; wait_for_row 25 "$(status_re 21)"
scrolled_text=$(screen) scrolled_colors=$(backgrounds)
send Home; wait_for_row 25 "$(status_re 1)"
send NPage; wait_for_row 25 "$(status_re 21)"
expect_eq "$scrolled_text" "$(screen)" "twenty-four one-line scrolls give the text of the page drawn whole"
expect_eq "$scrolled_colors" "$(backgrounds)" "twenty-four one-line scrolls give the colours of the page drawn whole"
send Home; wait_for_row 25 "$(status_re 1)"
pass "runs of one-line scrolls"

# Alt + letter arrives as ESC and the letter: Alt-R shows the ruler and takes it away.
send M-r; wait_for_row 1 '^╤╤╤╤╪╤╤╤1\.0╤'
send M-r; wait_for_row 1 "$legend_mouse"
pass "Alt-R (ESC + letter)"

# The mouse: a click on [PgDn] in SGR form, then two wheel steps down (three lines each).
send_literal $'\e[<0;53;1M'; send_literal $'\e[<0;53;1m'
wait_for_row 25 "$(status_re 21)"
send_literal $'\e[<65;40;10M'; send_literal $'\e[<65;40;10M'
wait_for_row 25 "$(status_re 27)"
send_literal $'\e[<64;40;10M'
wait_for_row 25 "$(status_re 24)"
pass "click on [PgDn], wheel down and up"

send End; wait_for_row 25 "$(status_re $((n - 20)))"
before=$(screen)
send Escape
expect_eq "$(exit_status)" 0 "exit status after Esc"
wait_for_text "PROMPT>"
after=$(screen)
expect_eq "$(echo "$after" | sed -n 1,24p)" "$(echo "$before" | sed -n 1,24p)" "rows 1-24 of the last page stay on the terminal"
expect_row 25 "^PROMPT> *$" "the shell prompt starts on the blanked status row"
expect_plain_row 25 "the status row is blanked in the terminal's own colours"
expect_sane_stty
expect_modes_restored
pass "Esc leaves with status 0, last page visible, prompt on row 25, terminal sane"

# ---- every terminating signal restores the terminal -----------------------
# Those the viewer leaves on in good order (the real-time ones at both ends of
# their range and inside it among them): the page stays, the status is 128 + N.
for sig in TERM HUP INT QUIT USR1 USR2 ALRM XCPU VTALRM PROF PWR IO STKFLT \
  RTMIN RTMIN+1 RTMIN+15 RTMAX-1 RTMAX; do
  start_pane 80 25 "$program"
  wait_for_row 25 "$(status_re 1)"
  send NPage; wait_for_row 25 "$(status_re 21)"
  page=$(screen | sed -n 2,24p)
  kill -s "$sig" "$(pane_command_pid)"
  code=$(exit_status)
  expect_eq "$code" "$((128 + $(kill -l "$sig")))" "exit status after SIG$sig"
  wait_for_text "PROMPT>"
  expect_eq "$(screen | sed -n 2,24p)" "$page" "the page stays visible after SIG$sig"
  expect_plain_row 25 "the status row is blanked in the terminal's own colours after SIG$sig"
  expect_sane_stty
  expect_modes_restored
  pass "SIG$sig restores the terminal (status $code)"
done

# Faults, and the signals sent for them (a breakpoint, a system call refused
# by a sandbox), end the viewer by their own default action once every mode
# is undone. A prompt is open, so that motion reports are on as well.
motion_on() { [ "$(pane_format '#{mouse_any_flag} #{mouse_sgr_flag}')" = "1 1" ]; }
for sig in SEGV ABRT BUS FPE ILL TRAP SYS; do
  start_pane 80 25 sh -c 'ulimit -c 0; exec "$0"' "$program"
  wait_for_row 25 "$(status_re 1)"
  send G; wait_for_row 25 '^Goto which line\?'
  wait_until "motion reports in the prompt" 10 motion_on
  kill -s "$sig" "$(pane_command_pid)"
  code=$(exit_status)
  expect_eq "$code" "$((128 + $(kill -l "$sig")))" "exit status after SIG$sig"
  expect_sane_stty
  expect_modes_restored
  pass "SIG$sig undoes every mode before the default action (status $code)"
done

# A broken pipe and the file size limit are met as write errors: the viewer goes on.
start_pane 80 25 "$program"
wait_for_row 25 "$(status_re 1)"
for sig in PIPE XFSZ; do kill -s "$sig" "$(pane_command_pid)"; done
send Down; wait_for_row 25 "$(status_re 2)"
send Escape
expect_eq "$(exit_status)" 0 "exit status after SIGPIPE and SIGXFSZ"
pass "SIGPIPE and SIGXFSZ do not end the viewer"

# ---- stopped and continued by a shell's job control -------------------------
# The shell takes the terminal while the viewer is stopped and clears it; after
# fg the viewer has its modes back (keys, not their echo) and paints the whole
# page. SIGTSTP gives the terminal back before the stop, SIGSTOP cannot.
screen_lacks() { ! screen | grep -qF -- "$1"; }
screen_is() { screen | cmp -s - "$E2E_DIR/$1"; }
for sig in STOP TSTP; do
  start_pane 80 25 env HOME="$E2E_DIR" PS1='JOBS$ ' bash --norc --noprofile -i
  wait_for_text 'JOBS$'
  send_literal "sh -c 'echo \$\$ > vpid; exec \"\$0\"' $program"
  send Enter
  wait_for_file vpid
  wait_for_row 25 "$(status_re 1)"
  send NPage; wait_for_row 25 "$(status_re 21)"
  screen >"$E2E_DIR/page"
  kill -s "$sig" "$(cat "$E2E_DIR/vpid")"
  wait_for_text 'Stopped'
  if [ "$sig" = TSTP ]; then
    expect_eq "$(pane_format '#{mouse_any_flag} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')" "0 1 0 0" \
      "the terminal while the viewer is stopped (mouse cursor cursor-keys keypad)"
  fi
  send clear Enter
  wait_until "the shell to clear the screen" 10 screen_lacks "VUEX manual"
  send fg Enter
  wait_until "the whole page after fg" 10 screen_is page
  expect_eq "$(pane_format '#{mouse_sgr_flag} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')" "1 0 1 1" \
    "the viewer's modes after fg (sgr-mouse cursor cursor-keys keypad)"
  send NPage; wait_for_row 25 "$(status_re 41)"
  screen | grep -qF '[6~' && fail "PgDn was echoed after SIG$sig and fg"
  send Escape
  wait_for_text 'JOBS$'
  pass "SIG$sig, then fg: the viewer takes its modes back and repaints"
done

# ---- too small, then big enough ---------------------------------------------
start_pane 40 10 "$program"
wait_for_row 10 '^VUEX needs 80x24; this terminal is 40x10$'
expect_row 1 '^== \[F1=Help\] \[Esc\] \[Alt-M\] \[Alt-B\] \[Alt-$' "the first 40 columns of the legend"
[ "$(screen | wc -l)" -eq 10 ] || fail "the small pane shows more than its 10 rows"
send NPage
wait_for_row 10 '^VUEX needs 80x24; this terminal is 40x10$'
tm resize-window -t "$E2E_PANE" -x 80 -y 25
wait_for_row 25 "$(status_re 21)"
expect_row 1 "$legend_mouse" "the legend comes back when the terminal grows"
screen | grep -q "VUEX needs" && fail "the size notice stays after the terminal grew"
tm resize-window -t "$E2E_PANE" -x 79 -y 24
wait_for_row 24 '^VUEX needs 80x24; this terminal is 79x24$'
tm resize-window -t "$E2E_PANE" -x 80 -y 23
wait_for_row 23 '^VUEX needs 80x24; this terminal is 80x23$'
tm resize-window -t "$E2E_PANE" -x 80 -y 25
wait_for_row 25 "$(status_re 21)"
pass "small terminal notice and full view after growing"

# 25 rows, then 24 at run time: the 24-row layout (22 lines, the status on
# row 24) goes on working; 25 rows again: 23 lines.
tm resize-window -t "$E2E_PANE" -x 80 -y 24
wait_for_rows 1 "$legend_mouse" 24 "$(status_re 21)"
screen | grep -q "VUEX needs" && fail "the size notice shows on 80x24"
send Down; wait_for_row 24 "$(status_re 22)"
line23=$(row 23)
tm resize-window -t "$E2E_PANE" -x 80 -y 25
wait_for_rows 1 "$legend_mouse" 25 "$(status_re 22)"
expect_eq "$(row 23)" "$line23" "row 23 keeps its line when the 25-row layout comes back"
row 24 | grep -qE "$(status_re 22)" && fail "the status line stays on row 24 after growing to 25 rows"
send Up; wait_for_row 25 "$(status_re 21)"
send Escape
expect_eq "$(exit_status)" 0 "exit status after Esc in a resized pane"
expect_sane_stty
pass "25 rows to 24 and back at run time"

# ---- a terminal without mouse support gets the plain legend ------------------
start_pane 80 25 env TERM=vt100 "$program"
wait_for_row 25 "$(status_re 1)"
expect_row 1 '^== Press F1 for Help, Esc to Quit ==============================================$' "legend without a mouse"
send Down; wait_for_row 25 "$(status_re 2)"
send Escape
expect_eq "$(exit_status)" 0 "exit status under TERM=vt100"
expect_sane_stty
pass "no mouse: plain legend"

# ---- a terminal type that cannot address the cursor, or an unknown one ---------
for type in dumb no-such-terminal; do
  start_pane 80 25 env TERM=$type "$program"
  expect_eq "$(exit_status)" 1 "exit status under TERM=$type"
  wait_for_text "vuex: " 5
  screen | tr -d '\n' | grep -q "\"$type\"" || fail "no message naming TERM=$type"
  expect_sane_stty
done
pass "unusable terminal types get a clear word"

# ---- not a terminal ------------------------------------------------------------
out=$("$program" </dev/null 2>&1 >/dev/null)
code=$?
[ "$code" -ne 0 ] || fail "without a terminal the program must fail"
echo "$out" | grep -q "standard input and output must be a terminal" || fail "no clear message without a terminal: '$out'"
pass "no terminal: '$out' (status $code)"

echo "viewer_test: all passed"
