#!/usr/bin/env bash
# A document full of terminal control bytes (ESC [2J, OSC 52, title changes,
# C1 bytes 128-159, mode switches) shows their glyphs and changes nothing in the terminal.
# Usage: hostile_text_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

e2e_setup "$@"

# Each line: a label, the raw bytes, "|end". Written as code page 437 bytes.
printf '%b\n' \
  'clear \033[2J\033[H\033c|end' \
  'osc52 \033]52;c;aGFja2Vk\007|end' \
  'title \033]0;HACKED\007\033]2;HACKED2\033\\|end' \
  'modes \033[?1049h\033[?1000h\033[?25l\033(0|end' \
  'c1 \0200\0201\0202\0203\0204\0205\0206\0207\0210\0211\0212\0213\0214\0215\0216\0217|end' \
  'c1 \0220\0221\0222\0223\0224\0225\0226\0227\0230\0231\0232\0233\0234\0235\0236\0237|end' \
  'ctl \001\002\007\010\011\013\014\016\017\030\032\034\177|end' \
  'plain last line' >"$E2E_DIR/hostile.txt"
build_document hostile Hostile 01/01/26 --encoding cp437 --tabs 0

expected=(
  'clear ←[2J←[H←c|end'
  'osc52 ←]52;c;aGFja2Vk•|end'
  'title ←]0;HACKED•←]2;HACKED2←\|end'
  'modes ←[?1049h←[?1000h←[?25l←(0|end'
  'c1 ÇüéâäàåçêëèïîìÄÅ|end'
  'c1 ÉæÆôöòûùÿÖÜ¢£¥₧ƒ|end'
  'ctl ☺☻•◘○♂♀♫☼↑→∟⌂|end'
  'plain last line'
)

title_before=$(tm display-message -p -t keep '#{pane_title}')
start_pane 80 25 "$E2E_DIR/hostile"
wait_for_row 25 '^==Hostile'
for i in "${!expected[@]}"; do
  expect_row $((i + 2)) "^$(printf '%s' "${expected[$i]}" | sed 's/[][\\.*^$|?+(){}]/\\&/g')\$" "line $((i + 1)) shows its bytes as glyphs"
done
expect_row 1 '^== \[F1=Help\]' "the legend is still on row 1 (nothing cleared or moved the screen)"
expect_eq "$(pane_format '#{alternate_on} #{cursor_flag}')" "0 0" "no alternate screen, cursor still hidden"
pass "control bytes show as glyphs"

send Escape
expect_eq "$(exit_status)" 0 "exit status after Esc"
wait_for_text "PROMPT>"
expect_eq "$(pane_format '#{pane_title}')" "$(tm display-message -p -t keep '#{pane_title}')" "the pane title is unchanged"
[ "$(tm display-message -p -t keep '#{pane_title}')" = "$title_before" ] || fail "a title changed"
pane_format '#{pane_title}' | grep -q HACKED && fail "the document set the pane title"
[ -z "$(tm list-buffers 2>/dev/null)" ] || fail "the document reached the clipboard: $(tm list-buffers)"
expect_row 2 '^clear ←\[2J' "the page stays on the terminal after leaving"
expect_modes_restored
expect_sane_stty
pass "nothing in the terminal changed"

echo "hostile_text_test: all passed"
