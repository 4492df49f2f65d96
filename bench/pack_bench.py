#!/usr/bin/env python3
"""Times `vuex-pack build` on the largest text the format holds.

Usage: pack_bench.py --viewer VIEWER [--runs 5] [--lines 16000] [--width 10000] NAME=VUEX_PACK[:VIEWER] ...

Writes a text of LINES lines of WIDTH characters (made-up words, LF line ends,
the same bytes every run; 16000 x 10000 is 160 MB), then builds it with each
named vuex-pack in turns (with its own viewer when one is named after a
colon, else with VIEWER), RUNS times each, and prints the median wall time and
the median peak memory (maximum resident set) of each, with the memory as a
multiple of the text's size.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_corpus import Lcg, word  # noqa: E402


def write_wide_text(path, lines, width):
    """Written line by line: the peak memory of a child counts its parent's
    at the time it was started, so this process stays small."""
    rng = Lcg(1857)
    with open(path, "wb") as f:
        for _ in range(lines):
            parts, size = [], 0
            while size < width:
                w = word(rng)
                parts.append(w)
                size += len(w) + 1
            f.write((" ".join(parts)[:width] + "\n").encode("ascii"))


def run_once(pack, viewer, text, output):
    start = time.perf_counter()
    child = subprocess.Popen([pack, "build", text, "-o", output, "--viewer", viewer,
                              "--title", "Wide text", "--date", "12/20/26"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if child.returncode != 0:
        sys.exit(f"{pack} failed ({child.returncode}): {err}")
    return elapsed, usage.ru_maxrss * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--lines", type=int, default=16000)
    parser.add_argument("--width", type=int, default=10000)
    parser.add_argument("packs", nargs="+", help="NAME=PATH[:VIEWER] of a vuex-pack")
    args = parser.parse_args()
    packs = []
    for named in args.packs:
        name, pack = named.split("=", 1)
        pack, _, viewer = pack.partition(":")
        packs.append((name, pack, viewer or args.viewer))
    with tempfile.TemporaryDirectory(prefix="vuex-pack-bench-") as work:
        text = os.path.join(work, "wide.txt")
        write_wide_text(text, args.lines, args.width)
        size = os.path.getsize(text)
        print(f"text: {args.lines} lines of {args.width} characters, {size / 1e6:.1f} MB; "
              f"{args.runs} builds each, in turns")
        results = {name: [] for name, _, _ in packs}
        for _ in range(args.runs):
            for name, pack, viewer in packs:
                output = os.path.join(work, "out-" + name)
                results[name].append(run_once(pack, viewer, text, output))
                os.unlink(output)
        print(f"{'vuex-pack':<12} {'median s':>9} {'peak MB':>8} {'x text':>7}")
        for name, _, _ in packs:
            seconds = statistics.median(r[0] for r in results[name])
            peak = statistics.median(r[1] for r in results[name])
            print(f"{name:<12} {seconds:9.3f} {peak / 1e6:8.1f} {peak / size:7.2f}")


if __name__ == "__main__":
    main()
