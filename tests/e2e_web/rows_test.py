#!/usr/bin/env python3
"""The screen's rows as the window allows, beside the Linux program in a tmux
pane of as many rows as the window: Alt-E gives 50 rows in a window of 50 or
more, 43 in one of 43 to 49, none in a lower one; a second Alt-E goes back; a
window of 24 rows lays the page out for 24. Text and colours of every row are
compared at each step.

Usage: rows_test.py LINUX_BIN_DIR WEB_BIN_DIR
"""

import os
import sys

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vuex_web import Session, SideBySide, fail, passed, run  # noqa: E402

TITLE, DATE = "Rows", "01/01/26"

# The rows of the window (the page takes one row for every 16 CSS pixels of
# height, 80 columns fitting across, as a terminal of that many rows), the
# rows of the first page, the rows after Alt-E and the top line after PgDn
# there. The Linux pane has the window's rows.
CASES = [
    (50, 25, 50, 46),
    (53, 25, 50, 46),
    (45, 25, 43, 39),
    (47, 25, 43, 39),
    (30, 25, 25, 21),
    (24, 24, 24, 20),
]
WIDTH = 800


def status(line):
    return rf"^=={TITLE} .* Line {{1,5}}{line}:  120 Col "


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    with Session(argv[1], argv[2]) as session:
        text = session.write_text("rows.txt", [f"Line {i}" for i in range(1, 121)])
        linux, page = session.bind_both(text, "rows", TITLE, DATE)
        browser = session.browser
        for window_rows, first_rows, tall, top_after_page in CASES:
            browser.set_viewport(WIDTH, window_rows * 16 + 8)
            pane = session.linux_pane(80, window_rows, [linux])
            browser.open(page)
            browser.wait_for_first_present()
            sides = SideBySide(browser, pane)
            label = f"a window of {window_rows} rows"
            sides.settle(f"the first page ({label})", first_rows, status(1))
            expect_rows(sides, first_rows, f"{label}: the first page")
            sides.keys("M-e")
            sides.settle(f"Alt-E ({label})", tall, status(1))
            expect_rows(sides, tall, f"{label}: Alt-E")
            sides.step(f"PgDn at {tall} rows ({label})", ["PgDn"], tall, status(top_after_page))
            if tall != first_rows:
                sides.keys("M-e")
                sides.settle(f"Alt-E back ({label})", first_rows, status(top_after_page))
                expect_rows(sides, first_rows, f"{label}: the second Alt-E")
            passed(f"{label}: {first_rows} rows, {tall} after Alt-E")


def expect_rows(sides, rows, what):
    if sides.rows_shown() != rows:
        fail(f"{what} shows {sides.rows_shown()} rows, the Linux program {rows}")


if __name__ == "__main__":
    run(main)
