#!/usr/bin/env bash
# A stock xterm under Xvfb: with xterm's default resources (Meta sends an
# 8-bit character) Alt-M and Alt-B still mark lines, and the marked lines and
# the status line show in the VGA palette (checked on a screenshot's pixels);
# as TERM=xterm (8 colours) the marked line's text stands out from its grey.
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
# start_xterm TERM: an xterm that names itself TERM, running the program.
start_xterm() {
  rm -f "$dir/status"
  HOME="$dir" XENVIRONMENT=/nonexistent LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    xterm -tn "$1" -geometry 80x25+0+0 -e sh -c "cd '$dir' && ./marks; echo \$? > status" \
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
open_xterm() {
  start_xterm "$1" || { grep -q "open display" "$dir/xterm.log" && sleep 1 && start_xterm "$1"; } ||
    fail "xterm did not open a window: $(tail -n 3 "$dir/xterm.log")"
  xdotool mousemove --window "$window" 200 100  # keys go to the window under the pointer
  sleep 1.5                                      # the first page is drawn
}
# leave_xterm: Esc ends the program with status 0 and the window closes.
leave_xterm() {
  xdotool key Escape
  for _ in $(seq 50); do [ -s "$dir/status" ] && break; sleep 0.1; done
  [ "$(cat "$dir/status" 2>/dev/null)" = 0 ] || fail "exit status after Esc: '$(cat "$dir/status" 2>/dev/null)'"
  for _ in $(seq 50); do xdotool search --class xterm >/dev/null 2>&1 || return 0; sleep 0.1; done
  fail "the xterm window stays open after the program ended"
}
open_xterm xterm-256color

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
# The background of a cell region and the colour farthest from it in
# brightness, with the difference of the two (0-255): how well text reads.
cat >"$dir/xwd_contrast.py" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
h = struct.unpack(">25I", data[:100])
header_size, byte_order, bits_per_pixel, bytes_per_line = h[0], h[7], h[11], h[12]
masks, ncolors = h[14:17], h[19]
x0, y0, width, height = (int(a) for a in sys.argv[2:6])
def pixel(x, y):
    at = header_size + ncolors * 12 + y * bytes_per_line + x * bits_per_pixel // 8
    value = int.from_bytes(data[at:at + bits_per_pixel // 8], "little" if byte_order == 0 else "big")
    return tuple((value & m) >> ((m & -m).bit_length() - 1) for m in masks)
def brightness(rgb):
    return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]
background = pixel(x0, y0)
ink = max((pixel(x, y) for x in range(x0, x0 + width) for y in range(y0, y0 + height)),
          key=lambda rgb: abs(brightness(rgb) - brightness(background)))
print("#%02X%02X%02X #%02X%02X%02X %d" % (background + ink + (abs(brightness(ink) - brightness(background)),)))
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
leave_xterm

# TERM=xterm has 8 colours: bright white on grey would be bold grey on grey,
# which xterm shows as its white (255) on its grey (229). The text of a marked
# line must stand out from the background: here "line" in row 2, columns 1-4.
open_xterm xterm
xdotool key alt+m
sleep 0.7
xwd -silent -id "$window" >"$dir/shot.xwd" || fail "no screenshot"
cp "$dir/shot.xwd" "${VUEX_XTERM_SHOT:-/dev/null}" 2>/dev/null
read -r background ink contrast < <(python3 "$dir/xwd_contrast.py" "$dir/shot.xwd" 3 $((3 + 1 * 13)) 24 13) ||
  fail "cannot read the screenshot"
[ "$contrast" -ge 100 ] ||
  fail "TERM=xterm: the marked line's text $ink hardly differs from its background $background (brightness apart: $contrast)"
near "#000000" "$ink" || fail "TERM=xterm: the marked line's text should be black, is $ink on $background"
echo "ok: TERM=xterm: a marked line's text $ink on $background (brightness apart: $contrast)"
leave_xterm
echo "xterm_test: all passed"
