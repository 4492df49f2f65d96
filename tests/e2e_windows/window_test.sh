#!/usr/bin/env bash
# The Windows document program in wine's windowed console, as on a Windows
# desktop: a window of 120x30 on a buffer of 9000 lines that holds old output,
# in a wine desktop on an Xvfb of the test's own. Keys, wheel clicks and a
# drag of the window's corner come from xdotool; the console's cells are read
# back by console_feeder.exe (ReadConsoleOutputW). Checked: the page alone in
# the window with nothing stale around it and no scroll-back, wheel clicks
# and Down with the legend kept, Alt-E growing the window to 50 rows and back,
# a smaller window with the size notice and a larger one redrawn whole, and
# after Esc the user's buffer with its old output, the last page below it and
# the cursor on the page's blanked last row.
# Usage: window_test.sh LINUX_BIN_DIR WINDOWS_BIN_DIR

. "$(dirname "$0")/lib.sh"

windows_e2e_setup "${1-}" "${2-}" wine Xvfb xdotool

xvfb_pid="" desktop_pid=""
stop_display() {
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  e2e_cleanup
}
trap stop_display EXIT

numbered_lines 'Line %d' 1 200 >"$E2E_DIR/doc.txt"
build_windows_program doc.txt DOC.EXE Window 01/01/26

# An Xvfb on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$E2E_DIR/display" >"$E2E_DIR/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for_file display 20
export DISPLAY=":$(head -1 "$E2E_DIR/display")"

(cd "$E2E_DIR" && exec wine explorer "/desktop=vuex$$,1200x960" wineconsole console_feeder.exe \
  --console 120 30 9000 --old 40 records DOC.EXE) >"$E2E_DIR/desktop.log" 2>&1 &
desktop_pid=$!

# feeder LINE...: commands for the feeder, written whole when it has read the last ones.
feeder() {
  until [ ! -e "$E2E_DIR/records" ]; do sleep 0.05; done
  printf '%s\n' "$@" >"$E2E_DIR/records.tmp"
  mv "$E2E_DIR/records.tmp" "$E2E_DIR/records"
}
# The window's cells in $E2E_DIR/cells: a line "window CxR buffer CxR ...",
# the rows' text, then their attribute bytes.
dump() {
  rm -f "$E2E_DIR/cells"
  feeder "dump cells"
  local deadline=$(($(date +%s) + 20))
  until [ -e "$E2E_DIR/cells" ]; do
    [ "$(date +%s)" -ge $deadline ] && fail "the feeder wrote no cells"
    sleep 0.05
  done
}
window_size() { sed -n 1p "$E2E_DIR/cells" | awk '{print $2}'; }
cell_row() { sed -n "$(($1 + 1))p" "$E2E_DIR/cells"; }
attribute_row() {
  local rows
  rows=$(window_size | cut -dx -f2)
  sed -n "$(($1 + 1 + rows))p" "$E2E_DIR/cells"
}
legend='^== \[F1=Help\] \[Esc\]'
status() { echo "^==Window .* Line +$1: +200 Col"; }
# shows SIZE ROW REGEX: the window is SIZE, its buffer too, and the row matches.
_shows() {
  dump
  [ "$(sed -n 1p "$E2E_DIR/cells" | awk '{print $2 " " $4}')" = "$1 $1" ] && cell_row "$2" | grep -qE -- "$3"
}
wait_shows() { wait_until "a window of $1 with row $2 matching '$3'" 30 _shows "$@"; }

console_window() { xdotool search --name 'console_feeder' | head -1; }
_has_window() { [ -n "$(console_window)" ]; }
wait_until "the console window" 60 _has_window
win=$(console_window)
xdotool windowfocus --sync "$win" 2>/dev/null || true
key() { xdotool key --window "$win" "$@"; }

# The first page, alone in the window: blanks beyond column 80 and below row 25.
wait_shows 120x30 25 "$(status 1)"
expect_row_count() { [ "$(grep -c -- "$1" "$E2E_DIR/cells")" = "$2" ] || fail "$3"; }
expect_row_count 'old output' 0 "old output shows around the page"
cell_row 1 | grep -qE "$legend" || fail "no legend on row 1: $(cell_row 1)"
for r in $(seq 1 30); do
  text=$(cell_row "$r") attributes=$(attribute_row "$r")
  [ -z "$(echo "${text:80}" | tr -d ' ')" ] || fail "row $r beyond column 80: '${text:80}'"
  [ "${attributes:160}" = "$(printf '07%.0s' $(seq 81 120))" ] || fail "row $r beyond column 80 is not blank"
  if [ "$r" -gt 25 ]; then
    [ -z "$(echo "$text" | tr -d ' ')" ] || fail "row $r below the page: '$text'"
  fi
done
pass "the page in a 120x30 window, nothing stale around it, no scroll-back"

# Two wheel clicks down over the page (three lines each), then Down.
xdotool mousemove --window "$win" 300 200 click 5 click 5
wait_shows 120x30 25 "$(status 7)"
key Down
wait_shows 120x30 25 "$(status 8)"
cell_row 1 | grep -qE "$legend" || fail "the legend is gone after the wheel and Down: $(cell_row 1)"
cell_row 2 | grep -qE '^Line 8 ' || fail "row 2 after the wheel and Down: $(cell_row 2)"
xdotool mousemove --window "$win" 300 200 click 4
wait_shows 120x30 25 "$(status 5)"
cell_row 1 | grep -qE "$legend" || fail "the legend is gone after the wheel up: $(cell_row 1)"
pass "the wheel scrolls the document, the legend stays"

# Alt-E: the desktop has room for 50 rows, the window grows to them and back.
key alt+e
wait_shows 120x50 50 "$(status 5)"
cell_row 1 | grep -qE "$legend" || fail "no legend in 50 rows: $(cell_row 1)"
key alt+e
wait_shows 120x30 25 "$(status 5)"
cell_row 1 | grep -qE "$legend" || fail "no legend back in 25 rows: $(cell_row 1)"
pass "Alt-E shows 50 rows with the legend in a grown window, and back"

# A drag of the window's lower right corner: smaller, then larger again.
drag_corner() {
  local gx gy gw gh
  eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | sed 's/^X=/gx=/;s/^Y=/gy=/;s/^WIDTH=/gw=/;s/^HEIGHT=/gh=/')"
  local cx=$((gx + gw - 2)) cy=$((gy + gh - 2))
  xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $((cx + $1 / 2)) $((cy + $2 / 2)) \
    mousemove $((cx + $1)) $((cy + $2)) mouseup 1
}
_small_notice() {
  dump
  local size rows
  size=$(window_size)
  rows=${size#*x}
  [ "$(sed -n 1p "$E2E_DIR/cells" | awk '{print $4}')" = "$size" ] &&
    cell_row "$rows" | grep -qE "^VUEX needs 80x24; this terminal is $size *$"
}
drag_corner -260 -200
wait_until "the size notice in a smaller window" 30 _small_notice
cell_row 1 | grep -qE "$legend" || fail "no legend in the smaller window: $(cell_row 1)"
pass "a smaller window: its buffer follows it, the size notice on its last row"
drag_corner 400 300
_whole_page() {
  dump
  local size cols rows
  size=$(window_size)
  cols=${size%x*} rows=${size#*x}
  [ "$cols" -ge 80 ] && [ "$rows" -ge 25 ] && [ "$(sed -n 1p "$E2E_DIR/cells" | awk '{print $4}')" = "$size" ] &&
    cell_row 25 | grep -qE "$(status 5)" && ! grep -q 'VUEX needs' "$E2E_DIR/cells"
}
wait_until "the whole page in a larger window" 30 _whole_page
cell_row 1 | grep -qE "$legend" || fail "no legend in the larger window: $(cell_row 1)"
pass "a larger window is redrawn whole"

# Esc: the user's buffer comes back with its old output, the last page below
# it, and the cursor on the page's blanked last row.
key Escape
wait_for_file records.modes 30
before=$(sed -n 1p "$E2E_DIR/records.modes")
after=$(sed -n 2p "$E2E_DIR/records.modes")
expect_eq "$after" "$before" "the console after Esc"
header=$(sed -n 1p "$E2E_DIR/records.after")
read -r _ _ _ _ _ _ _ cursor_x cursor_y <<<"$header"
expect_eq "${header%% top*}" "window 120x30 buffer 120x9000" "the user's window and buffer after Esc"
expect_eq "$cursor_x" 0 "the cursor's column after Esc"
rows_after() { sed -n "2,$((cursor_y + 2))p" "$E2E_DIR/records.after"; }
expect_eq "$(rows_after | grep -c '^old output')" 40 "old output lines kept"
page=$(rows_after | tail -25)
expect_eq "$(sed -n 25p <<<"$page" | tr -d ' ')" "" "the cursor's row (the page's last)"
sed -n 1p <<<"$page" | grep -qE "$legend" || fail "the page's legend is not 24 rows above the cursor"
sed -n 24p <<<"$page" | grep -qE '^Line 27 ' || fail "the last document line above the cursor: $(sed -n 24p <<<"$page")"
expect_eq "$(rows_after | sed -n 40p)" "$(printf 'old output 40%*s' 107 '')" "the old output right above the page"
pass "after Esc: the user's buffer as it was, the last page below its output, the cursor on the blanked last row"
