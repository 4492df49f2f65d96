#!/usr/bin/env python3
# Writes the widest benchmark text: 16000 lines of 10000 characters (160 MB),
# the largest document the program file holds, made of make_corpus.py's prose.
"""Usage: make_wide_corpus.py OUTPUT [LINES [WIDTH]]

Each line is the 79-column prose of make_corpus.py run on, lines joined by a
blank and cut to WIDTH. Only the last line carries HIT_WORD, at column 41, so
MISS_WORD is found nowhere and HIT_WORD only at the very end.
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the benchmark scripts

from make_corpus import HIT_WORD, corpus


def wide_lines(total, width):
    prose = [line for line in corpus(16000)[:-1] if line]  # the last line holds HIT_WORD
    run = " ".join(prose)
    while len(run) < 2 * width:
        run += " " + run
    lines, start = [], 0
    for _ in range(total):
        if start + width > len(run):
            start = 0
        lines.append(run[start : start + width])
        start += width // 3 + 1  # lines differ from their neighbours
    last = lines[-1]
    lines[-1] = last[:40] + HIT_WORD + last[40 + len(HIT_WORD) :]
    return lines


def main(argv):
    if len(argv) not in (2, 3, 4):
        sys.stderr.write(__doc__)
        return 2
    total = int(argv[2]) if len(argv) > 2 else 16000
    width = int(argv[3]) if len(argv) > 3 else 10000
    with open(argv[1], "wb") as out:
        for line in wide_lines(total, width):
            out.write(line.encode("ascii") + b"\r\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
