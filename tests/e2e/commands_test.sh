#!/usr/bin/env bash
# The command keys in a real terminal: go to a line, mark lines and see their
# colours, the help screen, search with F3, F9 and a miss, and a copy of the
# marked lines compared byte for byte with the document.
# Usage: commands_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

# A document of 100 numbered lines; "Beta" stands in lines 50 and 70.
for i in $(seq 1 100); do
  case $i in
    50) echo "line $i with Beta inside" ;;
    70) echo "line $i and bEtA again" ;;
    *) echo "line $i alpha" ;;
  esac
done >"$E2E_DIR/doc.txt"
build_document doc Commands 12/20/26

# colored_row_has N TEXT: row N, with its colour sequences, holds TEXT.
colored_row_has() { screen_colors | sed -n "${1}p" | grep -qF -- "$2"; }

status_top() { echo "^==Commands .* Line {1,5}$1:  100 Col "; }

start_pane 80 25 "$E2E_DIR/doc"
wait_for_row 25 "$(status_top 1)"

# Go to a line.
send G; wait_for_row 25 '^Goto which line\?$'
send_literal 15; send Enter
wait_for_row 25 "$(status_top 15)"
expect_row 2 '^line 15 alpha' "go to line 15"
send +; wait_for_row 25 '^Number of lines\?$'
send_literal 2; send Enter
wait_for_row 25 "$(status_top 17)"
pass "go to a line, + lines"

# Mark the top line, then the bottom line: lines 17 to 39 in the marked colours.
send M-m
wait_until "marked colours on row 2" 10 colored_row_has 2 $'\e[48;5;248mline 17 alpha'

send M-b
# tmux writes only colour changes: rows 3 to 24 continue the marked colours of row 2.
wait_until "line 39 on row 24" 10 colored_row_has 24 "line 39 alpha"
for r in 3 24; do
  screen_colors | sed -n "${r}p" | grep -qF $'\e[40m' && fail "row $r left the marked colours: $(screen_colors | sed -n "${r}p" | cat -v)"
done
colored_row_has 2 $'\e[48;5;248mline 17 alpha' || fail "row 2 not in the marked colours"
pass "Alt-M and Alt-B mark lines 17 to 39"

# Help shows the range; any key takes it away.
send F1
wait_for_row 16 '^Current line range marked:      {4}17 to {4}39$'
expect_row 17 '^No search word in the queue\.$' "help before a search"
expect_row 18 '^Press a key to return to document$' "help's last row"
send x
wait_for_row 25 "$(status_top 17)"
pass "help screen with the marked range"

# Search: the hit's line goes to the top and the hit is highlighted; F3 and F9.
send /; wait_for_row 25 '^Search for what character string\?$'
send_literal beta; send Enter
wait_for_row 25 "$(status_top 50)"
colored_row_has 2 $'\e[38;5;227m\e[48;5;37mBeta' || fail "hit not highlighted: $(screen_colors | sed -n 2p | cat -v)"
send F3; wait_for_row 25 "$(status_top 70)"
expect_row 2 '^line 70 and bEtA again' "F3 finds the next occurrence"
send F9; wait_for_row 25 "$(status_top 50)"
pass "search, F3, F9"

send /; wait_for_row 25 '^Search for what character string\?$'
send_literal zzq; send Enter
wait_for_row 25 '^String "ZZQ" not found$'
wait_for_row 25 "$(status_top 50)" 5
pass "a miss shows its message and goes away"

# Copy the marked lines to a file in the current directory.
send M-c
wait_for_row 25 '^COPY <F>ile, <M>arked text, or <S>creen \(F, M, S, or Esc\)\?$'
send m
wait_for_row 25 '^Enter file name to write to\?$'
send_literal out.txt; send Enter
wait_for_row 25 "$(status_top 50)"
wait_for_file OUT.TXT  # new files take their MS-DOS name: upper case, 8.3
expected=$(sed -n '17,39p' "$E2E_DIR/doc.txt" | sed 's/$/\r/' | head -c -1 | od -An -tx1)
actual=$(od -An -tx1 <"$E2E_DIR/OUT.TXT")
[ "$expected" = "$actual" ] || fail "copied bytes differ from lines 17 to 39 (CR LF between, CR at the end)"
pass "Alt-C copies the marked lines byte for byte"

send Escape
expect_eq "$(exit_status)" 0 "exit status after Esc"
expect_sane_stty
pass "leaves with status 0"
