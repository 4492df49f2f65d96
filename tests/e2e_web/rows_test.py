#!/usr/bin/env python3
"""Alt-E on the page as the window allows, beside the Linux program in a tmux
pane of the same height in rows: a window tall enough for 50 rows gives 50, one
for 43 but not 50 gives 43, one for 25 only keeps 25; a second Alt-E goes back
to 25. Text and colours of every row are compared at each step.

Usage: rows_test.py LINUX_BIN_DIR WEB_BIN_DIR
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vuex_web import Session, SideBySide, fail, passed, run  # noqa: E402

TITLE, DATE = "Rows", "01/01/26"

# Pane rows, the page area's CSS pixels (8x16 cells at scale 1; the page never
# scales below whole pixels), and the rows Alt-E gives.
CASES = [
    (50, (800, 860), 50),
    (45, (800, 760), 43),
    (30, (800, 500), 25),
]


def status(line):
    return rf"^=={TITLE} .* Line {{1,5}}{line}:  120 Col "


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    with Session(argv[1], argv[2]) as session:
        text = session.write_text("rows.txt", [f"Line {i}" for i in range(1, 121)])
        linux, page = session.bind_both(text, "rows", TITLE, DATE)
        for pane_rows, (width, height), tall in CASES:
            browser = session.browser
            browser.set_viewport(width, height)
            pane = session.linux_pane(80, pane_rows, [linux])
            browser.open(page)
            browser.wait_for_first_present()
            sides = SideBySide(browser, pane)
            label = f"{width}x{height} window, {pane_rows}-row pane"
            sides.settle(f"the first page ({label})", 25, status(1))
            if sides.rows_shown() != 25:
                fail(f"{label}: the first page has {sides.rows_shown()} rows, expected 25")
            sides.keys("M-e")
            sides.settle(f"Alt-E ({label})", tall, status(1))
            if sides.rows_shown() != tall:
                fail(f"{label}: Alt-E gives {sides.rows_shown()} rows, expected {tall}")
            sides.step(f"PgDn at {tall} rows ({label})", ["PgDn"], tall, status(tall - 4))
            if tall != 25:
                sides.keys("M-e")
                sides.settle(f"Alt-E back to 25 rows ({label})", 25, status(tall - 4))
                if sides.rows_shown() != 25:
                    fail(f"{label}: the second Alt-E leaves {sides.rows_shown()} rows, expected 25")
            passed(f"{label}: Alt-E gives {tall} rows")


if __name__ == "__main__":
    run(main)
