#!/usr/bin/env bash
# Colours on terminals with fewer than 256 colours, in tmux: the marked lines
# (bright white on grey) and any pair whose two colours the terminal's own
# palette cannot tell apart show a contrasting foreground on the page, the
# prompt row, the help screen and the final screen left after Esc; 256 colours
# keep the VGA values.
# Usage: palette_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

numbered_lines 'line %d' 1 60 >"$E2E_DIR/colours.txt"
build_document colours Colours 01/01/26
program="$E2E_DIR/colours"

# cell_colours ROW COL: the colours of one cell of the pane as "FG BG BOLD":
# colour numbers (the bright SGR forms as 8-15, "d" for the default), bold 0
# or 1. capture-pane -e writes only the changes, also across rows, so every
# SGR up to the cell counts. Columns are counted in bytes: ASCII rows only.
cell_colours() {
  screen_colors | LC_ALL=C awk -v want_row="$1" -v want_col="$2" '
    function sgr(text,   n, p, i, c) {
      n = split(text, p, ";")
      if (n == 0) { n = 1; p[1] = 0 }
      for (i = 1; i <= n; i++) {
        c = p[i] + 0
        if (c == 0) { fg = "d"; bg = "d"; bold = 0 }
        else if (c == 1) bold = 1
        else if (c == 22) bold = 0
        else if (c >= 30 && c <= 37) fg = c - 30
        else if (c == 39) fg = "d"
        else if (c >= 40 && c <= 47) bg = c - 40
        else if (c == 49) bg = "d"
        else if (c >= 90 && c <= 97) fg = c - 82
        else if (c >= 100 && c <= 107) bg = c - 92
        else if ((c == 38 || c == 48) && p[i + 1] == 5) {
          if (c == 38) fg = p[i + 2] + 0; else bg = p[i + 2] + 0
          i += 2
        } else if ((c == 38 || c == 48) && p[i + 1] == 2) {
          if (c == 38) fg = "rgb" p[i + 2] "," p[i + 3] "," p[i + 4]; else bg = "rgb" p[i + 2] "," p[i + 3] "," p[i + 4]
          i += 4
        }
      }
    }
    BEGIN { fg = "d"; bg = "d"; bold = 0 }
    {
      line = $0; col = 0
      while (line != "") {
        if (match(line, /^\033\[[0-9;]*m/)) { sgr(substr(line, 3, RLENGTH - 3)); line = substr(line, RLENGTH + 1); continue }
        if (match(line, /^\033[^a-zA-Z]*[a-zA-Z]/) || match(line, /^[\016\017]/)) { line = substr(line, RLENGTH + 1); continue }
        col++
        if (NR == want_row && col == want_col) { print fg, bg, bold; exit }
        line = substr(line, 2)
      }
    }'
}

# expect_cell ROW COL "FG BG BOLD" WHAT
expect_cell() {
  local got
  got=$(cell_colours "$1" "$2")
  [ "$got" = "$3" ] || fail "$4: cell ($1,$2) shows '$got', expected '$3' ($(screen_colors | sed -n "$1p" | cat -v))"
}

top_is() { echo "^==Colours.*Line +$1: +60 Col"; }

# ---- 8 colours (xterm's and screen's own): the marked lines -----------------
for term in screen xterm; do
  start_pane 80 25 env TERM="$term" "$program"
  wait_for_row 25 "$(top_is 1)"
  expect_cell 2 1 "7 0 1" "TERM=$term: the page before marking (bold grey on black)"
  send M-m
  wait_until "row 2 marked" 10 sh -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$E2E_PANE' | sed -n 2p | grep -q '47mline 1'"
  # Bright white on grey would be bold grey on grey: black on grey instead.
  expect_cell 2 1 "0 7 0" "TERM=$term: a marked line"
  expect_cell 25 3 "7 4 1" "TERM=$term: the status line keeps bold white on blue"
  send Escape
  expect_eq "$(exit_status)" 0 "exit status under TERM=$term"
  wait_for_text "PROMPT>"
  expect_cell 2 1 "0 7 0" "TERM=$term: the marked line left on the screen after Esc"
  pass "TERM=$term: marked lines black on grey, also after leaving"
done

# ---- 8 colours: every part of the screen in colours of the settings file ----
# normal light green on green, status light blue on blue, found yellow on brown.
printf 'COLOR=102 091 157 146\r\n' >"$E2E_DIR/VUEX.INI"
start_pane 80 25 env TERM=screen "$program"
wait_for_row 25 "$(top_is 1)"
expect_cell 3 1 "0 2 0" "light green on green: the page text"
expect_cell 25 3 "7 4 1" "light blue on blue: the status line"
send G; wait_for_row 25 '^Goto which line\?'
expect_cell 25 1 "7 4 1" "light blue on blue: the prompt"
send Escape; wait_for_row 25 "$(top_is 1)"
send F1; wait_for_text "Press a key to return"
expect_cell 3 3 "0 2 0" "light green on green: the help screen"
send Space; wait_for_row 25 "$(top_is 1)"
send Escape
expect_eq "$(exit_status)" 0 "exit status with the settings file"
wait_for_text "PROMPT>"
expect_cell 3 1 "0 2 0" "light green on green: the page left after Esc"
rm -f "$E2E_DIR/VUEX.INI"
pass "TERM=screen: page, prompt, help screen and final screen in contrasting colours"

# ---- the terminal's own 16 colours: bright white is a shade of its grey -----
if infocmp rxvt-unicode >/dev/null 2>&1; then
  start_pane 80 25 env TERM=rxvt-unicode "$program"  # 88 colours
  wait_for_row 25 "$(top_is 1)"
  send M-m
  wait_until "row 2 marked" 10 sh -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$E2E_PANE' | sed -n 2p | grep -q '48;5;7mline 1'"
  expect_cell 2 1 "0 7 0" "TERM=rxvt-unicode: a marked line"
  expect_cell 25 3 "15 4 0" "TERM=rxvt-unicode: the status line keeps bright white on blue"
  send Escape
  expect_eq "$(exit_status)" 0 "exit status under TERM=rxvt-unicode"
  pass "TERM=rxvt-unicode: marked lines black on grey"
else
  echo "skip: no rxvt-unicode terminal description for the 16-colour case"
fi

# ---- 256 colours: the VGA values themselves --------------------------------
start_pane 80 25 "$program"
wait_for_row 25 "$(top_is 1)"
send M-m
wait_until "row 2 marked" 10 sh -c "tmux -L '$E2E_SOCKET' capture-pane -p -e -t '$E2E_PANE' | sed -n 2p | grep -q '48;5;248m'"
expect_cell 2 1 "15 248 0" "xterm-256color: a marked line in VGA bright white on grey"
send Escape
expect_eq "$(exit_status)" 0 "exit status under xterm-256color"
pass "xterm-256color: the marked line keeps the VGA colours"

echo "palette_test: all passed"
