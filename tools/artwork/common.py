"""Deterministic PNG and WAV writers shared by the artwork generators."""
import math
import struct
import zlib


class Image:
    """An RGBA image; pixels are (r, g, b, a) tuples, (0, 0) the top-left."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, color):
        if 0 <= x < self.width and 0 <= y < self.height:
            if len(color) == 3:
                color = (*color, 255)
            self.px[y][x] = color

    def get(self, x, y):
        return self.px[y][x]

    def fill_rect(self, x, y, w, h, color):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.set(xx, yy, color)

    def blend(self, x, y, color, alpha):
        """Source-over of color with coverage alpha (0..1) onto the pixel."""
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        r, g, b = color[:3]
        dr, dg, db, da = self.px[y][x]
        a = min(alpha, 1.0)
        out_a = a + (da / 255) * (1 - a)
        if out_a <= 0:
            return
        def mix(s, d):
            return round((s * a + d * (da / 255) * (1 - a)) / out_a)
        self.px[y][x] = (mix(r, dr), mix(g, dg), mix(b, db), round(out_a * 255))

    def png(self, text=None):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for p in row:
                raw.extend(p)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        out = b"\x89PNG\r\n\x1a\n"
        out += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        for key, value in (text or {}).items():
            out += chunk(b"tEXt", key.encode("latin-1") + b"\0" + value.encode("latin-1"))
        out += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        out += chunk(b"IEND", b"")
        return out


def wav(samples, rate=22050):
    """16-bit mono PCM from floats in -1..1 (clipped)."""
    data = bytearray()
    for s in samples:
        v = max(-1.0, min(1.0, s))
        data.extend(struct.pack("<h", int(round(v * 32767))))
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)


class Noise:
    """A fixed linear congruential generator, so noise is the same on every run and machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2**32 * 2 - 1


def envelope(i, n, attack, release):
    """A linear attack and an exponential-ish release over n samples."""
    if i < attack:
        return i / attack
    rest = (n - i) / max(n - attack, 1)
    return rest ** release


TAU = 2 * math.pi
