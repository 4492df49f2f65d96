#!/usr/bin/env python3
# The Windows document program under wine beside the Linux one, in the same
# 80x25 xterm-256color pty as pty_harness.py: start to the first page, and
# CPU while idle (the viewer's own process, and wine's server beside it).
"""Usage: wine_bench.py --linux PROGRAM --windows PROGRAM.EXE [--runs 7] [--idle 5]

Both programs carry the same text. Every figure is the median over --runs
starts; wine's server is started once before the runs, so the figures are
those of a warm start (a cold first start also sets wine's server up, and
on a new machine wine's configuration folder, which takes seconds).
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import CLOCK_TICK, PtySession, environment  # noqa: E402


def wineserver_pids():
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/comm") as f:
                    if f.read().strip().startswith("wineserver"):
                        pids.append(int(entry))
            except OSError:
                pass
    return pids


def ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except OSError:
        return 0


def run_once(argv, idle_s, start_quiet_ms, under_wine):
    session = PtySession(argv, dict(environment(), WINEDEBUG="-all"))
    try:
        _, seconds = session.read_response(session.started, start_quiet_ms, 30.0, marker=b"Line")
        start_ms = None if seconds is None else seconds * 1000
        session.drain(0.5)
        servers = wineserver_pids() if under_wine else []
        before, servers_before = ticks(session.pid), sum(ticks(p) for p in servers)
        session.drain(idle_s)
        idle_ms = (ticks(session.pid) - before) * 1000.0 / CLOCK_TICK
        server_ms = (sum(ticks(p) for p in servers) - servers_before) * 1000.0 / CLOCK_TICK if servers else None
    finally:
        session.finish(b"\x1b")
    return start_ms, idle_ms, server_ms


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle", type=float, default=5.0)
    parser.add_argument("--start-quiet", type=float, default=300.0)
    opts = parser.parse_args(argv)
    subprocess.run(["wineserver", "-p"], check=False)  # kept running between the starts
    subprocess.run(["wine", "cmd", "/c", "exit"], env=dict(os.environ, WINEDEBUG="-all"), check=False)
    results = {"linux": [], "windows": []}
    for _ in range(opts.runs):
        results["linux"].append(run_once([opts.linux], opts.idle, opts.start_quiet, False))
        results["windows"].append(run_once(["wine", opts.windows], opts.idle, opts.start_quiet, True))
    subprocess.run(["wineserver", "-k"], check=False)

    def med(side, i):
        values = [r[i] for r in results[side] if r[i] is not None]
        return statistics.median(values) if values else None

    print(f"medians of {opts.runs} starts, idle over {opts.idle:g} s")
    print(f"{'figure':<34} {'Linux':>10} {'wine':>10} {'ratio':>7}")
    rows = (("start to first page (ms)", 0), (f"CPU over {opts.idle:g} idle seconds (ms)", 1),
            ("  wine's server meanwhile (ms)", 2))
    for label, i in rows:
        a, b = med("linux", i), med("windows", i)
        ratio = f"{b / a:.1f}" if a and b else ""
        print(f"{label:<34} {'-' if a is None else round(a, 2):>10} {'-' if b is None else round(b, 2):>10} {ratio:>7}")


if __name__ == "__main__":
    main(sys.argv[1:])
