#!/usr/bin/env bash
# The performance suite behind `make bench`: builds the benchmark documents, runs
# the Google Benchmarks and the builder's benchmark, then the pty comparison of
# the document programs with less and the CPU time each takes to its first page,
# then the Windows build under wine and the web page in Chromium where they are built.
# Usage: bash bench/run.sh [BUILD_DIR]   (VUEX_BENCH_RUNS, VUEX_BENCH_IDLE override 5 and 5)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
runs=${VUEX_BENCH_RUNS:-5}
idle=${VUEX_BENCH_IDLE:-5}

[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja
build=$(cd "$build" && pwd)

targets=(vuex vuex-pack bench_documents draw_bench start_floor_write start_floor_ncurses)
if ninja -C "$build" -t query search_bench >/dev/null 2>&1; then
  targets+=(search_bench)
fi
cmake --build "$build" --target "${targets[@]}"

status=0
for bench in draw_bench search_bench; do
  [ -x "$build/bin/$bench" ] || continue
  echo
  echo "== $bench: $runs repetitions, aggregates (the median is the figure to quote)"
  "$build/bin/$bench" --benchmark_repetitions="$runs" --benchmark_display_aggregates_only=true || status=1
done

echo
echo "== pack_bench: vuex-pack build on 16000 lines of 10000 characters (160 MB), $runs builds"
python3 "$root/bench/pack_bench.py" --viewer "$build/bin/vuex" --runs "$runs" "vuex-pack=$build/bin/vuex-pack" || status=1

if ! command -v less >/dev/null; then
  echo "less is not installed: the pty comparison needs it" >&2
  exit 1
fi
echo
echo "== pty: the document programs against $(less --version | head -n 1) in an 80x25 xterm-256color pty"
python3 "$root/bench/pty_harness.py" --runs "$runs" --idle "$idle" \
  --doc "doc1857=$build/bench/doc1857:$build/bench/corpus1857.txt" \
  --doc "doc16000=$build/bench/doc16000:$build/bench/corpus16000.txt" || status=1

echo
echo "== start: CPU time to the first page against less, $((runs > 21 ? runs : 21)) starts each"
python3 "$root/bench/start_bench.py" --runs "$((runs > 21 ? runs : 21))" \
  --doc "doc1857=$build/bench/doc1857:$build/bench/corpus1857.txt" \
  --doc "doc16000=$build/bench/doc16000:$build/bench/corpus16000.txt" \
  --doc "floor-write=$build/bin/start_floor_write:$build/bench/corpus16000.txt" \
  --doc "floor-ncurses=$build/bin/start_floor_ncurses:$build/bench/corpus16000.txt" || status=1

# The Windows build under wine, when `make windows` has built it.
win_doc="$root/build-win/bin/vuexdoc.exe"
if [ -f "$win_doc" ] && command -v wine >/dev/null; then
  echo
  echo "== wine: the Windows document program beside the Linux one"
  python3 "$root/bench/wine_bench.py" --linux "$build/bin/vuexdoc" --windows "$win_doc" --runs "$runs" \
    --idle "$idle" || status=1
fi
# The web page in headless Chromium, when `make web` has built it.
web_viewer="$root/build-web/bin/vuex.html"
if [ -f "$web_viewer" ]; then
  web_python=python3
  python3 -c 'import selenium' 2>/dev/null || web_python=/usr/bin/python3
  pages=()
  [ -f "$root/build-web/bin/vuexdoc.html" ] && pages+=(--page "manual=$root/build-web/bin/vuexdoc.html")
  echo
  echo "== web: the document page in headless Chromium, $((runs > 7 ? runs : 7)) loads and searches"
  "$web_python" "$root/bench/web_bench.py" --pack "$build/bin/vuex-pack" --viewer "$web_viewer" \
    --runs "$((runs > 7 ? runs : 7))" "${pages[@]}" --doc "doc16000=$build/bench/corpus16000.txt" || status=1
fi
exit "$status"
