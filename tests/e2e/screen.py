#!/usr/bin/env python3
"""Reads weston's output (raw RGB, 900 x 700) on standard input and answers about the game's windows.

field: prints "X Y MENU": the top left of the main window's content, found from the game field's black
       frame (388 x 260 at 14,14 of the content, in the content's back colour), and the height of the menu bar
       above it; nothing when no such frame shows.
fill RRGGBB X0 Y0 X1 Y1: prints how many pixels of the rectangle [X0,X1) x [Y0,Y1), cut to the output, are
       not of that colour, then the first of them.
find RRGGBB N: prints "X Y" of the first run of N pixels of that colour on a row; nothing when there is none.
pixel X Y: prints "R G B".
"""
import sys

W, H = 900, 700
BACK = (0xCC, 0x99, 0x66)
BLACK = (0, 0, 0)


def pixel(data, x, y):
    i = (y * W + x) * 3
    return tuple(data[i:i + 3])


def black_run(data, x, y, length):
    """A run of exactly `length` black pixels from x on row y, with the back colour just outside it."""
    if x < 1 or x + length >= W:
        return False
    if pixel(data, x - 1, y) != BACK or pixel(data, x + length, y) != BACK:
        return False
    return all(pixel(data, xx, y) == BLACK for xx in range(x, x + length))


def light_grey(p):
    """The menu bar's face and its foot line."""
    return p[0] == p[1] == p[2] and p[0] >= 200


def field(data):
    for y in range(1, H - 260):
        row = data[y * W * 3:(y + 1) * W * 3]
        start = 0
        while True:
            i = row.find(b"\x00\x00\x00" * 388, start)
            if i < 0:
                break
            start = i + 1
            if i % 3:
                continue
            x = i // 3
            if (pixel(data, x, y - 1) == BACK and black_run(data, x, y, 388)
                    and black_run(data, x, y + 259, 388)
                    and all(pixel(data, x, yy) == BLACK and pixel(data, x + 387, yy) == BLACK
                            for yy in range(y, y + 260))):
                left, top = x - 14, y - 14
                menu = 0
                while top - menu - 1 >= 0 and light_grey(pixel(data, left + 1, top - menu - 1)):
                    menu += 1
                return "%d %d %d" % (left, top, menu)
    return ""


def fill(data, colour, x0, y0, x1, y1):
    want = bytes.fromhex(colour)
    x0, x1 = max(x0, 0), min(x1, W)
    bad, first = 0, ""
    if x0 >= x1:
        return "0"
    line = want * (x1 - x0)
    for y in range(max(y0, 0), min(y1, H)):
        row = data[(y * W + x0) * 3:(y * W + x1) * 3]
        if row == line:
            continue
        for x in range(x0, x1):
            if pixel(data, x, y) != tuple(want):
                if not bad:
                    first = "%d,%d is %02x%02x%02x" % ((x, y) + pixel(data, x, y))
                bad += 1
    return ("%d %s" % (bad, first)).strip()


def find(data, colour, n):
    run = bytes.fromhex(colour) * n
    for y in range(H):
        row = data[y * W * 3:(y + 1) * W * 3]
        i = row.find(run)
        while i >= 0 and i % 3:
            i = row.find(run, i + 1)
        if i >= 0:
            return "%d %d" % (i // 3, y)
    return ""


def main():
    data = sys.stdin.buffer.read()
    if len(data) != W * H * 3:
        print("screen.py: expected %d bytes, got %d" % (W * H * 3, len(data)), file=sys.stderr)
        return 2
    if sys.argv[1] == "field":
        print(field(data))
    elif sys.argv[1] == "fill":
        print(fill(data, sys.argv[2], *map(int, sys.argv[3:7])))
    elif sys.argv[1] == "find":
        print(find(data, sys.argv[2], int(sys.argv[3])))
    elif sys.argv[1] == "pixel":
        print("%d %d %d" % pixel(data, int(sys.argv[2]), int(sys.argv[3])))
    else:
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
