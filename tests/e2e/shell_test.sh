#!/usr/bin/env bash
# The command shell from the viewer: Alt-J hands the terminal to $SHELL and
# takes it back; keys typed for the shell never reach the viewer; a shell that
# stops itself goes on; a shell that cannot start, or EXIT scripts that cannot
# be written, leave the viewer running.
# Usage: shell_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "${1-}" vuexdoc
program="$bin/vuexdoc"

start_pane 80 25 env SHELL=/bin/sh PS1='SHELL$ ' "$program"
wait_for_row 25 '^==VUEX manual'
send NPage
wait_for_row 25 'Line +21:'
send M-j
# A mouse release the terminal sent just before it saw reporting go off is
# dropped: the shell never reads it.
mouse_reports_off
send_literal $'\e[<0;10;10m'
wait_for_text "Type EXIT to return to VUEX"
wait_for_text 'SHELL$'
expect_no_mouse_garbage "Type EXIT to return to VUEX"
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

# EXIT, in any case, returns as exit does, in whichever shell; the helper
# directory it lives in is gone afterwards.
shell_prompt_shown() { screen | grep -qE '[$#] *$'; }
for shell in /bin/sh /bin/bash /bin/dash; do
  [ -x "$shell" ] || { echo "skip: $shell is not installed"; continue; }
  for word in EXIT Exit eXiT; do
    start_pane 80 25 env SHELL="$shell" PS1='SHELL$ ' HOME="$E2E_DIR" TMPDIR="$E2E_DIR" "$program"
    wait_for_row 25 '^==VUEX manual'
    send M-j
    wait_for_text "Type EXIT to return to VUEX"
    # The system's startup files may set their own prompt: wait for any prompt.
    wait_until "a shell prompt" 10 shell_prompt_shown
    send "$word" Enter
    wait_for_row 1 '^== \[F1=Help\]'
    wait_for_row 25 '^==VUEX manual'
    screen | grep -q "command not found" && fail "$shell did not know $word"
    send Down
    wait_for_row 25 'Line +2:'
    ls -d "$E2E_DIR"/vuex-exit.* >/dev/null 2>&1 && fail "the EXIT helper directory was left behind"
    send Escape
    expect_eq "$(exit_status)" 0 "exit status after $word in $shell"
  done
  pass "EXIT in $shell returns to the viewer"
done

# A shell that stops itself waits for a job control that nothing gives it
# here: the viewer lets it go on at once, with a word, and EXIT still returns.
stop_cases=(
  "/bin/bash|suspend"
  "/bin/bash|kill -STOP \$\$"
  "/bin/dash|kill -STOP \$\$"
)
for case in "${stop_cases[@]}"; do
  shell=${case%%|*} command=${case#*|}
  [ -x "$shell" ] || { echo "skip: $shell is not installed"; continue; }
  start_pane 80 25 env SHELL="$shell" HOME="$E2E_DIR" TMPDIR="$E2E_DIR" "$program"
  wait_for_row 25 '^==VUEX manual'
  send M-j
  wait_for_text "Type EXIT to return to VUEX"
  wait_until "a shell prompt" 10 shell_prompt_shown
  send "$command" Enter
  wait_for_text "the shell cannot be stopped here; type EXIT to return to VUEX"
  wait_until "a shell prompt after the stop" 10 shell_prompt_shown
  send EXIT Enter
  wait_for_row 1 '^== \[F1=Help\]'
  wait_for_row 25 '^==VUEX manual'
  send Down
  wait_for_row 25 'Line +2:'
  send Escape
  expect_eq "$(exit_status)" 0 "exit status after '$command' in $shell"
  expect_sane_stty
  pass "'$command' in $shell: the shell goes on and EXIT returns"
done

# Under a file size limit of 0 the EXIT scripts cannot be written: a word
# says so, the shell still runs and its own exit returns to the viewer.
start_pane 80 25 sh -c 'ulimit -f 0; exec "$0" "$@"' env SHELL=/bin/sh TMPDIR="$E2E_DIR" "$program"
wait_for_row 25 '^==VUEX manual'
send M-j
wait_for_text "vuex: cannot write the EXIT command: File too large; type exit to return to VUEX"
wait_until "a shell prompt" 10 shell_prompt_shown
ls -d "$E2E_DIR"/vuex-exit.*/* >/dev/null 2>&1 && fail "an EXIT script was left empty or cut"
send exit Enter
wait_for_row 1 '^== \[F1=Help\]'
wait_for_row 25 '^==VUEX manual'
send Down
wait_for_row 25 'Line +2:'
send Escape
expect_eq "$(exit_status)" 0 "exit status after the shell under a file size limit"
ls -d "$E2E_DIR"/vuex-exit.* >/dev/null 2>&1 && fail "the EXIT helper directory was left behind"
pass "a file size limit: the EXIT scripts fail with a word, the viewer lives on"

# A shell that cannot start: why, on the status row over the page, until a
# key (which does nothing else); then the page and its keys as before.
start_pane 80 25 env SHELL=/nonexistent/shell "$program"
wait_for_row 25 '^==VUEX manual'
send M-j
wait_for_rows 1 '^== \[F1=Help\]' 25 '^Cannot start the shell /nonexistent/shell - No such file or directory *$'
wait_for_bells 1
send Space
wait_for_row 25 '^==VUEX manual.*Line +1:'
send Down
wait_for_row 25 'Line +2:'
expect_eq "$(bells)" 1 "the message's beep only: the key that ended it did nothing else"
send Escape
expect_eq "$(exit_status)" 0 "exit status after a shell that could not start"
pass "a shell that cannot start says why until a key, and the viewer runs on"

echo "shell_test: all passed"
