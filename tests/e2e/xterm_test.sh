#!/usr/bin/env bash
# A stock xterm under Xvfb: with xterm's default resources (Meta sends an
# 8-bit character) Alt-M and Alt-B still mark lines, and the marked lines and
# the status line show in the VGA palette (checked on a screenshot's pixels).
# Skips with a message where the X tools are missing or no X server starts.
# Usage: xterm_test.sh BIN_DIR

set -u
bin=${1:?usage: xterm_test.sh BIN_DIR}
skip() { echo "skip: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in xterm Xvfb xdotool xwd python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for tool in vuex vuex-pack; do
  [ -x "$bin/$tool" ] || fail "$bin/$tool is missing"
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/vuex-xterm.XXXXXX")
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

display=""
for n in $(seq 71 99); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
done
[ -n "$display" ] || skip "no free X display number"
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$display"
# The socket appears before the server takes connections: wait until it answers.
ready=false
for _ in $(seq 100); do
  if DISPLAY=":$display" xdotool getdisplaygeometry >/dev/null 2>&1; then ready=true; break; fi
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[ "$ready" = true ] || skip "no X server could start: $(tail -n 1 "$dir/xvfb.log")"

for i in $(seq 1 60); do printf 'line %d\n' "$i"; done >"$dir/marks.txt"
"$bin/vuex-pack" build "$dir/marks.txt" -o "$dir/marks" --viewer "$bin/vuex" --title Marks --date 01/01/26 \
  >/dev/null || fail "vuex-pack build failed"

# Stock resources: no user resource files (HOME is the scratch directory), no -xrm.
start_xterm() {
  HOME="$dir" XENVIRONMENT=/nonexistent LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    xterm -tn xterm-256color -geometry 80x25+0+0 -e sh -c "cd '$dir' && ./marks; echo \$? > status" \
    >"$dir/xterm.log" 2>&1 &
  window=""
  for _ in $(seq 50); do
    window=$(xdotool search --class xterm 2>/dev/null | head -n 1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
# A second try where the first xterm could not reach the server (seen once
# on a loaded machine); any other failure is the test's.
start_xterm || { grep -q "open display" "$dir/xterm.log" && sleep 1 && start_xterm; } ||
  fail "xterm did not open a window: $(tail -n 3 "$dir/xterm.log")"
xdotool mousemove --window "$window" 200 100  # keys go to the window under the pointer
sleep 1.5                                      # the first page is drawn

# The colour (#RRGGBB) of one pixel of an xwd screenshot of a true-colour window.
cat >"$dir/xwd_pixel.py" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, byte_order, bits_per_pixel, bytes_per_line = h[0], h[7], h[11], h[12]
masks, ncolors = h[14:17], h[19]
x, y = int(sys.argv[2]), int(sys.argv[3])
at = header_size + ncolors * 12 + y * bytes_per_line + x * bits_per_pixel // 8
value = int.from_bytes(data[at:at + bits_per_pixel // 8], "little" if byte_order == 0 else "big")
def channel(mask):
    shift = (mask & -mask).bit_length() - 1
    return (value & mask) >> shift
print("#%02X%02X%02X" % tuple(channel(m) for m in masks))
PY
# The background of a character cell (row, col from 1) of the xterm window:
# its top left pixel, which no glyph of the 6x13 fixed font inks, inside a
# 3-pixel border (the window border and the internal one).
pixel() {
  xwd -silent -id "$window" >"$dir/shot.xwd" || fail "no screenshot"
  python3 "$dir/xwd_pixel.py" "$dir/shot.xwd" $((3 + ($2 - 1) * 6)) $((3 + ($1 - 1) * 13)) ||
    fail "cannot read the screenshot"
}
# near EXPECTED ACTUAL: both #RRGGBB, within 8 per channel.
near() {
  [[ $1 =~ ^#[0-9A-F]{6}$ && $2 =~ ^#[0-9A-F]{6}$ ]] || return 1
  local i d
  for i in 1 3 5; do
    d=$((16#${1:i:2} - 16#${2:i:2}))
    [ "${d#-}" -le 8 ] || return 1
  done
}

# Marking colours the characters of a line, so the cells looked at hold text.
before=$(pixel 5 2)
near "#000000" "$before" || fail "row 5 should be black before marking, is $before"
status=$(pixel 25 70)
near "#0000AA" "$status" || fail "the status line should be VGA blue (#0000AA), is $status"

xdotool key alt+m alt+b
sleep 0.7
after=$(pixel 5 2)
near "#AAAAAA" "$after" || fail "a marked line should be VGA grey #AAAAAA (not xterm's #E5E5E5), is $after"
last=$(pixel 24 2)
near "#AAAAAA" "$last" || fail "row 24 (the bottom line, marked by Alt-B) should be VGA grey, is $last"
echo "ok: Alt-M and Alt-B in a stock xterm; marked lines $after, status line $status"

xdotool key Escape
for _ in $(seq 50); do [ -s "$dir/status" ] && break; sleep 0.1; done
[ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || fail "exit status after Esc: '$(cat "$dir/status" 2>/dev/null)'"
echo "xterm_test: all passed"
