"""The page in headless Chromium beside the Linux program in tmux.

Browser drives a page opened from disk with real key and mouse events (the
events a keyboard and a mouse send, through chromedriver and the DevTools
protocol) and reads back what the page shows through `vuexTest`. LinuxPane
runs the Linux document program in a tmux pane and reads its screen.
page_screen and pane_screen give both screens in one form, text rows and the
colours of every cell as tests/e2e_windows/cells.py prints them, so that the
two compare row for row and colour for colour.
"""

import base64
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from selenium import webdriver
from selenium.common.exceptions import JavascriptException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
CELLS_PY = os.path.join(HERE, "..", "e2e_windows", "cells.py")
CHROMIUM = os.environ.get("VUEX_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("VUEX_CHROMEDRIVER", "/usr/bin/chromedriver")


class TestFailure(Exception):
    pass


def fail(message):
    raise TestFailure(message)


def passed(message):
    print(f"ok: {message}", flush=True)


def wait_until(what, seconds, predicate, interval=0.02):
    """Polls predicate until it returns something true; that is returned."""
    deadline = time.monotonic() + seconds
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            fail(f"timed out after {seconds}s waiting for: {what}")
        time.sleep(interval)


# Keys by their tmux names, as the Linux side gets them from send-keys, and
# the same key on the page: a WebDriver key (which carries the key, code and
# keyCode of a real keyboard) with the modifiers held down.
NAMED_KEYS = {
    "Enter": Keys.ENTER, "Escape": Keys.ESCAPE, "Tab": Keys.TAB, "BSpace": Keys.BACKSPACE,
    "Up": Keys.UP, "Down": Keys.DOWN, "Left": Keys.LEFT, "Right": Keys.RIGHT,
    "Home": Keys.HOME, "End": Keys.END, "PgUp": Keys.PAGE_UP, "PgDn": Keys.PAGE_DOWN,
    "IC": Keys.INSERT, "DC": Keys.DELETE,
}
NAMED_KEYS.update({f"F{n}": getattr(Keys, f"F{n}") for n in range(1, 13)})
MODIFIERS = {"M": Keys.ALT, "C": Keys.CONTROL, "S": Keys.SHIFT}


def split_key(name):
    """'C-M-x' -> (['C', 'M'], 'x'); a lone character or a named key has none."""
    modifiers = []
    while len(name) > 2 and name[1] == "-" and name[0] in MODIFIERS:
        modifiers.append(name[0])
        name = name[2:]
    return modifiers, name


def webdriver_key(name):
    modifiers, base = split_key(name)
    if base in NAMED_KEYS:
        return [MODIFIERS[m] for m in modifiers], NAMED_KEYS[base]
    if len(base) == 1:
        return [MODIFIERS[m] for m in modifiers], base
    raise ValueError(f"no key named {name!r}")


class Browser:
    """Headless Chromium from Debian through its chromedriver, a profile and a
    download folder of its own."""

    def __init__(self, workdir, width=1000, height=1000):
        """A browser whose page area is width x height CSS pixels."""
        self.workdir = workdir
        self.profile = tempfile.mkdtemp(prefix="profile.", dir=workdir)
        self.download_dir = os.path.join(workdir, "downloads")
        os.makedirs(self.download_dir, exist_ok=True)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-default-apps", "--disable-extensions", "--hide-scrollbars",
                     f"--user-data-dir={self.profile}", f"--window-size={width},{height}"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
        # Downloads go to the folder by the profile's preferences (the DevTools
        # download behaviour would keep only one file of a name).
        options.add_experimental_option("prefs", {
            "download.default_directory": self.download_dir,
            "download.prompt_for_download": False,
            "download.directory_upgrade": True,
            # A page's second download would wait for the user's permission.
            "profile.default_content_setting_values.automatic_downloads": 1,
            "safebrowsing.enabled": False,
        })
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.set_viewport(width, height)

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, path, address=""):
        """Opens the page file at path, with address (such as '#/MONO') after it."""
        url = "file://" + os.path.abspath(path) + address
        self.driver.get("about:blank")
        self.driver.get(url)

    def set_viewport(self, width, height):
        """Sizes the window so that the page's own area is width x height CSS pixels."""
        for _ in range(3):
            inner = self.js("return [innerWidth, innerHeight]")
            if inner == [width, height]:
                return
            size = self.driver.get_window_size()
            self.driver.set_window_size(size["width"] + width - inner[0], size["height"] + height - inner[1])
        fail(f"cannot size the page's area to {width}x{height}: it is {inner}")

    # What the page exposes for tests.
    def test_value(self, expression):
        try:
            return self.js(f"return globalThis.vuexTest ? ({expression}) : undefined")
        except JavascriptException as error:
            fail(f"reading vuexTest ({expression}) failed: {error.msg}")

    def presents(self):
        value = self.test_value("vuexTest.presents")
        return value if isinstance(value, int) else -1

    def cells(self):
        return self.test_value("vuexTest.cells()")

    def downloads(self):
        return self.test_value("vuexTest.downloads") or []

    def errors(self):
        return self.test_value("vuexTest.errors") or []

    def exit_status(self):
        return self.test_value("vuexTest.exitStatus")

    def page_text(self):
        return self.js("return document.body ? document.body.innerText : ''")

    def wait_for_first_present(self, seconds=20):
        wait_until("the page's first present", seconds, lambda: self.presents() > 0)

    def wait_for_present_after(self, count, seconds=10):
        wait_until(f"a present after the {count}th", seconds, lambda: self.presents() > count)

    # Input. Keys by their tmux names; literal text character by character.
    def key(self, name):
        modifiers, key = webdriver_key(name)
        chain = ActionChains(self.driver)
        for m in modifiers:
            chain.key_down(m)
        chain.send_keys(key)
        for m in reversed(modifiers):
            chain.key_up(m)
        chain.perform()

    def text(self, text):
        ActionChains(self.driver).send_keys(text).perform()

    def canvas_rect(self):
        rect = self.js("""const c = document.getElementById('vuex-screen');
            if (!c) return null; const r = c.getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];""")
        if not rect:
            fail("the page has no canvas vuex-screen")
        return rect

    def cell_point(self, col, row):
        """The viewport point at the middle of the cell at column col, row row (from 1)."""
        screen = self.cells()
        left, top, width, height = self.canvas_rect()
        return (left + (col - 0.5) * width / screen["cols"], top + (row - 0.5) * height / screen["rows"])

    def mouse(self, kind, x, y, button="none", buttons=0, **extra):
        params = {"type": kind, "x": x, "y": y, "button": button, "buttons": buttons}
        params.update(extra)
        self.cdp("Input.dispatchMouseEvent", params)

    def click_cell(self, col, row, button="left"):
        x, y = self.cell_point(col, row)
        mask = {"left": 1, "right": 2, "middle": 4}[button]
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, mask, clickCount=1)
        self.mouse("mouseReleased", x, y, button, 0, clickCount=1)

    def wheel(self, col, row, notches):
        """Wheel notches over a cell: positive turns towards the user (scrolls down)."""
        x, y = self.cell_point(col, row)
        self.mouse("mouseMoved", x, y)
        for _ in range(abs(notches)):
            self.mouse("mouseWheel", x, y, deltaX=0, deltaY=100 if notches > 0 else -100)

    def tap(self, col, row):
        x, y = self.cell_point(col, row)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def swipe(self, col, row, rows):
        """A finger from the cell, rows cells up (negative: down), in steps of a quarter row."""
        x, y = self.cell_point(col, row)
        step = (self.canvas_rect()[3] / self.cells()["rows"]) / 4
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        for i in range(1, 4 * abs(rows) + 1):
            moved = y - i * step if rows > 0 else y + i * step
            self.cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [{"x": x, "y": moved}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        data = self.cdp("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))


def tmux_server_socket():
    return f"vuex-web-e2e-{os.getpid()}"


class LinuxPane:
    """The Linux document program in a tmux pane of a private server, in the
    terminal's own 16 colours (VUEX_PALETTE=terminal), as the Windows
    side-by-side test runs it. Its working folder is dir; its exit status
    goes to dir/status."""

    def __init__(self, socket, dir, cols, rows, argv, palette="terminal"):
        self.socket = socket
        self.dir = dir
        self.name = "linux"
        os.makedirs(dir, exist_ok=True)
        for leftover in ("status", "status.tmp"):
            if os.path.exists(os.path.join(dir, leftover)):
                os.remove(os.path.join(dir, leftover))
        script = os.path.join(dir, "run.sh")
        with open(script, "w") as out:
            out.write('#!/bin/sh\ncd "$(dirname "$0")" || exit 99\n'
                      f"export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 VUEX_PALETTE={palette}\n"
                      'unset TMUX\n"$@"\necho $? > status.tmp && mv status.tmp status\nexec sleep 3600\n')
        os.chmod(script, 0o755)
        self.tmux("kill-session", "-t", self.name, check=False)
        command = " ".join(shlex.quote(a) for a in [script] + list(argv))
        self.tmux("new-session", "-d", "-s", self.name, "-x", str(cols), "-y", str(rows), command)

    @staticmethod
    def start_server(socket):
        tm = ["tmux", "-L", socket, "-f", "/dev/null"]
        subprocess.run(tm + ["new-session", "-d", "-s", "keep", "-x", "80", "-y", "25", "exec sleep 3600"],
                       check=True)
        for option in (["set", "-g", "status", "off"], ["set", "-sg", "escape-time", "10"]):
            subprocess.run(tm + option, check=True)

    @staticmethod
    def kill_server(socket):
        subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "kill-server"],
                       stderr=subprocess.DEVNULL, check=False)

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            fail(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def key(self, name):
        self.tmux("send-keys", "-t", self.name, name)

    def text(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def mouse_press(self, button, col, row, release=True):
        """An SGR mouse report as xterm sends it: button 0 left, 2 right, 64/65 the wheel."""
        report = f"\x1b[<{button};{col};{row}M"
        if release:
            report += f"\x1b[<{button};{col};{row}m"
        self.text(report)

    def capture(self, colours=False):
        args = ["capture-pane", "-p", "-t", self.name] + (["-e", "-N"] if colours else [])
        return self.tmux(*args)

    def exit_status(self):
        path = os.path.join(self.dir, "status")
        return int(open(path).read()) if os.path.exists(path) else None


# The screens in one form. Text: one string a row, trailing blanks removed
# (tmux removes them). Colours: one string a row in cells.py's form, each
# cell's background, and "foreground/background" where a visible character
# stands. tmux shows the cells a program wrote, trailing blanks included, but
# not those it cleared to the end of the row, so the page's row is compared
# over as many cells as the pane's, and at least over its text.

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr_colours(attribute):
    """The SGR colour numbers that wine's console would show for a PC attribute
    byte, as cells.py reads them: foreground, background (blink aside)."""
    fg, bg = attribute & 15, (attribute >> 4) & 7
    return (90 if fg & 8 else 30) + ANSI_OF_PC[fg & 7], 40 + ANSI_OF_PC[bg]


def readable(fg, bg):
    """cells.py --contrast: a foreground that is the bright form of its
    background's colour shows as the Linux viewer's 16 colours show it."""
    if 41 <= bg <= 47 and fg == bg - 40 + 90:
        return 30 if bg - 40 in (2, 3, 6, 7) else 97
    return fg


def page_screen(cells, lengths):
    """(text rows, colour rows) of vuexTest.cells(): as many rows as lengths
    gives, the colours of row n over lengths[n] cells or its text if longer."""
    text_rows, colour_rows = [], []
    for text, attrs, length in zip(cells["text"], cells["attrs"], lengths):
        text = text.replace("\0", " ")
        shown = text.rstrip(" ")
        row = []
        for ch, attribute in zip(text[:max(length, len(shown))], attrs):
            fg, bg = sgr_colours(attribute)
            row.append(f"{bg}" if ch == " " else f"{readable(fg, bg)}/{bg}")
        text_rows.append(shown)
        colour_rows.append(" ".join(row))
    return text_rows, colour_rows


def pane_screen(pane, rows):
    """(text rows, colour rows, cells in each row) of the pane's first rows, colours by cells.py."""
    text = pane.capture().split("\n")[:rows]
    coloured = pane.capture(colours=True)
    colours = subprocess.run([sys.executable, CELLS_PY], input=coloured, capture_output=True, text=True,
                             check=True).stdout.split("\n")[:rows]
    text += [""] * (rows - len(text))
    colours += [""] * (rows - len(colours))
    lengths = [len(c.split()) for c in colours]
    return ([t.rstrip(" ") for t in text], colours), lengths


def differences(linux, page):
    """The rows that differ, as lines for a failure message."""
    lines = []
    for kind, a, b in (("text", linux[0], page[0]), ("colours", linux[1], page[1])):
        for number, (x, y) in enumerate(zip(a, b), 1):
            if x != y:
                lines.append(f"  row {number} {kind}:\n    linux: {x!r}\n    page:  {y!r}")
    return "\n".join(lines[:12])


def row_matches(pane, row, pattern):
    lines = pane.capture().split("\n")
    return len(lines) >= row and re.search(pattern, lines[row - 1])


class Session:
    """One test's scratch folder, tmux server and browser, cleaned up after.
    The bin folders: linux_bin holds vuex and vuex-pack, web_bin vuex.html."""

    def __init__(self, linux_bin, web_bin, output_dir=None, viewport=(1000, 1000)):
        self.linux_bin = os.path.abspath(linux_bin)
        self.web_bin = os.path.abspath(web_bin)
        self.output_dir = output_dir
        self.viewport = viewport
        for program in (os.path.join(self.linux_bin, "vuex"), os.path.join(self.linux_bin, "vuex-pack")):
            if not os.access(program, os.X_OK):
                fail(f"{program} is missing; build it first")
        if not os.path.isfile(os.path.join(self.web_bin, "vuex.html")):
            fail(f"{self.web_bin}/vuex.html is missing; build the web page first (make web)")
        if shutil.which("tmux") is None:
            fail("tmux is not installed")

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="vuex-web-e2e.")
        self.socket = tmux_server_socket()
        LinuxPane.start_server(self.socket)
        self.browser = None
        try:
            self.browser = Browser(self.dir, *self.viewport)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.browser:
            self.browser.quit()
        LinuxPane.kill_server(self.socket)
        shutil.rmtree(self.dir, ignore_errors=True)
        return False

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def write_text(self, name, lines):
        with open(self.path(name), "w", newline="\n") as out:
            out.write("".join(line + "\n" for line in lines))
        return self.path(name)

    def pack(self, *args):
        result = subprocess.run([os.path.join(self.linux_bin, "vuex-pack")] + list(args), capture_output=True,
                                text=True)
        if result.returncode != 0:
            fail(f"vuex-pack {' '.join(args)} failed: {result.stderr.strip()}")

    def bind_both(self, text, name, title, date):
        """The Linux program linux/NAME and the page page/NAME.html of the same text."""
        os.makedirs(self.path("linux"), exist_ok=True)
        os.makedirs(self.path("page"), exist_ok=True)
        linux = self.path("linux", name)
        page = self.path("page", name + ".html")
        self.pack("build", text, "-o", linux, "--viewer", os.path.join(self.linux_bin, "vuex"), "--title", title,
                  "--date", date)
        self.pack("build", text, "-o", page, "--viewer", os.path.join(self.web_bin, "vuex.html"), "--title", title,
                  "--date", date)
        return linux, page

    def linux_pane(self, cols, rows, argv):
        return LinuxPane(self.socket, self.path("linux"), cols, rows, argv)

    def screenshot(self, name):
        if self.output_dir:
            path = os.path.join(self.output_dir, name)
            self.browser.screenshot(path)
            print(f"screenshot: {path}", flush=True)


class SideBySide:
    """The same keys to the page and to the Linux pane; after each step both
    must show the same rows in the same colours."""

    def __init__(self, browser, pane):
        self.browser = browser
        self.pane = pane

    def keys(self, *names):
        for name in names:
            self.pane.key(name)
            self.browser.key(name)

    def text(self, text):
        self.pane.text(text)
        self.browser.text(text)

    def rows_shown(self):
        """How many rows the page shows now (the Linux pane may be taller)."""
        cells = self.browser.cells()
        return cells["rows"] if cells else 0

    def screens(self):
        cells = self.browser.cells()
        if not cells:
            return None, None
        linux, lengths = pane_screen(self.pane, cells["rows"])
        return linux, page_screen(cells, lengths)

    def settle(self, what, row=None, pattern=None, presents_before=None, seconds=20, text_only=False):
        """The Linux pane reaches the state (row matches pattern); then the page
        must show the same rows, text and colours (text only when asked),
        after a present later than presents_before."""
        if pattern is not None:
            wait_until(f"Linux: {what}", 10, lambda: row_matches(self.pane, row, pattern))
        if presents_before is not None:
            self.browser.wait_for_present_after(presents_before, seconds)
        # Either side may still be drawing: compare until both agree.
        deadline = time.monotonic() + seconds
        while True:
            linux, page = self.screens()
            if linux is not None and (linux[0] == page[0] if text_only else linux == page):
                passed(f"{what}: the same {len(page[0])} rows" + ("" if text_only else " in the same colours"))
                return
            if time.monotonic() >= deadline:
                detail = "  the page shows no cells"
                if linux is not None:
                    detail = differences(linux, (page[0], linux[1]) if text_only else page)
                fail(f"the page differs from the Linux screen after: {what}\n{detail}")
            time.sleep(0.05)

    def step(self, what, keys=(), row=None, pattern=None, text=None):
        """Sends keys (then text), and settles: see settle. The Linux pane must
        change when no pattern is given."""
        before = self.browser.presents()
        old = self.pane.capture()
        for name in keys:
            self.keys(name)
        if text is not None:
            self.text(text)
        if pattern is None:
            wait_until(f"Linux: {what}", 10, lambda: self.pane.capture() != old)
        self.settle(what, row, pattern, before)


def run(main):
    """Runs a test's main(argv), a failure as a FAIL line and exit status 1."""
    try:
        main(sys.argv)
    except TestFailure as error:
        print(f"FAIL: {error}", file=sys.stderr, flush=True)
        sys.exit(1)
    print(f"{os.path.basename(sys.argv[0])}: all passed")


def png_pixels(data):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG
    without interlace, as Chromium's screenshots are."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace:
        fail(f"a PNG of a kind not read here: depth {depth}, colour type {colour_type}, interlace {interlace}")
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows
