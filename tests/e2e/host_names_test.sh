#!/usr/bin/env bash
# Host names beyond ASCII in a real terminal: the plain line before the
# screen names the settings file as the characters it is; on the PC screen a
# name is in code page 437, upper-cased as MS-DOS does (the tmux pane shows
# each byte as its code page 437 glyph).
# Usage: host_names_test.sh BIN_DIR

set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

bin=${1:?usage: host_names_test.sh BIN_DIR}
e2e_init

if ls -a / | grep -qix 'vuex.ini'; then
  echo "skipped: this machine has a VUEX.INI in its root folder, which is read first"
  exit 0
fi

# The program in Bücher with its settings file, started from the working folder Bär Åö.
program_folder="$E2E_DIR/Bücher"
work="$E2E_DIR/Bär Åö"
mkdir -p "$program_folder" "$work"
printf 'one\ntwo\n' >"$E2E_DIR/doc.txt"
"$bin/vuex-pack" build "$E2E_DIR/doc.txt" -o "$program_folder/notes" --viewer "$bin/vuex" \
  --title "Names" --date "12/20/26" >/dev/null || fail "vuex-pack build failed"
# One invalid record keeps the "Using" line on the screen during its pause.
printf 'NOT-A-RECORD\r\n' >"$program_folder/VUEX.INI"
chmod 600 "$program_folder/VUEX.INI"
# A pipe that no program reads: a copy to it fails, and its name stays on the status row.
mkfifo "$work/pipe"

# A folder as the viewer names it, a to z in capitals.
dos_form() { printf 'C:%s' "$1" | tr '/a-z' '\\A-Z'; }
start_pane 80 25 sh -c 'cd "$1" && exec ../Bücher/notes' sh "$work"
wait_for_text "Invalid record type in VUEX.INI: NOT-A-RECORD" 10
screen | grep -qF "Using $(dos_form "$program_folder")\\VUEX.INI..." ||
  fail "the 'Using' line is not the folder's own characters: $(screen)"
pass "the plain line names the settings file as its characters"

send Enter
wait_for_row 25 "^==Names" 10
send M-c; wait_for_text "<F>ile" 10
send f; wait_for_text "Enter file name to write to?" 10
send_literal "pipe"; send Enter
wait_for_text "File already exists" 10
send o
# The folder on the PC screen: ä, Å and ö in code page 437, upper-cased to Ä, Å, Ö.
wait_for_text "Cannot write $(dos_form "$E2E_DIR")\\BÄR ÅÖ\\PIPE. - no program reads from it" 10
pass "a name on the status row is in code page 437, upper-cased as MS-DOS does"
wait_for_row 25 "^==Names" 10  # the message stays at most 5 s
send Escape
expect_eq "$(exit_status 10)" 0 "status after Esc"
