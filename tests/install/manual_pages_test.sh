#!/usr/bin/env bash
# The manual pages format without a warning, and no line runs past 80 columns.
set -euo pipefail
docs=$1
status=0
for page in "$docs"/vuex.1 "$docs"/vuex-pack.1; do
  warnings=$( { MANWIDTH=80 man --warnings -l "$page" >/dev/null; } 2>&1)
  warnings+=$(groff -ww -z -t -man "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: $page: $warnings" >&2
    status=1
  fi
  width=$(MANWIDTH=80 man -l "$page" 2>/dev/null | LC_ALL=C.UTF-8 wc -L)
  if [ "$width" -gt 80 ]; then
    echo "FAIL: $page has lines $width columns wide" >&2
    status=1
  fi
done
exit $status
