#!/usr/bin/env bash
# Output destinations in a real terminal: a print spooler that never takes
# the job is stopped with Esc, and SIGTERM still ends the viewer while it
# waits, with the terminal given back.
# Usage: destinations_test.sh BIN_DIR

set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

bin=${1:?usage: destinations_test.sh BIN_DIR}
e2e_init

seq 1 50 | sed 's/^/printed line /' >"$E2E_DIR/doc.txt"
"$bin/vuex-pack" build "$E2E_DIR/doc.txt" -o "$E2E_DIR/doc" --title "Printing" --date "12/20/26" >/dev/null ||
  fail "vuex-pack build failed"

# An lp that reads nothing and never ends, found on PATH.
mkdir -p "$E2E_DIR/spool"
cat >"$E2E_DIR/spool/lp" <<'EOF2'
#!/bin/sh
echo $$ > "$(dirname "$0")/lp.pid"
exec sleep 3600
EOF2
chmod +x "$E2E_DIR/spool/lp"

status_top='^==Printing .* Line {1,5}1:   50 Col '

# ---- Esc stops the job ------------------------------------------------------
start_pane 80 25 env "PATH=$E2E_DIR/spool:$PATH" "$E2E_DIR/doc"
wait_for_row 25 "$status_top"
send C-f
wait_for_file spool/lp.pid
send Escape
wait_for_row 25 '^Cannot write LPT1: - the print job was stopped' 5
lp_pid=$(cat "$E2E_DIR/spool/lp.pid")
sleep 0.3
kill -0 "$lp_pid" 2>/dev/null && fail "the stopped spooler is still running"
send Escape   # the message ends with a key
wait_for_row 25 "$status_top"
pass "Esc stops a spooler that never takes the job, and the view stays"

# ---- SIGTERM ends the viewer while it waits ---------------------------------
rm -f "$E2E_DIR/spool/lp.pid"
start_pane 80 25 env "PATH=$E2E_DIR/spool:$PATH" "$E2E_DIR/doc"
wait_for_row 25 "$status_top"
send C-f
wait_for_file spool/lp.pid
kill -s TERM "$(pane_command_pid)"
code=$(exit_status 5)
expect_eq "$code" "143" "exit status after SIGTERM while the spooler is waited for"
expect_sane_stty
expect_modes_restored
kill "$(cat "$E2E_DIR/spool/lp.pid")" 2>/dev/null || true
pass "SIGTERM ends the viewer while it waits for the spooler, terminal restored"
