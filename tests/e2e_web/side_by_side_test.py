#!/usr/bin/env python3
"""The document page in headless Chromium beside the Linux program of the same
text in an 80x25 tmux pane: the same keys go to both and the screens must
match row for row, characters and colours: the first page, paging, help, a
search with F3 and F9, sideways, go-to, the ruler, marking, a copy to a file
and an append to it (the downloads hold the Linux file's bytes), Alt-E, Esc.
Screenshots of the first page and of the help screen go to OUTPUT_DIR.

Usage: side_by_side_test.py LINUX_BIN_DIR WEB_BIN_DIR [OUTPUT_DIR]
"""

import base64
import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vuex_web import Session, SideBySide, fail, passed, run, wait_until  # noqa: E402

TITLE, DATE = "Side by side", "12/20/26"


def document_lines():
    lines = []
    for i in range(1, 61):
        if i == 30:
            lines.append(f"line {i} with Beta inside")
        elif i == 45:
            lines.append(f"line {i} and bEtA again, then a long tail " + "x" * 100)
        else:
            lines.append(f"line {i} alpha")
    return lines


def status_top(line):
    return rf"^=={TITLE} .* Line {{1,5}}{line}:   60 Col "


def download_bytes(browser, count):
    """The bytes of the download number count (from 1) the page offered,
    checked against the file the browser saved."""
    downloads = wait_until(f"download {count}", 10, lambda: len(browser.downloads()) >= count and browser.downloads())
    offered = downloads[count - 1]
    data = base64.b64decode(offered["base64"])
    saved = os.path.join(browser.download_dir, offered["name"])
    if count > 1:  # the browser names a second download of a name "NAME (1).EXT"
        stem, ext = os.path.splitext(offered["name"])
        saved = os.path.join(browser.download_dir, f"{stem} ({count - 1}){ext}")
    wait_until(f"the browser to save {saved} (it holds {sorted(os.listdir(browser.download_dir))})", 10,
               lambda: os.path.isfile(saved) and os.path.getsize(saved) == len(data))
    if open(saved, "rb").read() != data:
        fail(f"the saved download {saved} differs from the bytes the page offered")
    return offered["name"], data


def expect_same_copy(session, count, what):
    name, data = download_bytes(session.browser, count)
    linux_file = session.path("linux", "OUT.TXT")
    wait_until("the Linux copy", 10, lambda: os.path.isfile(linux_file))
    expected = open(linux_file, "rb").read()
    if name != "OUT.TXT":
        fail(f"{what}: the download is named {name!r}, the Linux file OUT.TXT")
    if data != expected:
        fail(f"{what}: the download ({len(data)} bytes) differs from the Linux file ({len(expected)} bytes)\n"
             f"  linux: {expected[:200]!r}\n  page:  {data[:200]!r}")
    passed(f"{what}: the download holds the Linux file's {len(data)} bytes")
    return data


def copy_marked(sides, append):
    sides.step("the copy question", ["M-c"], row=25, pattern="^COPY <F>ile, <M>arked text, or <S>creen")
    sides.step("the file name prompt", ["m"], row=25, pattern=r"^Enter file name to write to\?$")
    if not append:
        sides.text("out.txt")
        sides.step("the copy", ["Enter"], row=25, pattern=status_top(14))
        return
    sides.text("out.txt")
    sides.step("the overwrite question", ["Enter"], row=25, pattern=r"^File already exists \(A=append")
    sides.step("the append", ["a"], row=25, pattern=status_top(14))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    output = argv[3] if len(argv) > 3 else None
    # A window of 80x25 cells at one CSS pixel a glyph pixel, as the pane.
    with Session(argv[1], argv[2], output, viewport=(640, 400)) as session:
        text = session.write_text("doc.txt", document_lines())
        linux, page = session.bind_both(text, "doc", TITLE, DATE)
        pane = session.linux_pane(80, 25, [linux])
        browser = session.browser
        browser.open(page)
        browser.wait_for_first_present()
        sides = SideBySide(browser, pane)

        sides.settle("the first page", 25, status_top(1))
        session.screenshot("first-page.png")
        sides.step("End", ["End"], 25, status_top(40))
        sides.step("Home", ["Home"], 25, status_top(1))
        sides.step("PgDn", ["PgDn"], 25, status_top(21))
        sides.step("the help screen", ["F1"], 18, "^Press a key to return to document$")
        session.screenshot("help.png")
        sides.step("back from help", ["x"], 25, status_top(21))

        sides.step("the search prompt", ["/"], 25, r"^Search for what character string\?$")
        sides.text("beta")
        sides.step("a search", ["Enter"], 25, status_top(30))
        sides.step("F3", ["F3"], 25, status_top(45))
        sides.step("F9", ["F9"], 25, status_top(30))
        sides.step("sideways", ["End", "Right", "Right", "Tab"], 25, "Col {3,4}11:")
        sides.step("Ctrl-Left", ["C-Left"], 25, "Col {4}1:")

        sides.step("the go-to prompt", ["G"], 25, r"^Goto which line\?$")
        sides.text("12")
        sides.step("go to line 12", ["Enter"], 25, status_top(12))
        sides.step("the ruler on", ["M-r"])
        sides.step("the ruler off", ["M-r"])

        sides.step("marking lines 12 to 36", ["M-m", "Down", "Down", "M-b"], 25, status_top(14))
        sides.step("help with the marked range", ["F1"], 16, "^Current line range marked: +12 to +36$")
        sides.step("back from help", ["x"], 25, status_top(14))

        copy_marked(sides, append=False)
        first = expect_same_copy(session, 1, "the copy of lines 12 to 36")
        # Lines end in CR LF, the last in CR alone.
        expected = "\r\n".join(document_lines()[11:36]).encode() + b"\r"
        if first != expected:
            fail(f"the copy is not lines 12 to 36: {first[-60:]!r}")
        copy_marked(sides, append=True)
        second = expect_same_copy(session, 2, "the append of lines 12 to 36")
        if second != first + first:
            fail("the append's download does not hold the file after the append")

        # In a window of 25 rows both keep 25 rows and say the same; the next key still works.
        sides.keys("M-e")
        sides.settle("Alt-E in a 25-row window", 25, status_top(14))
        sides.step("Down after Alt-E", ["Down"], 25, status_top(15))

        sides.keys("Escape")
        wait_until("the Linux program to end", 10, lambda: pane.exit_status() is not None)
        wait_until("the page's program to end", 10, lambda: browser.exit_status() is not None)
        if browser.exit_status() != pane.exit_status():
            fail(f"exit status after Esc: page {browser.exit_status()}, Linux {pane.exit_status()}")
        passed(f"Esc ends both with exit status {pane.exit_status()}")
        sides.settle("the screen left after Esc")


if __name__ == "__main__":
    run(main)
