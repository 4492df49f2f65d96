#!/usr/bin/env python3
"""Reads `tmux capture-pane -p -e` output and prints the colours of every
cell, one row a line: background of each cell, foreground only where a
visible character stands (consoles may skip foreground changes on blanks).

With --contrast, a cell whose foreground is the bright form of its
background's colour is given the foreground a terminal of 16 colours shows
instead (black on green, yellow, cyan and grey; bright white on red, blue and
magenta), as the Linux viewer does: wine's console shows the attribute bytes
as they are."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(line, state):
    out = []
    pos = 0
    for match in SGR.finditer(line):
        out.extend(colour(ch, state) for ch in line[pos:match.start()])
        apply(match.group(1), state)
        pos = match.end()
    out.extend(colour(ch, state) for ch in line[pos:])
    return out


CONTRAST = "--contrast" in sys.argv[1:]


def readable(fg, bg):
    if not (CONTRAST and isinstance(fg, int) and isinstance(bg, int)):
        return fg
    if 41 <= bg <= 47 and fg == bg - 40 + 90:
        return 30 if bg - 40 in (2, 3, 6, 7) else 97
    return fg


def colour(ch, state):
    if ch == " ":
        return f"{state['bg']}"
    return f"{readable(state['fg'], state['bg'])}/{state['bg']}"


def apply(params, state):
    codes = [int(p) for p in params.split(";") if p] or [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            state.update(fg=39, bg=49)
        elif 30 <= c <= 39 or 90 <= c <= 97:
            state["fg"] = c
        elif 40 <= c <= 49 or 100 <= c <= 107:
            state["bg"] = c
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if c == 38 else "bg"] = f"{c}:5:{codes[i + 2]}"
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            state["fg" if c == 38 else "bg"] = f"{c}:2:" + ":".join(map(str, codes[i + 2:i + 5]))
            i += 4
        i += 1


state = {"fg": 39, "bg": 49}
for line in sys.stdin.read().split("\n"):
    print(" ".join(cells(line, state)))
