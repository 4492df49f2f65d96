#!/usr/bin/env python3
# Writes the benchmark texts: justified prose of made-up words, CR LF line ends,
# lines of at most 79 characters, the same bytes on every run and machine.
"""Usage: make_corpus.py LINES OUTPUT

The last line carries the marker word HIT_WORD, found nowhere else; the
letters q, x and z occur only there, so MISS_WORD is found nowhere.
"""

import sys

HIT_WORD = "zanquixot"
MISS_WORD = "qzxqzx"
WIDTH = 79
SYLLABLES = [c + v for c in "bcdfghjklmnprstvw" for v in "aeiou"] + [
    "an", "en", "in", "on", "un", "er", "or", "ar", "st", "th"]


class Lcg:
    """A 32-bit linear congruential generator: fixed, so the text never drifts."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def below(self, n):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) % n


def word(rng):
    text = "".join(SYLLABLES[rng.below(len(SYLLABLES))] for _ in range(1 + rng.below(3)))
    return text[: 1 + rng.below(12)] if rng.below(9) == 0 else text


def justify(words, width):
    """Spreads the gaps so the line is exactly width characters."""
    if len(words) == 1:
        return words[0]
    gaps = len(words) - 1
    spare = width - sum(len(w) for w in words)
    line = ""
    for i, w in enumerate(words[:-1]):
        line += w + " " * (spare // gaps + (1 if i < spare % gaps else 0))
    return line + words[-1]


def paragraph_lines(rng, count):
    """count lines of one paragraph: all but the last justified to WIDTH."""
    lines, current = [], []
    while len(lines) < count:
        w = word(rng)
        if sum(len(x) + 1 for x in current) + len(w) > WIDTH:
            lines.append(justify(current, WIDTH) if len(lines) < count - 1 else " ".join(current))
            current = []
        current.append(w)
    if len(lines[-1]) < WIDTH:
        lines[-1] += "."
    return lines


def corpus(total):
    rng = Lcg(1857 * 16000 + total)
    lines = []
    while len(lines) < total - 1:
        if rng.below(6) == 0:
            lines.append("")
        lines.extend(paragraph_lines(rng, 4 + rng.below(20)))
    lines = lines[: total - 1]
    lines.append(("The end of the benchmark text: " + HIT_WORD + ".")[:WIDTH])
    return lines


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    total = int(argv[1])
    with open(argv[2], "wb") as out:
        out.write("".join(line + "\r\n" for line in corpus(total)).encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
