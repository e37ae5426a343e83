"""The board's pictures: the leaf (PanelPict) and the ground with and without the insect (TargetPict)."""
import math

from .common import Image, Noise

LEAF = 28
SUB = 4  # subsamples per side for smooth edges


def coverage(inside, x, y):
    hits = 0
    for sy in range(SUB):
        for sx in range(SUB):
            if inside(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB):
                hits += 1
    return hits / (SUB * SUB)


def paint(img, inside, color_at, ox=0, oy=0):
    """Blends a shape into img, coloured per pixel, with edge coverage as alpha."""
    for y in range(img.height - oy if oy else img.height):
        for x in range(img.width):
            a = coverage(inside, x, y)
            if a > 0:
                img.blend(x + ox, y + oy, color_at(x + 0.5, y + 0.5), a)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy)), t


# The leaf lies along a diagonal, stem at the bottom left, tip at the top right.
BASE = (5.0, 23.0)
TIP = (25.5, 2.5)


def leaf_frame(x, y):
    """(t, s): position along the midrib (0 base, 1 tip) and signed distance across it."""
    ax, ay = BASE
    bx, by = TIP
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    t = ((x - ax) * ux + (y - ay) * uy) / length
    s = (x - ax) * -uy + (y - ay) * ux
    return t, s, length


def leaf_half_width(t):
    if t <= 0 or t >= 1:
        return 0.0
    return 9.6 * math.sin(math.pi * t ** 0.75) ** 0.9


def in_leaf(x, y):
    t, s, _ = leaf_frame(x, y)
    return abs(s) < leaf_half_width(t)


def leaf_color(x, y):
    t, s, length = leaf_frame(x, y)
    w = max(leaf_half_width(t), 0.01)
    across = max(-1.0, min(1.0, s / w))
    # Light from the top left: the upper half is brighter, the edge darker.
    light = 0.5 - 0.35 * across + 0.15 * (1 - t)
    edge = abs(across)
    r = 58 + 40 * light
    g = 128 + 60 * light
    b = 44 + 20 * light
    if edge > 0.78:
        k = (edge - 0.78) / 0.22
        r, g, b = r * (1 - 0.45 * k), g * (1 - 0.4 * k), b * (1 - 0.45 * k)
    vein = (170, 214, 120)
    along = t * length
    # The midrib, thinning toward the tip.
    if abs(s) < 0.75 - 0.35 * t and 0.02 < t < 0.93:
        return vein
    # Side veins running out and toward the tip.
    for start in (0.22, 0.38, 0.54, 0.70):
        d = along - start * length - abs(s) * 0.9
        if 0 < abs(s) < w * 0.75 and abs(d) < 0.45:
            return tuple(round(c * 0.55 + v * 0.45) for c, v in zip((r, g, b), vein))
    return (round(r), round(g), round(b))


def panel():
    img = Image(LEAF, LEAF)
    # The stem first, so the blade lies over its end.
    paint(img, lambda x, y: segment_distance(x, y, 1.5, 26.5, 6.5, 21.5)[0] < 0.9, lambda x, y: (96, 110, 40))
    paint(img, in_leaf, leaf_color)
    return img


def soil(img, oy, seed):
    noise = Noise(seed)
    for y in range(32):
        for x in range(32):
            n = noise.next()
            # Darker toward the rim, like the hollow under a leaf.
            d = math.hypot(x - 15.5, y - 15.5) / 22
            shade = 1.0 - 0.35 * d * d
            base = (128 + 10 * n, 92 + 8 * n, 58 + 6 * n)
            img.set(x, y + oy, tuple(round(c * shade) for c in base))
    pebbles = Noise(seed + 1)
    for _ in range(14):
        px = int((pebbles.next() + 1) * 15.5)
        py = int((pebbles.next() + 1) * 15.5)
        light = pebbles.next() > 0
        color = (163, 128, 90) if light else (86, 60, 38)
        img.set(px, py + oy, color)
        if pebbles.next() > 0.3:
            img.set(px + 1, py + oy, color)


def ladybird(img, oy):
    cx, cy = 16.0, 17.5
    ink = (25, 20, 20)
    # Shadow on the soil.
    paint(img, lambda x, y: ((x - cx - 1.5) / 9.5) ** 2 + ((y - cy - 1.5) / 10.5) ** 2 < 1,
          lambda x, y: (70, 48, 30), 0, oy)
    # Legs and feelers.
    for side in (-1, 1):
        for ly in (-3.0, 1.0, 5.0):
            ex, ey = cx + side * 11.0, cy + ly + (1.5 if ly > 0 else -1.5)
            paint(img, lambda x, y, ex=ex, ey=ey, ly=ly: segment_distance(x, y, cx, cy + ly, ex, ey)[0] < 0.6,
                  lambda x, y: ink, 0, oy)
        paint(img, lambda x, y, side=side: segment_distance(x, y, cx + side * 1.5, cy - 9.5,
                                                             cx + side * 5.0, cy - 14.5)[0] < 0.55,
              lambda x, y: ink, 0, oy)
    # Head, pronotum and wing cases.
    paint(img, lambda x, y: ((x - cx) / 4.6) ** 2 + ((y - cy + 8.2) / 3.4) ** 2 < 1, lambda x, y: ink, 0, oy)
    def shell(x, y):
        return ((x - cx) / 8.0) ** 2 + ((y - cy - 1.0) / 8.8) ** 2 < 1 and y > cy - 6.8
    def shell_color(x, y):
        light = max(0.0, 1 - math.hypot(x - cx + 3.5, y - cy + 3.0) / 9)
        return (round(200 + 55 * light), round(30 + 60 * light), round(30 + 40 * light))
    paint(img, shell, shell_color, 0, oy)
    paint(img, lambda x, y: abs(x - cx) < 0.5 and cy - 6.8 < y < cy + 9.6, lambda x, y: ink, 0, oy)
    for sx, sy, r in ((-4.2, -2.5, 1.6), (4.2, -2.5, 1.6), (-4.6, 3.2, 1.8), (4.6, 3.2, 1.8),
                      (-1.9, 6.4, 1.3), (1.9, 6.4, 1.3)):
        paint(img, lambda x, y, sx=sx, sy=sy, r=r: math.hypot(x - cx - sx, y - cy - sy) < r,
              lambda x, y: ink, 0, oy)
    # Eyes and a highlight.
    for ex in (-2.2, 2.2):
        img.set(int(cx + ex), int(cy - 9) + oy, (245, 240, 230))
    img.blend(int(cx - 4), int(cy - 4) + oy, (255, 240, 230), 0.8)
    img.blend(int(cx - 3), int(cy - 5) + oy, (255, 240, 230), 0.5)


def target():
    img = Image(32, 64)
    soil(img, 0, 7)
    soil(img, 32, 7)
    ladybird(img, 32)
    return img


def generate():
    return {"PanelPict.png": panel().png(), "TargetPict.png": target().png()}
