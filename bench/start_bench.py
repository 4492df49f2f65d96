#!/usr/bin/env python3
# Start to the first page, the document program beside `less` on the same
# text, in the 80x25 xterm-256color pty of pty_harness.py: the CPU time the
# program has used when its first page has arrived, and the wall time to the
# page's last byte.
"""Usage: start_bench.py --doc NAME=PROGRAM:TEXT [--doc ...] [--runs 21] [--start-quiet 300]

Each program is started --runs times, the two in turns. The CPU time is the
first field of /proc/PID/schedstat (nanoseconds on a CPU, user and kernel,
exec included), read once the program has been silent for --start-quiet ms
after its first page: both programs then wait for a key and use no more.
The programs are started with posix_spawn, so that no Python code runs in
the child before the exec and the figure is the program's own. Every figure
is the median over the runs; the ratio is ours over less's.
"""

import argparse
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_harness import PtySession, environment  # noqa: E402


class SpawnedSession(PtySession):
    """A PtySession whose program is started by posix_spawn: the child opens
    the pty by name after setsid, which makes it the controlling terminal."""

    def __init__(self, argv, env):  # pylint: disable=super-init-not-called
        import fcntl
        import struct
        import termios
        from pty_harness import COLS, ROWS

        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        name = os.ttyname(slave)
        actions = [(os.POSIX_SPAWN_OPEN, fd, name, os.O_RDWR, 0) for fd in (0, 1, 2)]
        self.started = time.monotonic()
        self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        os.close(slave)
        self.transcript = bytearray()
        self.exit_status = None

    def cpu_ns(self):
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0])


def run_once(argv, quit_keys, start_quiet_ms):
    """(CPU ms at the first page, wall ms to its last byte), None where it never came."""
    session = SpawnedSession(argv, environment())
    try:
        _, seconds = session.read_response(session.started, start_quiet_ms, 10.0)
        if seconds is None or not session.alive():
            return None, None
        return session.cpu_ns() / 1e6, seconds * 1000
    finally:
        session.finish(quit_keys)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--doc", action="append", required=True, help="NAME=PROGRAM:TEXT")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--start-quiet", type=float, default=300.0, help="ms of silence that ends the first page")
    opts = parser.parse_args(argv[1:])
    less = shutil.which("less")
    if less is None:
        print("less is not installed: the start comparison needs it", file=sys.stderr)
        return 1
    for doc in opts.doc:
        name, rest = doc.split("=", 1)
        program, text = rest.split(":", 1)
        sides = {name: ([os.path.abspath(program)], b"\x1b"), "less": ([less, text], b"q")}
        results = {side: [] for side in sides}
        for _ in range(opts.runs):
            for side, (side_argv, quit_keys) in sides.items():
                results[side].append(run_once(side_argv, quit_keys, opts.start_quiet))
        print(f"\n{name}: start to the first page, median of {opts.runs} runs")
        header = f"{'figure':<28}{name:>10}{'less':>10}{'ratio':>8}"
        print(header)
        print("-" * len(header))
        for index, label in ((0, "CPU time (ms)"), (1, "wall time (ms)")):
            ours, theirs = (median(r[index] for r in results[side]) for side in sides)
            ratio = f"{ours / theirs:.2f}" if ours is not None and theirs else "-"
            show = lambda v: "n/a" if v is None else f"{v:.2f}"  # noqa: E731
            print(f"{label:<28}{show(ours):>10}{show(theirs):>10}{ratio:>8}")
        for side in sides:
            missing = sum(1 for r in results[side] if r[0] is None)
            if missing:
                print(f"{side}: WARNING no first page in {missing} of {opts.runs} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
