#!/usr/bin/env bash
# A real man page rendered in UTF-8 (its hyphens are U+2010) binds with a
# warning that names what was changed, and its first page shows in tmux as
# the C library's transliteration of the rendered text.
# Usage: man_page_test.sh BIN_DIR

. "$(dirname "$0")/lib.sh"

command -v man >/dev/null || { echo "FAIL: man is not installed (.ci/install-deps installs man-db)" >&2; exit 1; }
command -v iconv >/dev/null || { echo "FAIL: iconv is not installed" >&2; exit 1; }
e2e_setup "$@"

page=""
for candidate in ls man bash tmux; do
  if man -w "$candidate" >/dev/null 2>&1; then page=$candidate; break; fi
done
if [ -z "$page" ]; then
  echo "skip: this machine has no man page installed (ls, man, bash, tmux)"
  exit 0
fi

text="$E2E_DIR/$page.txt"
MANWIDTH=80 LC_ALL=C.UTF-8 man -P cat "$page" >"$text" 2>/dev/null || fail "man $page failed"
grep -q $'\xe2\x80\x90' "$text" || echo "note: man $page carries no U+2010 here"

"$bin/vuex-pack" build "$text" -o "$E2E_DIR/page" --viewer "$bin/vuex" 2>"$E2E_DIR/warnings" ||
  fail "vuex-pack build failed: $(cat "$E2E_DIR/warnings")"
if LC_ALL=C.UTF-8 iconv -f UTF-8 -t CP437 "$text" >/dev/null 2>&1; then
  [ ! -s "$E2E_DIR/warnings" ] || fail "a warning for a text that code page 437 holds: $(cat "$E2E_DIR/warnings")"
else
  grep -q "^vuex-pack: warning: $text: [0-9]* characters\? that code page 437 lacks changed: line [0-9]*, column [0-9]*: U+" \
    "$E2E_DIR/warnings" || fail "no warning names the changed characters: $(cat "$E2E_DIR/warnings")"
fi
pass "man $page binds"

# The first 23 lines as the viewer should show them: transliterated by iconv
# into code page 437 and back, cut to 80 columns.
LC_ALL=C.UTF-8 iconv -f UTF-8 -t CP437//TRANSLIT "$text" | iconv -f CP437 -t UTF-8 | head -n 23 |
  sed 's/ *$//' >"$E2E_DIR/expected"

start_pane 80 25 "$E2E_DIR/page"
wait_for_row 25 "^==$page\\.txt"
screen | sed -n '2,24p' | sed 's/ *$//' >"$E2E_DIR/shown"
diff "$E2E_DIR/expected" "$E2E_DIR/shown" >"$E2E_DIR/diff" || fail "the first page differs: $(cat "$E2E_DIR/diff")"
pass "the first page of man $page shows as rendered"

send Escape
expect_eq "$(exit_status)" 0 "exit status after Esc"
expect_sane_stty
