#!/usr/bin/env bash
# vuex-pack.exe under wine: builds from a folder whose name lies beyond any
# ANSI code page, `info` reads the .exe, `extract` gives the lines back with
# CR LF, and the bound program shows them; --target linux finds the Linux
# viewer or says how to name it; a Windows program named without .exe is
# warned of by both builders; a web page is bound, read, patched and
# extracted; emblem -o - keeps its bytes; the help points to the README.
# Usage: pack_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

. "$(dirname "$0")/lib.sh"

windows_e2e_setup "$@"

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
printf 'first line\r\nzweite Zeile: Grüße\r\n' >"$E2E_DIR/crlf.txt"
printf 'first line\nzweite Zeile: Grüße\n' >"$E2E_DIR/lf.txt"
pack extract "$folder\\NOTES.EXE" -o - >"$E2E_DIR/out.txt"
cmp -s "$E2E_DIR/out.txt" "$E2E_DIR/crlf.txt" || fail "extract to standard output: $(od -c "$E2E_DIR/out.txt")"
pack extract "$folder\\NOTES.EXE" -o "$folder\\back.txt" || fail "extract -o failed"
cmp -s "$E2E_DIR/$folder/back.txt" "$E2E_DIR/crlf.txt" || fail "extract -o: $(od -c "$E2E_DIR/$folder/back.txt")"
pack extract "$folder\\NOTES.EXE" --line-ends lf >"$E2E_DIR/out.txt"
cmp -s "$E2E_DIR/out.txt" "$E2E_DIR/lf.txt" || fail "extract --line-ends lf: $(od -c "$E2E_DIR/out.txt")"
"$linux_bin/vuex-pack" extract "$E2E_DIR/$folder/NOTES.EXE" >"$E2E_DIR/out.txt"
cmp -s "$E2E_DIR/out.txt" "$E2E_DIR/lf.txt" || fail "the Linux extract: $(od -c "$E2E_DIR/out.txt")"
pass "vuex-pack.exe builds, reads and extracts in a folder beyond the ANSI code page, CR LF by default"

# Standard output takes a block's bytes as they are: byte 10 stays one byte.
{ echo "code 10"; for _ in $(seq 16); do echo "....#.#."; done; echo "text 10"; } >"$E2E_DIR/ten.txt"
pack emblem ten.txt -o - >"$E2E_DIR/ten.win"
"$linux_bin/vuex-pack" emblem "$E2E_DIR/ten.txt" -o - >"$E2E_DIR/ten.linux"
cmp -s "$E2E_DIR/ten.win" "$E2E_DIR/ten.linux" || fail "emblem -o - changed the block: $(od -c "$E2E_DIR/ten.win")"
pass "vuex-pack.exe emblem -o - writes the block's bytes as they are"

help=$(pack --help | tr -d '\r')
grep -q "VUEX's README.md tells" <<<"$help" || fail "vuex-pack.exe --help: $help"
grep -q "man vuex-pack" <<<"$help" && fail "vuex-pack.exe --help points to man: $help"
expect_eq "$(pack --version | tr -d '\r')" "$("$linux_bin/vuex-pack" --version)" "vuex-pack.exe --version"
pass "vuex-pack.exe --help points to the README, --version as on Linux"

# --target linux: without a Linux viewer beside it, a refusal naming --viewer; with one, a Linux program.
pack build lf.txt -o notes --target linux --name NOTES --title Notes --date 12/20/26 >/dev/null 2>"$E2E_DIR/err.txt"
expect_eq "$?" 1 "status of --target linux without a Linux viewer"
refusal=$(tr -d '\r' <"$E2E_DIR/err.txt")
grep -q "^vuex-pack: cannot find the Linux viewer vuex (no .*); name it with --viewer FILE$" <<<"$refusal" ||
  fail "--target linux without a Linux viewer: $refusal"
[ ! -e "$E2E_DIR/notes" ] || fail "--target linux wrote a program without a viewer"
cp "$linux_bin/vuex" "$E2E_DIR/vuex"
pack build lf.txt -o notes --target linux --name NOTES --title Notes --date 12/20/26 >/dev/null 2>"$E2E_DIR/err.txt" ||
  fail "--target linux beside a Linux viewer: $(cat "$E2E_DIR/err.txt")"
[ ! -s "$E2E_DIR/err.txt" ] || fail "--target linux warned: $(cat "$E2E_DIR/err.txt")"
"$linux_bin/vuex-pack" build "$E2E_DIR/lf.txt" -o "$E2E_DIR/notes-linux" --viewer "$linux_bin/vuex" --name NOTES \
  --title Notes --date 12/20/26 2>/dev/null || fail "the Linux builder failed"
cmp -s "$E2E_DIR/notes" "$E2E_DIR/notes-linux" || fail "--target linux bound another program than the Linux builder"
pass "vuex-pack.exe --target linux refuses without a Linux viewer and binds the one beside it"

# A Windows program named without .exe: a warning from either builder, the program written all the same.
warning="is a Windows program, and its name does not end in .exe: cmd.exe does not run it by that name"
pack build lf.txt -o notes-win --name NOTES --title Notes --date 12/20/26 2>"$E2E_DIR/err.txt" >/dev/null ||
  fail "build -o notes-win"
grep -qF "vuex-pack: warning: notes-win $warning" "$E2E_DIR/err.txt" || fail "vuex-pack.exe: $(cat "$E2E_DIR/err.txt")"
"$linux_bin/vuex-pack" build "$E2E_DIR/lf.txt" -o "$E2E_DIR/notes-win2" --viewer "$windows_bin/vuex.exe" \
  --name NOTES --title Notes --date 12/20/26 2>"$E2E_DIR/err.txt" || fail "the Linux builder -o notes-win2"
grep -qF "vuex-pack: warning: $E2E_DIR/notes-win2 $warning" "$E2E_DIR/err.txt" ||
  fail "the Linux builder: $(cat "$E2E_DIR/err.txt")"
cmp -s "$E2E_DIR/notes-win" "$E2E_DIR/notes-win2" || fail "the two builders bound different programs"
pass "both builders warn of a Windows program named without .exe"

# A web page: a small wasm viewer (the Linux viewer's defaults block in its
# data, then the image end's marker) in a page; vuex-pack.exe binds, reads,
# patches and extracts it, and binds the same page as the Linux builder.
python3 - "$linux_bin/vuex" "$E2E_DIR/vuex.html" <<'PAGE'
import base64, gzip, sys
viewer = open(sys.argv[1], "rb").read()
at = viewer.index(b"<0>=<<")
block = viewer[at:at + 112]
def leb(n):
    out = bytearray()
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n: return bytes(out)
def section(id, body): return bytes([id]) + leb(len(body)) + body
data = b"\x01\x00\x41\x80\x08\x0b" + leb(len(block)) + block  # one segment at 1024
wasm = b"\0asm\1\0\0\0" + section(5, b"\x01\x00\x01") + section(11, data) + b"\x00\x0f\x0evuex-image-end"
payload = base64.b64encode(gzip.compress(wasm, mtime=0)).decode()
open(sys.argv[2], "w").write('<!DOCTYPE html>\n<html><body>\n<script type="application/octet-stream" '
                             'id="vuex-program">' + payload + '</script>\n<script>/* loader */</script>\n</body></html>\n')
PAGE
pack build lf.txt -o notes.html --viewer vuex.html --name NOTES --title Notes --date 12/20/26 2>"$E2E_DIR/err.txt" ||
  fail "vuex-pack.exe build into a page: $(cat "$E2E_DIR/err.txt")"
[ ! -s "$E2E_DIR/err.txt" ] || fail "vuex-pack.exe build into a page warned: $(cat "$E2E_DIR/err.txt")"
"$linux_bin/vuex-pack" build "$E2E_DIR/lf.txt" -o "$E2E_DIR/notes-linux.html" --viewer "$E2E_DIR/vuex.html" \
  --name NOTES --title Notes --date 12/20/26 || fail "the Linux builder into a page"
cmp -s "$E2E_DIR/notes.html" "$E2E_DIR/notes-linux.html" || fail "the two builders wrote different pages"
pack patch notes.html --title "Web notes" >/dev/null 2>&1 || fail "vuex-pack.exe patch of a page"
info=$(pack info notes.html | tr -d '\r')
grep -qx "title: Web notes" <<<"$info" || fail "info of the page: $info"
grep -q "^web_page: program file of [0-9]* bytes, gzip-compressed to [0-9]*$" <<<"$info" || fail "info of the page: $info"
pack extract notes.html -o - >"$E2E_DIR/out.txt"
cmp -s "$E2E_DIR/out.txt" "$E2E_DIR/crlf.txt" || fail "extract of the page: $(od -c "$E2E_DIR/out.txt")"
expect_eq "$("$linux_bin/vuex-pack" info "$E2E_DIR/notes.html" | sed -n 's/^title: //p')" "Web notes" "the patched page on Linux"
pass "vuex-pack.exe builds, patches, reads and extracts a web page, the same page as the Linux builder"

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
# One wine program per pane: a second one's console may repaint the screen and
# wipe what the first one wrote.
start_pane 80 25 sh -c 'cd "$1" && wine vuex-pack.exe info UBER.EXE' sh "$E2E_DIR"
wait_for_text "title: Über" 30
start_pane 80 25 sh -c 'cd "$1" && wine vuex-pack.exe info Ü.exe' sh "$E2E_DIR"
wait_for_text "cannot read Ü.exe" 30
pass "vuex-pack.exe writes names beyond ASCII to a console as their characters"
