#!/usr/bin/env python3
# The document page in headless Chromium: its size, the time from navigation
# to its first page, a search that finds nothing, and the CPU an idle page uses.
"""Usage: web_bench.py --pack VUEX_PACK --viewer VUEX_HTML [--page NAME=PAGE ...]
                    [--doc NAME=TEXT ...] [--runs 7]

Each --doc text is bound into a page with the viewer page (vuex-pack build
--viewer) in a temporary folder; each --page is measured as it is. For every
page: its bytes and what they are made of; navigation to the first page, the
median over --runs loads in one browser and over --runs / 2 (at least 3)
fresh browsers (performance.now() at the first present, which counts from
the navigation's start); a search for a text found nowhere (/ qzxqzx
Enter, --runs + 1 times: Enter's time on the page to the present that shows
the message; the first search apart); the page's CPU over one idle second
(DevTools Performance.getMetrics: TaskDuration and ScriptDuration), after the
first page and after the searches, and that of an empty page for comparison.
The page is driven by real key events as in the browser tests.
"""

import argparse
import base64
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e_web"))
from vuex_web import Browser, TestFailure, wait_until  # noqa: E402

PAYLOAD_TAG = '<script type="application/octet-stream" id="vuex-program">'
MISS_WORD = "qzxqzx"
END_MARKER = b"vuex-image-end"

# Before any script of the page: every present and every key as the page's
# clock sees them, and (when watchText is set) the presents after which the
# screen holds that text.
HOOK = r"""
(() => {
  const log = globalThis.__vuexBench = {presents: [], keys: [], marks: [], watchText: null};
  let test;
  const watch = obj => {
    let value = obj.presents || 0;
    Object.defineProperty(obj, 'presents', {configurable: true, enumerable: true,
      get() { return value; },
      set(v) {
        const grew = v > value;
        value = v;
        if (!grew) return;
        const t = performance.now();
        log.presents.push(t);
        if (log.watchText) queueMicrotask(() => {
          const c = obj.cells();
          if (c.text.some(row => row.includes(log.watchText))) log.marks.push(t);
        });
      }});
  };
  Object.defineProperty(globalThis, 'vuexTest', {configurable: true, enumerable: true,
    get() { return test; },
    set(v) { test = v; if (v && typeof v === 'object') watch(v); }});
  addEventListener('keydown', e => log.keys.push(performance.now()), true);
})();
"""


def median(values):
    return statistics.median(values) if values else None


def wasm_module_length(program):
    """The bytes of the wasm module up to and with its end-marker section."""
    if program[:4] != b"\0asm":
        return None
    pos = 8
    while pos < len(program):
        section_id = program[pos]
        pos += 1
        size, shift = 0, 0
        while True:
            byte = program[pos]
            pos += 1
            size |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
        body = program[pos:pos + size]
        pos += size
        if section_id == 0 and body[:1] == bytes([len(END_MARKER)]) and body[1:] == END_MARKER:
            return pos
    return None


def page_sizes(path):
    page = open(path, "rb").read()
    start = page.index(PAYLOAD_TAG.encode()) + len(PAYLOAD_TAG)
    end = page.index(b"</script>", start)
    payload = page[start:end].strip()
    compressed = base64.b64decode(payload)
    program = gzip.decompress(compressed)
    module = wasm_module_length(program)
    sizes = {"page": len(page), "payload (base64)": len(payload), "gzip stream": len(compressed),
             "program file": len(program), "rest of the page": len(page) - len(payload)}
    if module:
        sizes["wasm module"] = module
        sizes["wasm module, gzip -9 alone"] = len(gzip.compress(program[:module], 9, mtime=0))
        sizes["appended blocks"] = len(program) - module
        sizes["appended blocks, gzip -9 alone"] = len(gzip.compress(program[module:], 9, mtime=0))
    return sizes


class Bench:
    def __init__(self, workdir):
        self.browser = Browser(workdir, 1000, 600)
        self.browser.cdp("Page.enable")
        self.browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": HOOK})
        self.browser.cdp("Performance.enable", {"timeDomain": "threadTicks"})

    def log(self):
        return self.browser.js("return globalThis.__vuexBench")

    def load(self, page):
        """ms from the navigation's start to the first present."""
        self.browser.open(page)
        wait_until("the first page", 30, lambda: self.browser.presents() > 0)
        presents = self.log()["presents"]
        if not presents:
            raise TestFailure("the page's presents were not seen (vuexTest made in another way?)")
        return presents[0]

    def quiet(self, ms=300):
        """Waits until the page has not presented for ms."""
        def still():
            before = len(self.log()["presents"])
            time.sleep(ms / 1000)
            return len(self.log()["presents"]) == before
        wait_until("the page to go quiet", 30, still, interval=0)

    def searches(self, runs):
        """(first search ms, [later searches ms ...]): each from Enter to the
        present that shows the miss message."""
        b = self.browser
        b.js("__vuexBench.watchText = 'not found'")
        times = []
        for _ in range(runs + 1):
            b.key("/")
            self.quiet()
            b.text(MISS_WORD)
            self.quiet()
            marks = len(self.log()["marks"])
            b.key("Enter")
            wait_until("the miss message", 30, lambda: len(self.log()["marks"]) > marks)
            log = self.log()
            times.append(log["marks"][marks] - log["keys"][-1])
            # The message goes by itself; a key would only dismiss it.
            wait_until("the message to go", 30,
                       lambda: not any("not found" in row for row in b.cells()["text"]), interval=0.05)
            self.quiet()
        b.js("__vuexBench.watchText = null")
        return times[0], times[1:]

    def metrics(self):
        found = self.browser.cdp("Performance.getMetrics")["metrics"]
        return {m["name"]: m["value"] for m in found}

    def cpu_over(self, seconds):
        """ms of the page's task and script time over seconds with no input."""
        before = self.metrics()
        time.sleep(seconds)
        after = self.metrics()
        return {name: (after[name] - before[name]) * 1000 for name in ("TaskDuration", "ScriptDuration")}

    def idle_cpu(self, seconds=1.0):
        self.quiet()
        return self.cpu_over(seconds)

    def blank_idle_cpu(self, seconds=1.0):
        """The same over an empty page: what measuring costs by itself."""
        self.browser.driver.get("about:blank")
        time.sleep(0.3)
        return self.cpu_over(seconds)

    def quit(self):
        self.browser.quit()


def bind(pack, viewer, text, out):
    subprocess.run([pack, "build", text, "-o", out, "--viewer", viewer, "--name", "BENCH", "--title",
                    "Benchmark text", "--date", "12/20/26"], check=True, stdout=subprocess.DEVNULL)


def report_sizes(name, path):
    print(f"\n{name}: {path}")
    for label, value in page_sizes(path).items():
        print(f"  {label:<32}{value:>10} bytes  {value / 1e6:7.3f} MB")


def show(values):
    return f"median {median(values):.1f} ms (min {min(values):.1f}, max {max(values):.1f})"


def show_idle(label, idle):
    print(f"  {label}: TaskDuration {idle['TaskDuration']:.2f} ms, ScriptDuration {idle['ScriptDuration']:.2f} ms")


def measure_loads(workdir, pages, runs):
    """The loads of all pages in turns in one browser, so that the machine's
    load falls on all alike."""
    bench = Bench(workdir)
    try:
        show_idle("an empty page over one idle second, for comparison", bench.blank_idle_cpu())
        loads = {name: [] for name, _ in pages}
        for _ in range(runs):
            for name, path in pages:
                loads[name].append(bench.load(path))
    finally:
        bench.quit()
    for name, _ in pages:
        print(f"\n{name}: navigation to the first page, {runs} loads in turns: {show(loads[name])}, "
              f"first {loads[name][0]:.1f} ms")


def measure_cold_loads(workdir, pages, runs):
    """The first load of a fresh browser, a browser for each, the pages in turns."""
    loads = {name: [] for name, _ in pages}
    for _ in range(runs):
        for name, path in pages:
            bench = Bench(workdir)
            try:
                loads[name].append(bench.load(path))
            finally:
                bench.quit()
    for name, _ in pages:
        print(f"\n{name}: navigation to the first page of a fresh browser, {runs} browsers: {show(loads[name])}")


def measure_use(workdir, name, path, runs):
    """Idle and searches on one load in a browser of its own: a browser that
    has run the same module before has its code compiled already."""
    bench = Bench(workdir)
    try:
        bench.load(path)
        print(f"\n{name}: one load in a fresh browser")
        show_idle("idle second after the first page", bench.idle_cpu())
        first, later = bench.searches(runs)
        print(f"  search miss ({MISS_WORD}): first {first:.1f} ms; the {len(later)} after it: {show(later)}")
        show_idle("idle second after the searches", bench.idle_cpu())
        time.sleep(3)
        show_idle("an idle second 3 s later", bench.idle_cpu())
    finally:
        bench.quit()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pack", help="the native vuex-pack, to bind --doc texts")
    parser.add_argument("--viewer", help="the viewer page (build-web/bin/vuex.html)")
    parser.add_argument("--page", action="append", default=[], help="NAME=PAGE: a bound page")
    parser.add_argument("--doc", action="append", default=[], help="NAME=TEXT: a text to bind")
    parser.add_argument("--runs", type=int, default=7)
    opts = parser.parse_args(argv[1:])
    workdir = tempfile.mkdtemp(prefix="vuex-web-bench.")
    try:
        pages = [p.split("=", 1) for p in opts.page]
        for doc in opts.doc:
            name, text = doc.split("=", 1)
            if not (opts.pack and opts.viewer):
                parser.error("--doc needs --pack and --viewer")
            out = os.path.join(workdir, name + ".html")
            bind(opts.pack, opts.viewer, text, out)
            pages.append((name, out))
        for name, path in pages:
            report_sizes(name, path)
        print()
        pages = [(name, os.path.abspath(path)) for name, path in pages]
        measure_loads(workdir, pages, opts.runs)
        measure_cold_loads(workdir, pages, max(3, opts.runs // 2))
        for name, path in pages:
            measure_use(workdir, name, path, opts.runs)
    except TestFailure as error:
        print(f"web_bench: {error}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
