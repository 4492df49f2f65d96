#!/usr/bin/env bash
# Output destinations in a real terminal: a print spooler that never takes
# the job is stopped with Esc, every program it started with it, and SIGTERM
# still ends the viewer while it waits, with the terminal given back; a slow
# spooler's wait says that Esc stops it and keys typed meanwhile act after
# the job; a spooler that refuses the job is quoted, and printing without a
# spooler or a printer device says what was looked for; typed
# names reach the file they name, links that others could change are never
# written through, and a pipe that is not read is stopped.
# Usage: destinations_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

seq 1 50 | sed 's/^/printed line /' >"$E2E_DIR/doc.txt"
build_document doc Printing 12/20/26

# An lp that reads nothing and never ends, found on PATH.
mkdir -p "$E2E_DIR/spool"
cat >"$E2E_DIR/spool/lp" <<'EOF2'
#!/bin/sh
sleep 3600 &
echo $! > "$(dirname "$0")/lp.child"
echo $$ > "$(dirname "$0")/lp.pid"
exec sleep 3600
EOF2
chmod +x "$E2E_DIR/spool/lp"

status_top='^==Printing .* Line {1,5}1:   50 Col '

# Whether a process still runs: there, and not a zombie left to be reaped.
still_runs() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ]
}

# ---- Esc stops the job ------------------------------------------------------
start_pane 80 25 env "PATH=$E2E_DIR/spool:$PATH" "$E2E_DIR/doc"
wait_for_row 25 "$status_top"
send C-f
wait_for_file spool/lp.pid
wait_for_row 25 '^Ejecting the page on LPT1: - waiting for the print spooler; Esc stops it *$' 5
send Escape
wait_for_row 25 '^Cannot write LPT1: - the print job was stopped' 5
lp_pid=$(cat "$E2E_DIR/spool/lp.pid")
sleep 0.3
kill -0 "$lp_pid" 2>/dev/null && fail "the stopped spooler is still running"
still_runs "$(cat "$E2E_DIR/spool/lp.child")" && fail "a program the stopped spooler started is still running"
send Escape   # the message ends with a key
wait_for_row 25 "$status_top"
pass "Esc stops a spooler that never takes the job with every program it started, and the view stays"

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
lp_pid=$(cat "$E2E_DIR/spool/lp.pid")
if kill -0 "$lp_pid" 2>/dev/null || still_runs "$(cat "$E2E_DIR/spool/lp.child")"; then
  kill -- "-$lp_pid" 2>/dev/null
  fail "the print job outlived the viewer that SIGTERM ended"
fi
pass "SIGTERM ends the viewer while it waits for the spooler, the job with it, terminal restored"

# ---- a slow spooler: the wait says Esc stops it, typed keys act after it ----
mkdir -p "$E2E_DIR/slow"
cat >"$E2E_DIR/slow/lp" <<'EOF2'
#!/bin/sh
sleep 2
cat > "$(dirname "$0")/job"
EOF2
chmod +x "$E2E_DIR/slow/lp"
start_pane 80 25 env "PATH=$E2E_DIR/slow:$PATH" "$E2E_DIR/doc"
wait_for_row 25 "$status_top"
send M-p
wait_for_row 25 '^PRINT <F>ile or <S>creen \(F, S, or Esc\)\?'
send f
wait_for_row 25 '^Copying [0-9]+ bytes to LPT1: - waiting for the print spooler; Esc stops it *$' 5
send Down
send Down
wait_for_row 25 '^==Printing .* Line {1,5}3:   50 Col ' 10
expect_eq "$(wc -l <"$E2E_DIR/slow/job" | tr -d ' ')" 49 "the slow spooler's job has every line"
send Escape
expect_eq "$(exit_status)" 0 "exit status after the slow print"
pass "a slow spooler's wait says Esc stops it, and keys typed meanwhile act after the job"

# ---- a spooler that refuses the job is quoted ---------------------------------
mkdir -p "$E2E_DIR/refusing"
printf '#!/bin/sh\necho "lp: No default destination" >&2\nexit 1\n' >"$E2E_DIR/refusing/lp"
chmod +x "$E2E_DIR/refusing/lp"
start_pane 80 25 env "PATH=$E2E_DIR/refusing:$PATH" "$E2E_DIR/doc"
wait_for_row 25 "$status_top"
send M-p
wait_for_row 25 '^PRINT <F>ile or <S>creen'
send f
wait_for_row 25 '^Cannot write LPT1: - lp: No default destination *$' 5
send Escape
wait_for_row 25 "$status_top"
pass "a spooler that refuses the job: its own words on the status row"

# ---- neither a spooler nor a printer device -------------------------------------
no_lp_path=/usr/sbin:/sbin
if PATH=$no_lp_path command -v lp >/dev/null || [ -e /usr/bin/lp ] || [ -e /usr/local/bin/lp ] ||
  [ -e /bin/lp ] || [ -e /dev/lp0 ]; then
  echo "skip: this machine has a print spooler (lp) or /dev/lp0"
else
  start_pane 80 25 env "PATH=$no_lp_path" "$E2E_DIR/doc"
  wait_for_row 25 "$status_top"
  send M-p
  wait_for_row 25 '^PRINT <F>ile or <S>creen'
  send f
  wait_for_row 25 '^Cannot write LPT1: - no print spooler \(lp\) and no /dev/lp0 *$' 5
  send Escape
  wait_for_row 25 "$status_top"
  pass "printing without a spooler or a printer device says what was looked for"
fi

# ---- typed names reach the file they name ----------------------------------
# Alt-C, F, the name, Enter.
copy_to() {
  send M-c
  wait_for_row 25 '^COPY <F>ile or <S>creen \(F, S, or Esc\)\?'
  send f
  wait_for_row 25 '^Enter file name to write to\?'
  send_literal "$1"
  send Enter
}
question='^File already exists \(A=append, O=overwrite, Esc=stop\)\? *$'
doc_size=$(($(wc -c <"$E2E_DIR/doc.txt") + 50 - 1))  # CR LF between the lines, CR after the last
size_of() { wc -c <"$1" | tr -d ' '; }

# Each row: folder contents (a trailing / for a folder; files hold "old"), the
# name typed, then "asks" with the file appended to, "new" with the file
# made, or the status row's message.
rows=(
  'readme.md.orig|readme.md|new|README.MD'
  'readme.md readme.md.orig|README.MD|asks|readme.md'
  'notes.txt.bak|notes.txt|new|NOTES.TXT'
  'VERYLONG.TXT|verylongname.txt|asks|VERYLONG.TXT'
  '.bashrc|.basic|new|.BAS'
  'report.txt Report.txt REPORT.TXT|report.txt|^Several files match: REPORT.TXT, Report.txt, \.\.\.; try Alt-C again with new name$|'
  'Pd/ PD/|pd\x.txt|^Invalid file name; try Alt-C again with new name$|'
  'documents.archive/|document.arc\x.txt|new|documents.archive/X.TXT'
  'documents.old/ documents.older/|document.old\x.txt|^Invalid file name; try Alt-C again with new name$|'
)
start_pane 80 25 "$E2E_DIR/doc"
wait_for_row 25 "$status_top"
n=0
for entry in "${rows[@]}"; do
  IFS='|' read -r contents typed outcome written <<<"$entry"
  n=$((n + 1))
  folder="$E2E_DIR/n$n"
  mkdir -p "$folder"
  for item in $contents; do
    case $item in
      */) mkdir -p "$folder/$item" ;;
      *) printf old >"$folder/$item" ;;
    esac
  done
  copy_to "n$n\\$typed"
  case $outcome in
    asks)
      wait_for_row 25 "$question"
      send a
      wait_for_row 25 "$status_top"
      expect_eq "$(head -c 3 "$folder/$written")$(size_of "$folder/$written")" "old$((doc_size + 3))" "row $n: $typed appends to $written"
      ;;
    new)
      wait_for_row 25 "$status_top"
      [ -f "$folder/$written" ] || fail "row $n: $typed did not make $written"
      expect_eq "$(size_of "$folder/$written")" "$doc_size" "row $n: $typed makes $written"
      ;;
    *)
      wait_for_row 25 "$outcome" 5
      send Escape
      wait_for_row 25 "$status_top"
      ;;
  esac
  for item in $contents; do
    case $item in */) continue ;; esac
    [ "$item" = "$written" ] && continue
    expect_eq "$(cat "$folder/$item")" old "row $n: $typed leaves $item alone"
  done
done
send Escape
expect_eq "$(exit_status)" 0 "exit status after the name rows"
pass "typed names: the question comes for the file the copy writes, and only for it"

# ---- links that another user could change ----------------------------------
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
  as_other() { setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups "$@"; }
  chmod 755 "$E2E_DIR"
  mkdir -p "$E2E_DIR/private" "$E2E_DIR/shared" "$E2E_DIR/open"
  printf precious >"$E2E_DIR/private/precious"
  chmod 1777 "$E2E_DIR/shared"
  chmod 777 "$E2E_DIR/open"
  as_other ln -s "$E2E_DIR/private/precious" "$E2E_DIR/shared/report.txt" || fail "cannot plant the link as nobody"
  start_pane 80 25 "$E2E_DIR/doc"
  wait_for_row 25 "$status_top"
  copy_to 'shared\report.txt'
  wait_for_row 25 '^Cannot write .*REPORT\.TXT - it is a link owned by another user' 5
  send Escape
  wait_for_row 25 "$status_top"
  expect_eq "$(cat "$E2E_DIR/private/precious")" precious "the planted link is not written through"
  for key in o a; do
    rm -f "$E2E_DIR/open/r.txt"
    printf old >"$E2E_DIR/open/r.txt"
    chmod 666 "$E2E_DIR/open/r.txt"
    copy_to 'open\r.txt'
    wait_for_row 25 "$question"
    as_other sh -c 'rm -f "$1" && ln -s "$2" "$1"' sh "$E2E_DIR/open/r.txt" "$E2E_DIR/private/precious" ||
      fail "cannot swap the file as nobody"
    send "$key"
    wait_for_row 25 '^Cannot write .*R\.TXT - the file changed meanwhile, nothing written' 5
    send Escape
    wait_for_row 25 "$status_top"
    expect_eq "$(cat "$E2E_DIR/private/precious")" precious "a file swapped for a link during the question ($key)"
  done
  send Escape
  expect_eq "$(exit_status)" 0 "exit status after the links"
  pass "links planted or swapped in by another user are never written through"
else
  echo "skip: the links of another user need root, the user nobody and setpriv"
fi

# ---- a pipe that no one reads ----------------------------------------------
seq 1 3000 | sed 's/^/a line long enough to fill the pipe soon, number /' >"$E2E_DIR/big.txt"
"$bin/vuex-pack" build "$E2E_DIR/big.txt" -o "$E2E_DIR/big" --title "Big" --date "12/20/26" >/dev/null ||
  fail "vuex-pack build of the big document failed"
big_top='^==Big .* Line {1,5}1: 3000 Col '
mkfifo "$E2E_DIR/ff"
exec 7<>"$E2E_DIR/ff"  # a reader that never reads
# copy_into_unread_pipe: a fresh view starts a copy over ff (answering O)
# and stays in it, as nothing reads the pipe.
copy_into_unread_pipe() {
  start_pane 80 25 "$E2E_DIR/big"
  wait_for_row 25 "$big_top"
  copy_to ff
  wait_for_row 25 "$question"
  send o
  wait_for_row 25 '^Copying [0-9]+ bytes to '
}
copy_into_unread_pipe
send Escape
wait_for_row 25 '^Cannot write .*FF\. - the copy was stopped' 5
send Escape
wait_for_row 25 "$big_top"
pass "Esc stops a copy to a pipe that is not read, and the view stays"

for signal in TERM HUP; do
  copy_into_unread_pipe
  kill -s "$signal" "$(pane_command_pid)"
  code=$(exit_status 5)
  expect_eq "$code" "$((128 + $(kill -l "$signal")))" "exit status after SIG$signal while a pipe is not read"
  expect_sane_stty
  expect_modes_restored
done
exec 7>&-
pass "SIGTERM and SIGHUP end the viewer while a pipe is not read, terminal restored"
