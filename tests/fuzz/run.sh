#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each:
#   bash tests/fuzz/run.sh <build dir> <seconds>
# Seeds come from tests/fuzz/corpus/<target>; what a run learns stays in
# <build dir>/fuzz-work, and a crashing input is kept there as an artifact.
set -uo pipefail
build=${1:?usage: run.sh <build dir> <seconds>}
seconds=${2:?usage: run.sh <build dir> <seconds>}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd)
work="$build/fuzz-work"
mkdir -p "$work"

targets=()
for source in "$here"/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done

failed=()
for name in "${targets[@]}"; do
  binary="$build/fuzz/$name"
  if [ ! -x "$binary" ]; then
    echo "run.sh: $binary is missing (build the fuzz_targets target with -DVUEX_FUZZ=ON)" >&2
    failed+=("$name")
    continue
  fi
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  echo "== $name: $seconds s"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" "${seeds[@]}" >"$work/$name/log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/$name/log" | tr '\n' ' '
    echo
  else
    echo "run.sh: $name failed; its log is $work/$name/log" >&2
    grep -E "ERROR|SUMMARY|==[0-9]+==|$name:" "$work/$name/log" | head -20 >&2
    ls "$work/$name/artifacts" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found trouble in: ${failed[*]}" >&2
  exit 1
fi
echo "all ${#targets[@]} fuzz targets ran $seconds s without a finding"
