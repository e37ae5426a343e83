#!/usr/bin/env python3
"""The shipped start-button pictures show, legibly and whole, the name the help text gives the button."""
import pathlib
import re
import struct
import sys
import unittest
import zlib

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
sys.path.insert(0, str(ROOT / "tools"))
from artwork import buttons  # noqa: E402  (the glyph table the pictures are drawn from)

# Inside the outline and the one-pixel bevel: where the label may be drawn.
INNER = range(2, 28), range(2, 13)
PICTURES = ["StartButtonPictN.png", "StartButtonPictR.png", "StartButtonPictD.png"]


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: rows of (r, g, b) tuples."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, path
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def luminance(rgb):
    def channel(v):
        v /= 255
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    lo, hi = sorted((luminance(a), luminance(b)))
    return (hi + 0.05) / (lo + 0.05)


def buttons_name_in_help():
    text = (ROOT / "app" / "HelpTexts.cpp").read_text(encoding="utf-8")
    names = set(re.findall(r"「([^」]+)」ボタン", text))
    assert len(names) == 1, f"the help text names the start button {names}"
    return names.pop()


def label_mask(label):
    """The label set in the generator's glyphs: the set of inked (x, y), from (0, 0)."""
    mask, x = set(), 0
    for ch in label:
        glyph = buttons.GLYPHS.get(ch)
        if glyph is None:
            raise AssertionError(f"no glyph for {ch!r} of {label!r}")
        mask |= {(x + col, row) for row, line in enumerate(glyph) for col, mark in enumerate(line) if mark == "#"}
        x += len(glyph[0]) + buttons.GAP
    return mask


class StartButtonPictures(unittest.TestCase):
    def test_each_face_shows_the_buttons_name_whole_and_legible(self):
        name = buttons_name_in_help()
        expected = label_mask(name)
        for file in PICTURES:
            with self.subTest(file=file):
                px = read_png(ROOT / "resources" / file)
                self.assertEqual((len(px[0]), len(px)), (30, 15))
                inner = [px[y][x] for y in INNER[1] for x in INNER[0]]
                face = max(set(inner), key=inner.count)
                # Ink is what stands out from the face; the pushed face's faint shadow line does not.
                ink = {(x, y) for y in INNER[1] for x in INNER[0] if contrast(px[y][x], face) >= 1.5}
                self.assertTrue(ink, "no label on the face")
                left, top = min(x for x, _ in ink), min(y for _, y in ink)
                self.assertEqual({(x - left, y - top) for x, y in ink}, expected,
                                 f"the face does not show {name!r} whole inside its bevel")
                worst = min(contrast(px[y][x], face) for x, y in ink)
                self.assertGreaterEqual(worst, 2.0, "the label is too faint to read")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
