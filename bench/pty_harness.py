#!/usr/bin/env python3
# Drives a document program and `less` through the same keys in an 80x25
# pseudo-terminal and prints bytes, times, idle CPU and peak memory side by side.
"""Usage: pty_harness.py [options] --doc NAME=PROGRAM:TEXT [--doc ...]

Each --doc names a document program (the text bound into the viewer) and the
plain text it was built from; `less TEXT` runs through the same steps. Each
program is started --runs times; every figure is the median over the runs.
"""

import argparse
import curses
import fcntl
import os
import select
import signal
import statistics
import struct
import sys
import termios
import time

ROWS, COLS = 25, 80
TERM = "xterm-256color"
CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def terminfo_keys():
    """What an xterm-256color sends for the keys, in keypad-transmit mode."""
    null = os.open(os.devnull, os.O_WRONLY)
    try:
        curses.setupterm(TERM, null)
    finally:
        os.close(null)
    names = {"Down": "kcud1", "PgDn": "knp", "End": "kend", "Home": "khome"}
    return {key: curses.tigetstr(cap) for key, cap in names.items()}


class PtySession:
    """One program in a pseudo-terminal of its own, with its output counted."""

    def __init__(self, argv, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.started = time.monotonic()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(self.master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.transcript = bytearray()
        self.exit_status = None

    def read_response(self, since, quiet_ms, limit_s, marker=None):
        """Reads until the program has been silent for quiet_ms (after marker,
        when given, has appeared, in any case). Returns (output, seconds from since to the
        last byte), or (output, None) when nothing came within limit_s."""
        last, seen = None, bytearray()
        deadline = since + limit_s
        while True:
            now = time.monotonic()
            waiting_for_marker = marker is not None and marker.lower() not in seen.lower()
            if last is not None and not waiting_for_marker:
                wait = last + quiet_ms / 1000.0 - now
            else:
                wait = deadline - now
            if wait <= 0:
                break
            ready, _, _ = select.select([self.master], [], [], wait)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            last = time.monotonic()
            seen += chunk
            self.transcript += chunk
        return bytes(seen), (None if last is None else last - since)

    def respond(self, keys, quiet_ms, limit_s=5.0, marker=None):
        since = time.monotonic()
        os.write(self.master, keys)
        return self.read_response(since, quiet_ms, limit_s, marker)

    def drain(self, seconds):
        self.read_response(time.monotonic(), seconds * 1000.0, seconds)

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime

    def peak_memory_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def alive(self):
        if self.exit_status is not None:
            return False
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == 0:
            return True
        self.exit_status = os.waitstatus_to_exitcode(status)
        return False

    def finish(self, quit_keys, limit_s=3.0):
        """Sends the quit keys, reads until the program ends; kills it if it will not."""
        if self.alive():
            try:
                os.write(self.master, quit_keys)
            except OSError:
                pass
        deadline = time.monotonic() + limit_s
        while self.alive() and time.monotonic() < deadline:
            self.read_response(time.monotonic(), 50, 0.1)
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if not self.alive():
                break
            os.kill(self.pid, sig)
            time.sleep(0.2)
        if self.exit_status is None:
            os.waitpid(self.pid, 0)
        os.close(self.master)


class Program:
    """How one program is started and driven."""

    def __init__(self, name, argv, search_key, quit_keys, dismiss_miss):
        self.name, self.argv = name, argv
        self.search_key, self.quit_keys = search_key, quit_keys
        self.dismiss_miss = dismiss_miss  # (keys, seconds to drain) after a miss


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith("LESS")}
    env.update(TERM=TERM, LINES=str(ROWS), COLUMNS=str(COLS), LESSHISTFILE="-")
    env.pop("TMUX", None)
    return env


def run_once(program, keys, opts):
    """One start of the program through all the steps: {figure: value}."""
    figures = {}
    problems = figures.setdefault("problems", [])
    session = PtySession(program.argv, environment())
    try:
        output, seconds = session.read_response(session.started, opts.start_quiet, 10.0)
        figures["start_ms"] = None if seconds is None else seconds * 1000
        figures["start_bytes"] = len(output)
        if seconds is None or not session.alive():
            problems.append("no first page" if seconds is None else "ended after its first output")
            return figures, session
        quiet = opts.quiet

        def step(name, key_bytes, expect=None):
            """One key and its response. When the response must show expect, it
            ends only after that has come (a long silent search included)."""
            output, seconds = session.respond(key_bytes, quiet, marker=expect)
            if expect is not None and expect.lower() not in output.lower():
                problems.append(f"{name}: {expect!r} never came; figure left out")
                return
            figures[name + "_bytes"] = len(output)
            figures[name + "_ms"] = None if seconds is None else seconds * 1000

        def search(name, text, expect):
            """The search key and the text as two keystrokes; only Enter is measured."""
            session.respond(program.search_key, quiet)
            session.respond(text.encode(), quiet)
            step(name, b"\r", expect)

        step("down", keys["Down"])
        step("down2", keys["Down"])
        step("pgdn", keys["PgDn"])
        step("end", keys["End"], opts.hit_text.encode())
        step("home", keys["Home"])
        search("miss", opts.miss_text, b"not found")
        dismiss, drain_s = program.dismiss_miss
        if dismiss:
            session.respond(dismiss, quiet)
        session.drain(drain_s)
        search("hit", opts.hit_text, opts.hit_text.encode())
        session.drain(0.2)
        before = session.cpu_ticks()
        session.drain(opts.idle)
        figures["idle_cpu_ms"] = (session.cpu_ticks() - before) * 1000.0 / CLOCK_TICK
        figures["peak_kb"] = session.peak_memory_kb()
    finally:
        session.finish(program.quit_keys)
        figures["exit_status"] = session.exit_status
    return figures, session


# (figure, label, target text, target check on (ours, less's) or None)
REPORT = [
    ("start_ms", "start to first page (ms)", "<= less", lambda a, b: a <= b),
    ("start_bytes", "first page (bytes)", "", None),
    ("down_bytes", "Down (bytes)", "<= 200, <= 2x less", lambda a, b: a <= 200 and a <= 2 * b),
    ("down_ms", "Down (ms)", "", None),
    ("down2_bytes", "second Down (bytes)", "<= 200, <= 2x less", lambda a, b: a <= 200 and a <= 2 * b),
    ("pgdn_bytes", "PgDn (bytes)", "<= 2000", lambda a, b: a <= 2000),
    ("pgdn_ms", "PgDn (ms)", "", None),
    ("end_bytes", "End (bytes)", "", None),
    ("end_ms", "End (ms)", "", None),
    ("miss_ms", "search miss (ms)", "<= less/5", lambda a, b: a * 5 <= b),
    ("miss_bytes", "search miss (bytes)", "", None),
    ("hit_ms", "search hit, last line (ms)", "<= less", lambda a, b: a <= b),
    ("idle_cpu_ms", "CPU over idle seconds (ms)", "0", lambda a, b: a == 0),
    ("peak_kb", "peak memory VmHWM (KB)", "< 4096, < less", lambda a, b: a < 4096 and a < b),
]


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value):
    if value is None:
        return "n/a"
    if isinstance(value, float) and not value.is_integer():
        return f"{value:.2f}" if value < 100 else f"{value:.0f}"
    return str(int(value))


def print_table(doc_name, text_path, ours, theirs, runs, opts):
    lines_in = sum(1 for _ in open(text_path, "rb"))
    size = os.path.getsize(text_path)
    print(f"\n{doc_name}: {lines_in} lines, {size} bytes; median of {runs} runs, "
          f"quiet period {opts.quiet} ms, idle {opts.idle} s")
    header = f"{'figure':<30}{ours.name:>10}{'less':>10}{'ratio':>8}  {'target':<20}{'met':>4}"
    print(header)
    print("-" * len(header))
    for key, label, target, check in REPORT:
        a = median(r.get(key) for r in ours.results)
        b = median(r.get(key) for r in theirs.results)
        ratio = f"{a / b:.2f}" if a is not None and b else "-"
        met = "" if check is None or a is None or b is None else ("yes" if check(a, b) else "NO")
        print(f"{label:<30}{fmt(a):>10}{fmt(b):>10}{ratio:>8}  {target:<20}{met:>4}")
    for side in (ours, theirs):
        if not side.results:
            continue
        statuses = sorted({r.get("exit_status") for r in side.results}, key=str)
        print(f"{side.name}: exit status {', '.join(map(str, statuses))}")
        problems = [p for r in side.results for p in r.get("problems", [])]
        for problem in sorted(set(problems)):
            print(f"{side.name}: WARNING {problem} ({problems.count(problem)} of {len(side.results)} runs)")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--doc", action="append", required=True, help="NAME=PROGRAM:TEXT")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quiet", type=float, default=50.0, help="ms of silence that ends a response")
    parser.add_argument("--start-quiet", type=float, default=300.0, help="ms of silence that ends the first page")
    parser.add_argument("--idle", type=float, default=5.0, help="seconds of idle CPU measurement")
    parser.add_argument("--miss-text", default="qzxqzx")
    parser.add_argument("--hit-text", default="zanquixot")
    parser.add_argument("--only", choices=["ours", "less"], help="run one side only")
    parser.add_argument("--dump", help="write the last transcript of each program to DUMP.<name>")
    opts = parser.parse_args(argv[1:])
    keys = terminfo_keys()

    for doc in opts.doc:
        name, rest = doc.split("=", 1)
        program_path, text_path = rest.split(":", 1)
        ours = Program(name, [program_path], b"/", b"\x1b", (b"", 2.5))
        theirs = Program("less", ["less", text_path], b"/", b"q", (b"\r", 0.3))
        sides = [p for p in (ours, theirs) if opts.only != ("less" if p is ours else "ours")]
        for p in (ours, theirs):
            p.results = []
        # Interleave the two programs so that drift in the machine's load hits both alike.
        for _ in range(opts.runs):
            for p in sides:
                figures, session = run_once(p, keys, opts)
                p.results.append(figures)
                if opts.dump:
                    with open(f"{opts.dump}.{name}.{p.name}", "wb") as f:
                        f.write(session.transcript)
        print_table(name, text_path, ours, theirs, opts.runs, opts)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
