#!/usr/bin/env python3
"""The page's own ways in, beside the Linux program: the command tail from the
page address (#/MONO, a start line #/200, #/? with the usage shown in the
page), the shell keys (refused as /-DOS refuses them), the mouse (legend
clicks, the right button, the wheel), touch (taps, swipes), a print (the
lines handed to the browser's print), the screen as the browser shows it at
one and two device pixels a CSS pixel (every glyph pixel whole and in its
cell's colours), and damaged pages, which must say so in the page instead of
showing nothing.

Usage: page_test.py LINUX_BIN_DIR WEB_BIN_DIR
"""

import base64
import gzip
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vuex_web import Session, SideBySide, TestFailure, fail, passed, png_pixels, run, wait_until  # noqa: E402

TITLE, DATE = "Address", "01/01/26"
PAYLOAD_TAG = '<script type="application/octet-stream" id="vuex-program">'


def status(line):
    return rf"^=={TITLE} .* Line {{1,5}}{line}:  300 Col "


def start_both(session, linux, page, address, arguments):
    pane = session.linux_pane(80, 25, [linux] + arguments)
    session.browser.open(page, address)
    session.browser.wait_for_first_present()
    return SideBySide(session.browser, pane), pane


# The address after "#" and the Linux command line it stands for; the row and
# text the Linux program shows when it is there.
ADDRESSES = [
    ("#/MONO", ["/MONO"], 25, status(1)),
    ("#/200", ["/200"], 25, status(200)),
    ("#/MONO%20/200", ["/MONO", "/200"], 25, status(200)),
    ("#/MONO/200", ["/MONO", "/200"], 25, status(200)),
    ("#%2F150", ["/150"], 25, status(150)),
]


def address_options(session, linux, page):
    for address, arguments, row, pattern in ADDRESSES:
        sides, _ = start_both(session, linux, page, address, arguments)
        sides.settle(f"the page at {address}", row, pattern)
        sides.step(f"PgDn at {address}", ["PgDn"], 25)


def shell_key(session, linux, page):
    """The page has no shell: Alt-J and Alt-G do what they do under /-DOS."""
    sides, _ = start_both(session, linux, page, "", ["/-DOS"])
    sides.settle("the first page beside /-DOS", 25, status(1))
    for key in ("M-j", "M-g"):
        sides.keys(key)
        sides.settle(f"{key} refused as under /-DOS", 25, status(1))
    sides.step("Down after the shell keys", ["Down"], 25, status(2))


def browser_print(session, page, lines):
    """Alt-P on marked lines hands the lines to the browser's print, without
    the printer control strings around them."""
    browser = session.browser
    browser.open(page)
    browser.wait_for_first_present()
    for key in ("G", "1", "2", "Enter", "M-m", "Down", "Down", "M-b"):
        browser.key(key)
    wait_until("lines 12 to 36 marked", 10, lambda: "Line    14:" in browser.cells()["text"][24])
    browser.key("M-p")
    wait_until("the print question", 10, lambda: browser.cells()["text"][24].startswith("PRINT <F>ile, <M>arked"))
    browser.key("m")
    printed = wait_until("the print", 10, lambda: browser.test_value("vuexTest.printed"))
    expected = "\n".join(lines[11:36])
    if printed != [expected]:
        fail(f"the print of lines 12 to 36 handed the browser {printed!r:.300}")
    wait_until("the page after the print", 10, lambda: "Line    14:" in browser.cells()["text"][24])
    passed("Alt-P hands the marked lines to the browser's print, no printer strings")


def usage_screen(session, linux, page):
    for address, arguments in (("#/?", ["/?"]), ("#/HELP", ["/HELP"]), ("#/X%20/Y", ["/X", "/Y"])):
        pane = session.linux_pane(80, 25, [linux] + arguments)
        browser = session.browser
        browser.open(page, address)
        wait_until(f"the Linux program to end at {arguments}", 10, lambda: pane.exit_status() is not None)
        wait_until(f"the page's program to end at {address}", 10, lambda: browser.exit_status() is not None)
        if browser.exit_status() != pane.exit_status():
            fail(f"{address}: exit status {browser.exit_status()}, the Linux program's {pane.exit_status()}")
        sides = SideBySide(browser, pane)
        # Plain lines: the terminal's own colours on Linux, attribute 7 on the page.
        sides.settle(f"the usage screen at {address}", 1, ".", text_only=True)
        shown = "\n".join(browser.cells()["text"])
        if "Once you're in the program, press F1 to see a list of key options." not in shown:
            fail(f"{address}: the usage screen's last line is not in the page")
        passed(f"{address} shows the usage in the page, exit status {pane.exit_status()}")


# Mouse input as the Linux pane gets it from xterm (SGR reports) and as the
# page gets it: a press and release at a cell, or one wheel notch.
MOUSE_STEPS = [
    ("a click on [PgDn]", ("click", "left", 53, 1), status(21)),
    ("a click on [PgUp]", ("click", "left", 44, 1), status(1)),
    ("a click on the down arrow", ("click", "left", 77, 1), status(2)),
    ("a click off the legend", ("click", "left", 40, 12), None),
    ("Down after it", ("key", "Down"), status(3)),
    ("a wheel notch down", ("wheel", 1, 40, 12), status(6)),
    ("a wheel notch up", ("wheel", -1, 40, 12), status(3)),
    ("F1 for the help screen", ("key", "F1"), None),
    ("a right click on the help screen", ("click", "right", 53, 1), status(3)),
    ("a right click on the page", ("click", "right", 40, 12), None),
]
SGR_BUTTONS = {"left": 0, "right": 2}


def mouse_step(sides, pane, browser, action):
    kind = action[0]
    if kind == "key":
        sides.keys(action[1])
    elif kind == "click":
        _, button, col, row = action
        pane.mouse_press(SGR_BUTTONS[button], col, row)
        browser.click_cell(col, row, button)
    else:
        _, notches, col, row = action
        for _ in range(abs(notches)):
            pane.mouse_press(65 if notches > 0 else 64, col, row, release=False)
        browser.wheel(col, row, notches)


def mouse(session, linux, page):
    sides, pane = start_both(session, linux, page, "", [])
    sides.settle("the first page", 25, status(1))
    browser = session.browser
    for what, action, pattern in MOUSE_STEPS:
        before = browser.presents()
        old = pane.capture()
        mouse_step(sides, pane, browser, action)
        if pattern is None and action[0] == "click" and action[3] != 1:
            continue  # nothing to see: the next step shows that nothing happened
        if pattern is None:
            wait_until(f"Linux: {what}", 10, lambda: pane.capture() != old)
        sides.settle(what, 25 if pattern else None, pattern, before)
    wait_until("the Linux program to end after the right click", 10, lambda: pane.exit_status() is not None)
    wait_until("the page's program to end after the right click", 10, lambda: browser.exit_status() is not None)
    if browser.exit_status() != pane.exit_status():
        fail(f"a right click: exit status {browser.exit_status()}, the Linux program's {pane.exit_status()}")
    passed("the mouse: legend clicks, the wheel, the right button")


VGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00),
       (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF),
       (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF), (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
       (0xFF, 0xFF, 0xFF)]


def cell_ink(rows, cells, left, top, scale):
    """The first cell whose pixels on the screenshot are not all its
    attribute's foreground or background colour, as (col, row, colours); or None."""
    for r in range(cells["rows"]):
        for c in range(cells["cols"]):
            attribute = cells["attrs"][r][c]
            allowed = {VGA[attribute & 15], VGA[(attribute >> 4) & 7]}
            x0, y0 = left + c * 8 * scale, top + r * 16 * scale
            seen = {rows[y][x] for y in range(y0, y0 + 16 * scale) for x in range(x0, x0 + 8 * scale)}
            if not seen <= allowed:
                return c + 1, r + 1, sorted(seen - allowed)[:6]
    return None


def unsharp_pixel(rows, scale):
    """The first pixel that differs from the others of its scale x scale block, or None."""
    for y, line in enumerate(rows):
        block_row = rows[y - y % scale]
        for x, pixel in enumerate(line):
            if pixel != block_row[x - x % scale]:
                return x, y
    return None


def sharp_screen(session, page):
    """What the browser shows at one and two device pixels a CSS pixel: the
    screen drawn whole-pixel, every cell's pixels in its two VGA colours."""
    browser = session.browser
    try:
        for scale in (1, 2):
            browser.cdp("Emulation.setDeviceMetricsOverride",
                        {"width": 640, "height": 400, "deviceScaleFactor": scale, "mobile": False})
            browser.open(page)
            browser.wait_for_first_present()
            wait_until("the first page", 10, lambda: browser.cells()["text"][24].startswith("==" + TITLE))
            left, top, width, height = browser.canvas_rect()
            if (width, height) != (640, 400):
                fail(f"at {scale} device pixels a pixel the screen is {width}x{height} CSS pixels, expected 640x400")
            shot = browser.cdp("Page.captureScreenshot", {"format": "png"})["data"]
            shot_width, shot_height, rows = png_pixels(base64.b64decode(shot))
            if (shot_width, shot_height) != (640 * scale, 400 * scale):
                fail(f"the screenshot at scale {scale} is {shot_width}x{shot_height}")
            blurred = unsharp_pixel(rows, scale)
            if blurred:
                fail(f"at {scale} device pixels a pixel the glyph pixel at {blurred} is not whole")
            wrong = cell_ink(rows, browser.cells(), int(left * scale), int(top * scale), scale)
            if wrong:
                fail(f"at {scale} device pixels a pixel the cell at column {wrong[0]}, row {wrong[1]} shows "
                     f"{wrong[2]}, not its attribute's two colours")
            passed(f"at {scale} device pixel(s) a CSS pixel every glyph pixel is whole and in its cell's two colours")
    finally:
        browser.cdp("Emulation.clearDeviceMetricsOverride")
        browser.set_viewport(640, 400)


# Touch on the page, and what the Linux pane gets for it: a tap is a left
# click at its cell; a finger dragged up shows the lines below, a Down for
# each row moved, down an Up for each.
TOUCH_STEPS = [
    ("a tap on [PgDn]", ("tap", 53, 1), [], status(21)),
    ("a swipe up by 5 rows", ("swipe", 40, 20, 5), ["Down"] * 5, status(26)),
    ("a swipe down by 2 rows", ("swipe", 40, 5, -2), ["Up"] * 2, status(24)),
    ("a tap on [PgUp]", ("tap", 44, 1), [], status(4)),
]


def touch(session, linux, page):
    sides, pane = start_both(session, linux, page, "", [])
    sides.settle("the first page", 25, status(1))
    browser = session.browser
    for what, action, linux_keys, pattern in TOUCH_STEPS:
        before = browser.presents()
        if action[0] == "tap":
            pane.mouse_press(0, action[1], action[2])
            browser.tap(action[1], action[2])
        else:
            for key in linux_keys:
                pane.key(key)
            browser.swipe(*action[1:])
        sides.settle(what, 25, pattern, before)
    passed("touch: taps on the legend, swipes for the lines")


def damage(page_text, how):
    start = page_text.index(PAYLOAD_TAG) + len(PAYLOAD_TAG)
    end = page_text.index("</script>", start)
    payload = page_text[start:end].strip()
    if how == "truncated":
        payload = payload[: len(payload) // 2]
    elif how == "not base64":
        payload = payload[:100] + "!*!*" + payload[104:]
    elif how == "not gzip":
        payload = base64.b64encode(b"no gzip header, only text!!").decode() + payload[36:]  # 27 bytes: 36 letters
    elif how == "empty":
        payload = ""
    elif how == "not a program":
        program = bytearray(gzip.decompress(base64.b64decode(payload)))
        program[0:8] = b"NOTWASM!"
        payload = base64.b64encode(gzip.compress(bytes(program), mtime=0)).decode()
    elif how == "no payload":
        return page_text[: start - len(PAYLOAD_TAG)] + page_text[end + len("</script>"):]
    return page_text[:start] + payload + page_text[end:]


DAMAGES = ["truncated", "not base64", "not gzip", "not a program", "empty", "no payload"]


def damaged_pages(session, page):
    original = open(page, encoding="utf-8").read()
    browser = session.browser
    for how in DAMAGES:
        damaged = session.path("page", "damaged.html")
        with open(damaged, "w", encoding="utf-8") as out:
            out.write(damage(original, how))
        browser.open(damaged)
        errors = wait_until(f"a message on the {how} page", 10, browser.errors)
        message = errors[0].strip()
        if not message:
            fail(f"the {how} page's message is empty")
        shown = browser.page_text()
        if message not in shown:
            fail(f"the {how} page's message {message!r} is not shown in the page: {shown[:300]!r}")
        if browser.presents() > 0:
            fail(f"the {how} page started the program: {browser.presents()} presents")
        passed(f"the {how} page says: {message}")


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    with Session(argv[1], argv[2], viewport=(640, 400)) as session:
        lines = [f"line {i} of the address test" for i in range(1, 301)]
        text = session.write_text("address.txt", lines)
        linux, page = session.bind_both(text, "address", TITLE, DATE)
        # The parts are apart: each starts both programs afresh, and one
        # that fails does not hide what the others find.
        failed = []
        parts = [lambda: address_options(session, linux, page), lambda: shell_key(session, linux, page),
                 lambda: usage_screen(session, linux, page), lambda: mouse(session, linux, page),
                 lambda: touch(session, linux, page),
                 lambda: browser_print(session, page, lines),
                 lambda: sharp_screen(session, page), lambda: damaged_pages(session, page)]
        for part in parts:
            try:
                part()
            except TestFailure as error:
                print(f"FAIL: {error}", file=sys.stderr, flush=True)
                failed.append(str(error).split("\n")[0])
        if failed:
            fail(f"{len(failed)} of {len(parts)} parts failed: " + "; ".join(failed))


if __name__ == "__main__":
    run(main)
