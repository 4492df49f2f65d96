#!/usr/bin/env bash
# Every way out of the Windows document program under wine gives the console
# back as it was (input and output modes, cursor, colours, size, code page):
# Esc, the usage screen, the shell (%COMSPEC%, back with EXIT); Ctrl-C is
# ignored while viewing; output to a file gets a clear message. (wine cannot
# raise Ctrl-Break: GenerateConsoleCtrlEvent refuses it there.)
# Usage: exits_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

. "$(dirname "$0")/lib.sh"

windows_e2e_setup "$@"

numbered_lines 'Line %d' 1 50 >"$E2E_DIR/doc.txt"
build_windows_program doc.txt DOC.EXE Exits 01/01/26

at() { wait_for_row 25 "Line +$1: +50 Col" 20; }
# The console state the feeder saw before the program and after it must agree.
expect_console_restored() {
  wait_for_file records.modes 20
  local before after
  before=$(sed -n 1p "$E2E_DIR/records.modes")
  after=$(sed -n 2p "$E2E_DIR/records.modes")
  expect_eq "$after" "$before" "the console after $1"
  rm -f "$E2E_DIR/records.modes"
}
run() { rm -f "$E2E_DIR/records.modes"; start_pane 80 25 wine console_feeder.exe records DOC.EXE "$@"; }

run
at 1
# Ctrl-C does not end the viewer. (A terminal's Ctrl-C is a signal to the
# whole pane under wine, so the console's own Ctrl-C event is sent instead.)
printf 'ctrl-c\n' >"$E2E_DIR/records"
until [ ! -e "$E2E_DIR/records" ]; do sleep 0.05; done
send Down; at 2
send Escape
expect_eq "$(exit_status 20)" 0 "status after Esc"
expect_console_restored "Esc"
pass "Esc, with Ctrl-C ignored while viewing"

run '/?'
wait_for_text "Command syntax" 20
expect_eq "$(exit_status 20)" 0 "status after the usage screen"
expect_console_restored "the usage screen"
pass "the usage screen"

run
at 1
send M-j
_prompt_shown() { screen | grep -qE '^[A-Z]:\\.*>'; }
wait_until "the command prompt" 20 _prompt_shown
send_literal exit; send Enter
at 1
send Escape
expect_eq "$(exit_status 20)" 0 "status after the shell and Esc"
expect_console_restored "the shell"
pass "Alt-J runs %COMSPEC%, EXIT comes back"

(cd "$E2E_DIR" && wine DOC.EXE >out.txt 2>err.txt </dev/null)
status=$?
expect_eq "$status" 1 "status with output to a file"
grep -qF "standard input and output must be a console" "$E2E_DIR/err.txt" ||
  fail "no clear message with output to a file: $(cat "$E2E_DIR/err.txt")"
(cd "$E2E_DIR" && wine DOC.EXE '/?' >usage.txt </dev/null)
grep -qF "Command syntax" "$E2E_DIR/usage.txt" || fail "the usage lines are not in the file"
pass "output to a file: plain lines, a clear message for viewing"
