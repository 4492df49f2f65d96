#!/usr/bin/env bash
# Host names beyond ASCII under wine, beside the Linux build: the plain line
# before the screen names the settings file as the characters it is; on the
# PC screen a name is in code page 437, upper-cased as MS-DOS does.
# Usage: host_names_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"

linux_bin=${1:?usage: host_names_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR}
windows_bin=${2:?usage: host_names_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR}
command -v wine >/dev/null || fail "wine is not installed"
export WINEDEBUG=-all
e2e_init

# The program in Bücher with its settings file, started from the working folder Bär Åö.
program_folder="$E2E_DIR/Bücher"
work="$E2E_DIR/Bär Åö"
mkdir -p "$program_folder" "$work"
printf 'one\ntwo\n' >"$E2E_DIR/doc.txt"
"$linux_bin/vuex-pack" build "$E2E_DIR/doc.txt" -o "$program_folder/NOTES.EXE" --viewer "$windows_bin/vuex.exe" \
  --title "Names" --date "12/20/26" >/dev/null || fail "binding the Windows program failed"
# One invalid record keeps the "Using" line on the screen during its pause.
printf 'NOT-A-RECORD\r\n' >"$program_folder/VUEX.INI"
# A read-only file that a copy cannot replace, so that its name stays on the status row.
printf 'old\r\n' >"$work/ro.txt"
chmod a-w "$work/ro.txt"

# A folder as wine's drive Z: names it, a to z in capitals.
dos_form() { printf 'Z:%s' "$1" | tr '/a-z' '\\A-Z'; }
start_pane 80 25 sh -c 'cd "$1" && exec wine ../Bücher/NOTES.EXE' sh "$work"
wait_for_text "Invalid record type in VUEX.INI: NOT-A-RECORD" 20
screen | grep -qF "Using $(dos_form "$program_folder")\\VUEX.INI..." ||
  fail "the 'Using' line is not the folder's own characters: $(screen)"
pass "the plain line names the settings file as its characters"

send Enter
wait_for_row 25 "^==Names" 20
send M-c; wait_for_text "<F>ile" 10
send f; wait_for_text "Enter file name to write to?" 10
send_literal "ro.txt"; send Enter
wait_for_text "File already exists" 10
send o
# The folder on the PC screen: ä, Å and ö in code page 437, upper-cased to Ä, Å, Ö.
wait_for_text "Cannot write $(dos_form "$E2E_DIR")\\BÄR ÅÖ\\RO.TXT - " 10
pass "a name on the status row is in code page 437, upper-cased as MS-DOS does"
wait_for_row 25 "^==Names" 10  # the message stays at most 5 s
send Escape
expect_eq "$(exit_status 20)" 0 "status after Esc"
