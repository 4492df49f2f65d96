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

# ---- one text of every class binds alike on both platforms ------------------
# Curly, low and angle quotes, dashes, signs, ligatures, accents that code page
# 437 lacks or holds, compatibility forms, an accent written apart and a
# zero-width space (nothing), and characters that nothing stands for ("?").
linux_bin=${1:?usage: pack_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR}
{
  printf 'quotes: ‘single’ “double” „low“ ‹angle›\r\n'
  printf 'dashes: em—en–hyphen‐minus−\r\n'
  printf 'signs: … © ® ™ € ≠ ≢ ¾ ①\r\n'
  printf 'letters: œ Œ š ł ǘ Å ﬁ Ａ 𝐀 ŋ ɓ\r\n'
  printf 'apart: e\xcc\x81 zero\xe2\x80\x8bwidth\r\n'  # a combining acute, a zero-width space
  printf 'none: 文 😀\r\n'
} >"$E2E_DIR/classes.txt"
"$linux_bin/vuex-pack" build "$E2E_DIR/classes.txt" -o "$E2E_DIR/classes-linux" --viewer "$linux_bin/vuex" \
  --title Classes --date 12/20/26 >/dev/null 2>"$E2E_DIR/classes-linux.err" || fail "vuex-pack build of the classes failed"
pack build classes.txt -o CLASSES.EXE --title Classes --date 12/20/26 >/dev/null 2>"$E2E_DIR/classes-windows.err" ||
  fail "vuex-pack.exe build of the classes failed: $(cat "$E2E_DIR/classes-windows.err")"
# The appended blocks, from the end of each viewer's image: logo, document header, line table, text.
appended() { tail -c +$(($2 + 1)) "$1"; }
linux_end=$("$linux_bin/vuex-pack" info "$E2E_DIR/classes-linux" | sed -n 's/^image_end: //p')
windows_end=$(pack info CLASSES.EXE | tr -d '\r' | sed -n 's/^image_end: //p')
[ -n "$linux_end" ] && [ -n "$windows_end" ] || fail "no image_end from info"
cmp <(appended "$E2E_DIR/classes-linux" "$linux_end") <(appended "$E2E_DIR/CLASSES.EXE" "$windows_end") ||
  fail "the document blocks differ between vuex-pack and vuex-pack.exe"
expected=$(printf '%s\n' "quotes: 'single' \"double\" ,,low\" <angle>" 'dashes: em--en-hyphen-minus-' \
  'signs: ... (C) (R) (TM) EUR != !≡  3/4  (1)' 'letters: oe OE s l ü Å fi A A ng b' 'apart: e zerowidth' 'none: ? ?')
expect_eq "$("$linux_bin/vuex-pack" extract "$E2E_DIR/classes-linux" -o -)" "$expected" "the classes as bound"
count() { grep -o '[0-9]* characters that code page 437 lacks changed' "$1"; }
expect_eq "$(count "$E2E_DIR/classes-windows.err")" "$(count "$E2E_DIR/classes-linux.err")" "the count of changed characters"
pass "one text of every class gives the same document block on Linux and Windows"

# ---- names beyond ASCII: the default title, and a console's text -----------
printf 'x\n' >"$E2E_DIR/Nötes 文.txt"
pack build "Nötes 文.txt" -o UBER.EXE >/dev/null 2>&1 || fail "vuex-pack.exe build from Nötes 文.txt failed"
expect_eq "$(pack info UBER.EXE | tr -d '\r' | sed -n 's/^title: //p')" "Nötes ?.txt" "the default title from a name beyond ASCII"
pack patch UBER.EXE --title "Über" >/dev/null 2>&1 || fail "vuex-pack.exe patch --title failed"
start_pane 80 25 sh -c 'cd "$1" && wine vuex-pack.exe info UBER.EXE; wine vuex-pack.exe info Ü.exe' sh "$E2E_DIR"
wait_for_text "cannot read Ü.exe" 30
wait_for_text "title: Über"
pass "vuex-pack.exe writes names beyond ASCII to a console as their characters"
