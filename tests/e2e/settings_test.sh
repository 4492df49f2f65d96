#!/usr/bin/env bash
# Which settings file the viewer reads, in a real terminal: names that only
# look like VUEX.INI are never read, the program's own folder is its own and
# not a sibling differing in case, case twins are named, and a file that
# someone else could have put or swapped is ignored with a line.
# Every file read here holds one invalid record, so that its name stays on
# the screen during the pause; a key ends the pause and, as the viewer's
# first command, Esc then ends the viewer.
# Usage: settings_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

if ls -a / | grep -qix 'vuex.ini'; then
  echo "skipped: this machine has a VUEX.INI in its root folder, which is read first"
  exit 0
fi

printf 'settings line\n' >"$E2E_DIR/doc.txt"
build_document doc Settings 12/20/26

# The MS-DOS form of a host path, as the viewer shows it.
dos_form() { printf 'C:%s' "$1" | tr '/a-z' '\\A-Z'; }

# The program in run/Pd, beside the siblings run/PD and run/pd.
for folder in Pd PD pd; do
  mkdir -p "$E2E_DIR/run/$folder"
  printf 'FROM-%s-FOLDER\r\n' "$folder" >"$E2E_DIR/run/$folder/VUEX.INI"
done
cp "$E2E_DIR/doc" "$E2E_DIR/run/Pd/doc"
own_using="Using $(dos_form "$E2E_DIR/run/Pd/VUEX.INI")..."
own_record='Invalid record type in VUEX.INI: FROM-Pd-FOLDER'

# start_in FOLDER: the viewer started from run/Pd with FOLDER (below the
# scratch directory) as its working directory.
start_in() {
  start_pane 80 25 sh -c "cd '$E2E_DIR/$1' && exec '$E2E_DIR/run/Pd/doc'"
}

# The screen with the rows that a long line wraps onto joined again.
joined_screen() { tm capture-pane -p -J -t "$E2E_PANE"; }

# expect_line LINE MESSAGE: the whole line stands on the screen.
expect_line() { joined_screen | grep -qxF -- "$1" || fail "$2"; }

# expect_no_text TEXT MESSAGE
expect_no_text() {
  joined_screen | grep -qF -- "$1" && fail "$2"
  return 0
}

# expect_ignoring HOST_PATH REASON MESSAGE: one row names the file and why,
# within 80 columns: the MS-DOS path whole, or shortened in its middle with
# "..." when the whole line would not fit.
expect_ignoring() {
  local path line shown head tail
  path=$(dos_form "$1")
  line=$(screen | grep -F -- ": $2" | grep -m1 '^Ignoring ') || fail "$3: no 'Ignoring' line"
  [ "${#line}" -le 80 ] || fail "$3: the line is ${#line} columns wide"
  shown=${line#Ignoring }
  shown=${shown%": $2"}
  if [ $((9 + ${#path} + 2 + ${#2})) -le 80 ]; then
    expect_eq "$shown" "$path" "$3: the path that fits"
  else
    head=${shown%%...*} tail=${shown#*...}
    [ "$head" != "$shown" ] && [ ${#head} -ge 3 ] && [ ${#tail} -ge 9 ] || fail "$3: '$shown' is not shortened in the middle"
    case "$path" in "$head"*"$tail") ;; *) fail "$3: '$shown' does not start and end as $path does" ;; esac
    [ "${#line}" -eq 80 ] || fail "$3: the shortened line leaves columns unused"
  fi
}

# leave: a key ends the pause, stays for the viewer, and Esc ends it.
leave() {
  send Escape
  expect_eq "$(exit_status 10)" "0" "exit status after Esc"
}

# ---- look-alikes are never read; the program's own folder is its own -------
mkdir -p "$E2E_DIR/work"
for name in 'VUEX.INI~' vuex.ini.disabled vuex.initial vuex.ini.bak; do
  printf 'LOOK-ALIKE %s\r\n' "$name" >"$E2E_DIR/work/$name"
done
start_in work
wait_for_text "$own_record"
expect_line "$own_using" "the 'Using' line names the program's own folder"
expect_no_text 'LOOK-ALIKE' "a look-alike of VUEX.INI was read"
expect_no_text 'FROM-PD-FOLDER' "the sibling PD's settings file was read"
expect_no_text 'FROM-pd-FOLDER' "the sibling pd's settings file was read"
leave
pass "look-alikes are not read; the program's own folder is read, not its twin siblings"

# ---- case twins in the working directory are named, not guessed -------------
mkdir -p "$E2E_DIR/twins"
printf 'FROM-UPPER\r\n' >"$E2E_DIR/twins/VUEX.INI"
printf 'FROM-LOWER\r\n' >"$E2E_DIR/twins/vuex.ini"
start_in twins
wait_for_text "$own_record"
expect_ignoring "$E2E_DIR/twins/VUEX.INI" 'it could mean VUEX.INI or vuex.ini' "the case twins are named"
expect_no_text 'FROM-UPPER' "a case twin was read"
expect_no_text 'FROM-LOWER' "a case twin was read"
leave
pass "case twins of VUEX.INI are named and neither is read"

# ---- a folder others may write, with and without the sticky bit -------------
mkdir -p "$E2E_DIR/shared"
printf 'FROM-SHARED\r\n' >"$E2E_DIR/shared/VUEX.INI"
chmod 0644 "$E2E_DIR/shared/VUEX.INI"
chmod 0777 "$E2E_DIR/shared"
start_in shared
wait_for_text "$own_record"
expect_ignoring "$E2E_DIR/shared/VUEX.INI" 'it lies in a folder that others may write' \
  "the file in a folder that others may write is ignored with a line"
expect_no_text 'FROM-SHARED' "a settings file in a folder others may write was read"
leave
chmod 1777 "$E2E_DIR/shared"
start_in shared
wait_for_text 'Invalid record type in VUEX.INI: FROM-SHARED'
expect_line "Using VUEX.INI..." "the own file in a sticky shared folder is used"
leave
pass "a folder others may write is not trusted, unless it is sticky"

# ---- someone else's link to one's own file ---------------------------------
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  mkdir -p "$E2E_DIR/private" "$E2E_DIR/planted"
  printf 'FROM-PRIVATE\r\n' >"$E2E_DIR/private/mail"
  chmod 0600 "$E2E_DIR/private/mail"
  ln -s "$E2E_DIR/private/mail" "$E2E_DIR/planted/VUEX.INI"
  chown -h nobody "$E2E_DIR/planted/VUEX.INI"
  start_in planted
  wait_for_text "$own_record"
  expect_ignoring "$E2E_DIR/planted/VUEX.INI" "it is reached through someone else's link" \
    "another user's link is ignored with a line"
  expect_no_text 'FROM-PRIVATE' "the file behind another user's link was read"
  leave
  pass "another user's link to one's own file is not followed"
else
  echo "skipped: another user's link needs root and a user nobody"
fi

# ---- files saved by Notepad -----------------------------------------------
# utf16le TEXT: the text as Notepad saves it as Unicode, byte-order mark first.
utf16le() {
  printf '\377\376'
  printf "$1" | iconv -f UTF-8 -t UTF-16LE
}
utf16_reason='it is saved as UTF-16; save it as ANSI or UTF-8'

# A UTF-8 byte-order mark is skipped: the first record is a record.
mkdir -p "$E2E_DIR/bom"
printf '\357\273\277PORT=LPT2:\r\nAFTER-BOM\r\n' >"$E2E_DIR/bom/VUEX.INI"
start_in bom
wait_for_text 'Invalid record type in VUEX.INI: AFTER-BOM'
expect_line "Using VUEX.INI..." "the file with a byte-order mark is used"
expect_no_text 'PORT=LPT2:' "the record behind the byte-order mark was taken as invalid"
leave
pass "a UTF-8 byte-order mark before the first record is skipped"

# A UTF-16 file is named in one line that fits its row, its long path
# shortened in the middle, and the program's own file is read instead.
long_folder="saved-as-unicode-by-notepad"
mkdir -p "$E2E_DIR/$long_folder"
utf16le 'PORT=LPT2:\r\nFROM-UTF16\r\n' >"$E2E_DIR/$long_folder/VUEX.INI"
start_in "$long_folder"
wait_for_text "$own_record"
expect_ignoring "$E2E_DIR/$long_folder/VUEX.INI" "$utf16_reason" "the UTF-16 file"
screen | grep -qF '...' || fail "the path of the UTF-16 file is not shortened"
expect_no_text 'FROM-UTF16' "a record of the UTF-16 file was read"
expect_line "$own_using" "the program's own file is read after the UTF-16 one"
leave
pass "a UTF-16 file is named in one line of 80 columns, and none of its records is read"

# ---- a folder that is two of the places is looked at once ---------------------
# The current directory is the program's folder, and its VUEX.INI is not
# read. Nothing pauses, so the lines before the page are taken from the
# pane's output, which is piped to a file before the program starts.
mkdir -p "$E2E_DIR/self"
cp "$E2E_DIR/doc" "$E2E_DIR/self/doc"
utf16le 'PORT=LPT2:\r\n' >"$E2E_DIR/self/VUEX.INI"
rm -f "$E2E_DIR/go" "$E2E_DIR/self.log"
start_pane 80 25 sh -c "while [ ! -e '$E2E_DIR/go' ]; do sleep 0.05; done; cd '$E2E_DIR/self' && exec ./doc"
tm pipe-pane -t "$E2E_PANE" -o "cat >>'$E2E_DIR/self.log'"
touch "$E2E_DIR/go"
wait_for_text 'settings line'
leave
expect_eq "$(grep -c "^Ignoring .*: $utf16_reason" "$E2E_DIR/self.log")" "1" \
  "'Ignoring' lines for the VUEX.INI of the program's folder, which is the current directory"
pass "the current directory that is the program's folder is looked at once"
