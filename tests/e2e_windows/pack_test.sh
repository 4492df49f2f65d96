#!/usr/bin/env bash
# vuex-pack.exe under wine: builds from a folder whose name lies beyond any
# ANSI code page, `info` reads the .exe, `extract` gives the lines back, and
# the bound program shows them.
# Usage: pack_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"

windows_bin=${2:?usage: pack_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR}
command -v wine >/dev/null || fail "wine is not installed"
export WINEDEBUG=-all
e2e_init

folder="Grüße 日本"
mkdir -p "$E2E_DIR/$folder"
printf 'first line\nzweite Zeile: Grüße\n' >"$E2E_DIR/$folder/notes.txt"
cp "$windows_bin/vuex.exe" "$windows_bin/vuex-pack.exe" "$E2E_DIR/"
pack() { (cd "$E2E_DIR" && wine vuex-pack.exe "$@" </dev/null); }

pack build "$folder\\notes.txt" -o "$folder\\NOTES.EXE" --title "Notes" --date 12/20/26 >/dev/null 2>&1 ||
  fail "vuex-pack.exe build from \"$folder\" failed"
[ -s "$E2E_DIR/$folder/NOTES.EXE" ] || fail "no NOTES.EXE in \"$folder\""
info=$(pack info "$folder\\NOTES.EXE" | tr -d '\r')
grep -qx "title: Notes" <<<"$info" || fail "info of NOTES.EXE: $info"
grep -qx "lines: 2" <<<"$info" || fail "info of NOTES.EXE: $info"
lines=$(pack extract "$folder\\NOTES.EXE" -o - | tr -d '\r')
expect_eq "$lines" $'first line\nzweite Zeile: Grüße' "the lines extract gives back"
pass "vuex-pack.exe builds, reads and extracts in a folder beyond the ANSI code page"

start_pane 80 25 sh -c "cd \"\$1\" && exec wine NOTES.EXE" sh "$E2E_DIR/$folder"
wait_for_row 25 "^==Notes .* Line +1: +2 Col" 20
expect_row 3 "^zweite Zeile: Grüße" "the second line on the screen"
send Escape
expect_eq "$(exit_status 20)" 0 "status after Esc"
pass "the bound program shows its text"
