#!/usr/bin/env bash
# The Windows document program under wine, in a tmux pane of 80x25, beside the
# Linux build of the same text in a second pane: the same keys go to both and
# the screens must match row for row, characters and colours (first page, Home and End, help, search,
# go-to, marking, Alt-E, a copy to a file and its bytes, Esc).
# Usage: console_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

windows_e2e_setup "$@"

for i in $(seq 1 60); do
  case $i in
    30) echo "line $i with Beta inside" ;;
    45) echo "line $i and bEtA again, then a long tail $(printf 'x%.0s' $(seq 1 100))" ;;
    *) echo "line $i alpha" ;;
  esac
done >"$E2E_DIR/doc.txt"
mkdir -p "$E2E_DIR/linux" "$E2E_DIR/windows"
"$linux_bin/vuex-pack" build "$E2E_DIR/doc.txt" -o "$E2E_DIR/linux/doc" --title "Side by side" --date "12/20/26" \
  >/dev/null 2>&1 || fail "binding the Linux program failed"
"$linux_bin/vuex-pack" build "$E2E_DIR/doc.txt" -o "$E2E_DIR/windows/DOC.EXE" --viewer "$windows_bin/vuex.exe" \
  --title "Side by side" --date "12/20/26" >/dev/null 2>&1 || fail "binding the Windows program failed"

# --target windows finds the same viewer in the build tree (build/bin beside build-win/bin).
if [ "$(cd "$linux_bin/../../build-win/bin" 2>/dev/null && pwd)" = "$(cd "$windows_bin" && pwd)" ]; then
  # The name too, which is the output's by default.
  "$linux_bin/vuex-pack" build "$E2E_DIR/doc.txt" -o "$E2E_DIR/TARGET.EXE" --target windows --name DOC \
    --title "Side by side" --date "12/20/26" >/dev/null 2>&1 || fail "vuex-pack build --target windows failed"
  cmp -s "$E2E_DIR/TARGET.EXE" "$E2E_DIR/windows/DOC.EXE" || fail "--target windows bound another viewer"
  pass "--target windows binds the Windows viewer of the build tree"
fi

# start_side NAME COMMAND...: a session NAME of 80x25 running the command in
# $E2E_DIR/NAME; its exit status goes to $E2E_DIR/NAME/status.
start_side() {
  local name=$1
  shift
  cat >"$E2E_DIR/$name/run.sh" <<'SCRIPT'
#!/bin/sh
cd "$(dirname "$0")" || exit 99
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX
"$@"
echo $? > status.tmp && mv status.tmp status
exec sleep 3600
SCRIPT
  chmod +x "$E2E_DIR/$name/run.sh"
  tm new-session -d -s "$name" -x 80 -y 25 "$(printf '%q ' "$E2E_DIR/$name/run.sh" "$@")" || fail "cannot start $name"
}

side_screen() { tm capture-pane -p -t "$1"; }
# The colours of every cell (see cells.py): the attribute bytes as each console shows them.
side_colours() {
  local contrast=()
  [ "$1" = windows ] && contrast=(--contrast)
  tm capture-pane -p -e -t "$1" | python3 "$here/cells.py" "${contrast[@]}"
}
both() { tm send-keys -t linux "$@"; tm send-keys -t windows "$@"; }
both_literal() { tm send-keys -t linux -l "$1"; tm send-keys -t windows -l "$1"; }
_same_screens() {
  [ "$(side_screen linux)" = "$(side_screen windows)" ] && [ "$(side_colours linux)" = "$(side_colours windows)" ]
}
show_differences() {
  diff <(side_screen linux) <(side_screen windows) >&2
  diff <(side_colours linux) <(side_colours windows) | head -c 2000 >&2
}
_side_row_matches() { side_screen "$1" | sed -n "${2}p" | grep -qE -- "$3"; }

# settle WHAT LINUX_ROW REGEX: the Linux pane reaches the state, then the
# Windows pane must show the very same rows.
settle() {
  E2E_PANE=linux wait_until "Linux: $1" 10 _side_row_matches linux "$2" "$3"
  local deadline=$(($(date +%s) + 20))
  until _same_screens; do
    if [ "$(date +%s)" -ge $deadline ]; then
      show_differences
      E2E_PANE=windows fail "the Windows screen differs from the Linux one after: $1"
    fi
    sleep 0.1
  done
  pass "$1: the same 25 rows in the same colours"
}

# The Linux program in the terminal's own 16 colours, as wine's console shows
# the attribute bytes (not the VGA palette it would choose on this terminal).
start_side linux env VUEX_PALETTE=terminal "$E2E_DIR/linux/doc"
start_side windows wine "$E2E_DIR/windows/DOC.EXE"
status_top() { echo "^==Side by side .* Line {1,5}$1:   60 Col "; }
# The first start of wine may set up its configuration: allow for it.
E2E_PANE=windows wait_until "the Windows program's first page" 90 _side_row_matches windows 25 "$(status_top 1)"
settle "the first page" 25 "$(status_top 1)"

# Home and End as ESC [H and ESC [F (tmux's own ESC [1~ and ESC [4~ do not reach wine's console).
both_literal $'\e[F'; settle "End" 25 "$(status_top 40)"
both_literal $'\e[H'; settle "Home" 25 "$(status_top 1)"
both PgDn; settle "PgDn" 25 "$(status_top 21)"

both F1; settle "the help screen" 18 '^Press a key to return to document$'
both x; settle "back from help" 25 "$(status_top 21)"

both /; settle "the search prompt" 25 '^Search for what character string\?$'
both_literal beta; both Enter; settle "a search" 25 "$(status_top 30)"
both F3; settle "F3" 25 "$(status_top 45)"
both_literal $'\e[F'; both Right Right Tab; settle "sideways" 25 'Col {3,4}11:'
both C-Left; settle "Ctrl-Left" 25 'Col {4}1:'

both G; settle "the go-to prompt" 25 '^Goto which line\?$'
both_literal 12; both Enter; settle "go to line 12" 25 "$(status_top 12)"

both M-m; both Down Down; both M-b; settle "marking lines 12 to 36" 25 "$(status_top 14)"
both F1; settle "help with the marked range" 16 '^Current line range marked: +12 to +36$'
both x; settle "back from help" 25 "$(status_top 14)"

both M-c; settle "the copy question" 25 '^COPY <F>ile, <M>arked text, or <S>creen'
both m; settle "the file name prompt" 25 '^Enter file name to write to\?$'
both_literal out.txt; both Enter; settle "the copy" 25 "$(status_top 14)"
E2E_PANE=windows wait_for_file windows/OUT.TXT
E2E_PANE=linux wait_for_file linux/OUT.TXT
cmp -s "$E2E_DIR/linux/OUT.TXT" "$E2E_DIR/windows/OUT.TXT" || fail "the copies differ"
expected=$(sed -n '12,36p' "$E2E_DIR/doc.txt" | sed 's/$/\r/' | head -c -1 | od -An -tx1)
[ "$expected" = "$(od -An -tx1 <"$E2E_DIR/windows/OUT.TXT")" ] || fail "the Windows copy is not lines 12 to 36"
pass "the copy has the same bytes"

# Alt-E: 43 or 50 rows only where the console can show them; in a 25-row pane
# both keep 25 rows and say the same.
both M-e; settle "Alt-E in a 25-row pane" 25 "."

both Escape
E2E_PANE=linux wait_for_file linux/status
E2E_PANE=windows wait_for_file windows/status 20
expect_eq "$(cat "$E2E_DIR/windows/status")" "$(cat "$E2E_DIR/linux/status")" "exit status after Esc"
_same_screens || { show_differences; E2E_PANE=windows fail "the final screens differ"; }
pass "Esc leaves both with the same final screen"
