#!/usr/bin/env python3
"""Draws the icon of the Windows programs and writes it as vuex.ico.

The picture is the viewer's own screen in small: a blue page in the PC's
colours under a cyan legend row, with grey lines of text. Each size is drawn
here pixel by pixel (16x16 and 32x32, 32-bit colour with alpha), so the icon
is this script's output and nothing else. Run it again after a change:

    python3 resources/windows/make_icon.py

With --check it writes nothing and exits 1 when vuex.ico is not its drawing.
"""
import os
import struct
import sys

# The PC colours the viewer uses, as (red, green, blue).
BLACK = (0, 0, 0)
BLUE = (0, 0, 170)
CYAN = (0, 170, 170)
GREY = (170, 170, 170)
WHITE = (255, 255, 255)

# The text lines on the page: where each starts and how long it is, in
# eighths of the page's inner width, top line first.
TEXT_LINES = [(0, 8), (0, 6), (0, 7), (1, 5), (0, 4)]


def draw(size):
    """The icon of size x size pixels as rows of (r, g, b, a), top row first."""
    unit = size // 16  # one pixel of the 16x16 drawing
    pixels = [[BLACK + (255,) for _ in range(size)] for _ in range(size)]

    def fill(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                pixels[y][x] = colour + (255,)

    inner = unit  # a frame one unit wide
    fill(inner, inner, size - inner, size - inner, BLUE)
    fill(inner, inner, size - inner, 4 * unit, CYAN)  # the legend row
    fill(2 * unit, 2 * unit, 6 * unit, 3 * unit, BLACK)  # the legend's title
    width = size - 4 * unit
    for row, (start, length) in enumerate(TEXT_LINES):
        y = 5 * unit + 2 * row * unit
        x0 = 2 * unit + start * width // 8
        x1 = 2 * unit + (start + length) * width // 8
        fill(x0, y, x1, y + unit, WHITE if row == 0 else GREY)
    return pixels


def icon_image(size):
    """One image of an .ico: a BITMAPINFOHEADER, the BGRA pixels bottom row
    first, then the 1-bit AND mask (all opaque), each row padded to 4 bytes."""
    pixels = draw(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    return header + colour + mask


def icon_file(sizes):
    images = [icon_image(size) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vuex.ico")
    drawn = icon_file([16, 32])
    if sys.argv[1:] == ["--check"]:
        with open(path, "rb") as f:
            if f.read() != drawn:
                sys.exit(path + " is not what make_icon.py draws; run it again")
        return
    with open(path, "wb") as f:
        f.write(drawn)


if __name__ == "__main__":
    main()
