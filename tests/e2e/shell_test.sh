#!/usr/bin/env bash
# The command shell from the viewer: Alt-J hands the terminal to $SHELL and
# takes it back; keys typed for the shell never reach the viewer; a shell that
# cannot start leaves the viewer running.
# Usage: shell_test.sh BIN_DIR

set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

bin=${1:?usage: shell_test.sh BIN_DIR}
program="$bin/vuexdoc"
[ -x "$program" ] || { echo "FAIL: $program is missing; build the vuexdoc target" >&2; exit 1; }
e2e_init

start_pane 80 25 env SHELL=/bin/sh PS1='SHELL$ ' "$program"
wait_for_row 25 '^==VUEX manual'
send NPage
wait_for_row 25 'Line +21:'
send M-j
wait_for_text "Type EXIT to return to VUEX"
wait_for_text 'SHELL$'
expect_eq "$(pane_format '#{cursor_flag} #{mouse_any_flag} #{keypad_cursor_flag}')" "1 0 0" "the shell gets a visible cursor, no mouse reports, normal keypad"
send 'stty -a > shell-stty' Enter
wait_for_file shell-stty
grep -qE '(^|[ ;])icanon([ ;]|$)' "$E2E_DIR/shell-stty" || fail "the shell runs without canonical input"
grep -qE '(^|[ ;])echo([ ;]|$)' "$E2E_DIR/shell-stty" || fail "the shell runs without echo"
# "exit" and, in the same burst, End: the shell takes its line, End is left behind.
send 'exit' Enter End
wait_for_row 1 '^== \[F1=Help\]'
wait_for_row 25 '^==VUEX manual'
# Had End leaked through, Down would now give the line after the last page's top.
send Down
wait_for_row 25 'Line +22:'
expect_eq "$(pane_format '#{cursor_flag} #{alternate_on}')" "0 0" "viewing again: cursor hidden, normal screen"
pass "Alt-J runs the shell and comes back to the page"

# A click still works after the shell: mouse reporting came back.
send_literal $'\e[<0;53;1M'
wait_for_row 25 'Line +42:'
pass "the mouse works after the shell"
send Escape
expect_eq "$(exit_status)" 0 "exit status after the shell and Esc"
expect_sane_stty

start_pane 80 25 env SHELL=/nonexistent/shell "$program"
wait_for_row 25 '^==VUEX manual'
send M-j
wait_for_row 1 '^== \[F1=Help\]'
wait_for_row 25 '^==VUEX manual'
send Down
wait_for_row 25 'Line +2:'
send Escape
expect_eq "$(exit_status)" 0 "exit status after a shell that could not start"
pass "a shell that cannot start leaves the viewer running"

echo "shell_test: all passed"
