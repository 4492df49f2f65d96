# Shared helpers for the end-to-end tests: a private tmux server, a pane running
# one command, keys in, screens out, waits with deadlines, exit status capture.
# Source it (it turns on set -u), then call e2e_setup, or e2e_init where the
# test finds its own programs. Every helper fails the test loudly.

set -u

E2E_SOCKET="vuex-e2e-$$"
E2E_DIR=""
E2E_PANE="vuexe2e"
E2E_FAILED=0

tm() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  [ -n "$E2E_DIR" ] && rm -rf "$E2E_DIR"
}

# e2e_init: a scratch directory and a tmux server with our options.
e2e_init() {
  command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vuex-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  # A placeholder session keeps the server up between test panes.
  tm new-session -d -s keep -x 80 -y 25 "exec sleep 3600" || fail "cannot start tmux"
  tm set -g status off
  tm set -sg escape-time 10
  tm set -g set-clipboard on
  tm set -g remain-on-exit off
  # Every bell a pane rings is counted (see bells).
  tm set-hook -g alert-bell "run-shell 'echo bell >> $E2E_DIR/bells'"
}

# e2e_setup BIN_DIR [PROGRAM...]: $bin is BIN_DIR, which must hold every
# program named (vuex and vuex-pack when none is), then e2e_init.
e2e_setup() {
  bin=${1:?usage: $(basename "$0") BIN_DIR}
  shift
  [ $# -gt 0 ] || set -- vuex vuex-pack
  local program
  for program in "$@"; do
    [ -x "$bin/$program" ] || { echo "FAIL: $bin/$program is missing; build the $program target" >&2; exit 1; }
  done
  e2e_init
}

# build_document NAME TITLE DATE [OPTION...]: binds $E2E_DIR/NAME.txt with the
# viewer in $bin into the document program $E2E_DIR/NAME.
build_document() {
  local name=$1 title=$2 date=$3
  shift 3
  "$bin/vuex-pack" build "$E2E_DIR/$name.txt" -o "$E2E_DIR/$name" --viewer "$bin/vuex" \
    --title "$title" --date "$date" "$@" >/dev/null || fail "vuex-pack build failed"
}

# numbered_lines FORMAT FIRST LAST: a document's lines, FORMAT (a printf
# format with one %d) for each number from FIRST to LAST.
numbered_lines() {
  local i
  for i in $(seq "$2" "$3"); do printf -- "$1\n" "$i"; done
}

# fail MESSAGE: print the message and the current screen, end the test.
fail() {
  echo "FAIL: $*" >&2
  if tm has-session -t "$E2E_PANE" 2>/dev/null; then
    echo "---- screen ----" >&2
    tm capture-pane -p -t "$E2E_PANE" | cat -A | sed 's/\$$//' >&2
    echo "----------------" >&2
  fi
  exit 1
}

pass() { echo "ok: $*"; }

# start_pane COLS ROWS COMMAND [ARGS...]: a fresh pane of that size running the
# command with TERM=xterm-256color in a UTF-8 locale. When the command ends,
# its exit status goes to $E2E_DIR/status, `stty -a` to $E2E_DIR/stty, and the
# pane shows the prompt "PROMPT> " at the cursor, as a shell would.
start_pane() {
  local cols=$1 rows=$2
  shift 2
  tm kill-session -t "$E2E_PANE" 2>/dev/null || true
  rm -f "$E2E_DIR/status" "$E2E_DIR/stty" "$E2E_DIR/pid" "$E2E_DIR/bells"
  cat >"$E2E_DIR/run.sh" <<'EOF'
#!/bin/sh
dir=$(dirname "$0")
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX
cd "$dir" || exit 99
sh -c 'echo $$ > pid; exec "$@"' sh "$@"
echo $? > status.tmp && mv status.tmp status
stty -a > stty 2>&1
printf 'PROMPT> '
exec sleep 3600
EOF
  chmod +x "$E2E_DIR/run.sh"
  local quoted
  quoted=$(printf '%q ' "$E2E_DIR/run.sh" "$@")
  tm new-session -d -s "$E2E_PANE" -x "$cols" -y "$rows" "$quoted" || fail "cannot start the pane"
  wait_for_file pid
}

# The pid of the command started in the pane.
pane_command_pid() { cat "$E2E_DIR/pid"; }

send() { tm send-keys -t "$E2E_PANE" "$@"; }
send_literal() { tm send-keys -t "$E2E_PANE" -l "$1"; }

screen() { tm capture-pane -p -t "$E2E_PANE"; }
screen_colors() { tm capture-pane -p -e -t "$E2E_PANE"; }
# row N: line N (from 1) of the screen.
row() { screen | sed -n "${1}p"; }
pane_format() { tm display-message -p -t "$E2E_PANE" "$1"; }

# wait_until DESCRIPTION SECONDS COMMAND...: poll the command until it succeeds.
wait_until() {
  local what=$1 seconds=$2
  shift 2
  local deadline=$(($(date +%s%N) / 1000000 + seconds * 1000))
  while ! "$@"; do
    if [ $(($(date +%s%N) / 1000000)) -ge $deadline ]; then
      fail "timed out after ${seconds}s waiting for: $what"
    fi
    sleep 0.05
  done
}

_screen_has() { screen | grep -qF -- "$1"; }
_row_matches() { row "$1" | grep -qE -- "$2"; }
_file_exists() { [ -s "$E2E_DIR/$1" ]; }

# wait_for_text TEXT [SECONDS]: the fixed text appears anywhere on the screen.
wait_for_text() { wait_until "text '$1'" "${2:-10}" _screen_has "$1"; }
# wait_for_row N REGEX [SECONDS]: row N matches the extended regular expression.
wait_for_row() { wait_until "row $1 to match '$2'" "${3:-10}" _row_matches "$1" "$2"; }
wait_for_file() { wait_until "file $1" "${2:-10}" _file_exists "$1"; }
# wait_for_rows N REGEX N REGEX ...: every row given matches its regex at once
# (after a resize the terminal may show the old rows moved for a while).
_rows_match() {
  while [ $# -ge 2 ]; do _row_matches "$1" "$2" || return 1; shift 2; done
}
wait_for_rows() { wait_until "rows $* to match" 10 _rows_match "$@"; }

# exit_status: waits for the command to end and prints its status.
exit_status() {
  wait_for_file status "${1:-10}"
  cat "$E2E_DIR/status"
}

# How many bells the current pane has rung. tmux counts them a little
# later than they come: wait for a count with wait_for_bells.
bells() { if [ -f "$E2E_DIR/bells" ]; then wc -l <"$E2E_DIR/bells"; else echo 0; fi; }
_bells_are() { [ "$(bells)" -eq "$1" ]; }
wait_for_bells() { wait_until "$1 bell(s)" "${2:-10}" _bells_are "$1"; }

# The colour codes (SGR 30-38, 40-48, 90-97, 100-107) that row N holds as
# tmux shows it; nothing for a row in the terminal's own colours.
row_color_codes() {
  screen_colors | sed -n "${1}p" | grep -oE $'\e\\[[0-9;]*m' | sed -E $'s/^\e\\[//; s/m$//' | tr ';' '\n' |
    grep -xE '3[0-8]|4[0-8]|9[0-7]|10[0-7]' || true
}
expect_plain_row() {  # expect_plain_row N MESSAGE
  [ -z "$(row_color_codes "$1")" ] || fail "$2 (row $1 has colours: $(screen_colors | sed -n "${1}p" | cat -v))"
}

expect_row() {  # expect_row N REGEX MESSAGE
  row "$1" | grep -qE -- "$2" || fail "$3 (row $1 is '$(row "$1")', expected /$2/)"
}

expect_eq() {  # expect_eq ACTUAL EXPECTED MESSAGE
  [ "$1" = "$2" ] || fail "$3 (got '$1', expected '$2')"
}

# mouse_reports_off: waits, polling without pause, until the pane's program
# has switched mouse reporting off, so that a report sent next is one the
# terminal had sent just before it saw the switch.
mouse_reports_off() {
  local deadline=$(($(date +%s) + 10))
  until [ "$(pane_format '#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}')" = 000 ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "mouse reporting stayed on"
  done
}
# expect_no_mouse_garbage PROMPT: no mouse report, nor its echo, on the
# screen from the shell's prompt (the first row holding that text) on.
expect_no_mouse_garbage() {
  local shown
  shown=$(screen | sed -n "\|$1|,\$p")
  [ -n "$shown" ] || fail "no prompt '$1' on the screen"
  if echo "$shown" | grep -qE '\^\[|\[<[0-9]|\[M'; then fail "a mouse report reached the shell: $shown"; fi
}

# The terminal modes after the program: canonical input and echo back on.
expect_sane_stty() {
  wait_for_file stty
  grep -qE '(^|[ ;])icanon([ ;]|$)' "$E2E_DIR/stty" || fail "icanon is off after the program: $(cat "$E2E_DIR/stty")"
  grep -qE '(^|[ ;])echo([ ;]|$)' "$E2E_DIR/stty" || fail "echo is off after the program: $(cat "$E2E_DIR/stty")"
  grep -qE '(^|[ ;])isig([ ;]|$)' "$E2E_DIR/stty" || fail "isig is off after the program"
}

# No mode of the program is left on in the pane: no alternate screen, no
# mouse reporting, cursor visible, cursor keys and keypad back in normal mode.
expect_modes_restored() {
  local flags
  flags=$(pane_format '#{alternate_on} #{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
  expect_eq "$flags" "0 0 0 0 0 1 0 0" "terminal modes after leaving (alternate mouse-any mouse-button mouse-standard sgr cursor cursor-keys keypad)"
}
