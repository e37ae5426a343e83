"""The About window's pictures: the game's icon, the project's logo and the target-system mark."""
import math

from .common import Image

SS = 4  # samples per pixel side


def paint(img, inside, color, alpha=1.0):
    """Source-over of a shape given as inside(x, y) on float pixel coordinates, with 4 x 4 supersampling."""
    for py in range(img.height):
        for px in range(img.width):
            hits = 0
            for sy in range(SS):
                for sx in range(SS):
                    if inside(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS):
                        hits += 1
            if hits:
                img.blend(px, py, color, alpha * hits / (SS * SS))


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        ex, ey = x0 + t * dx - x, y0 + t * dy - y
        return ex * ex + ey * ey <= (width / 2) ** 2

    return inside


def leaf(cx, cy, angle, half_length, half_width, grow=0.0):
    """A pointed lens along the given direction; grow widens it evenly (for an outline)."""
    ca, sa = math.cos(angle), math.sin(angle)

    def inside(x, y):
        u = (x - cx) * ca + (y - cy) * sa
        v = -(x - cx) * sa + (y - cy) * ca
        t = u / (half_length + grow)
        if abs(t) >= 1:
            return False
        return abs(v) <= half_width * (1 - t * t) + grow

    return inside


def icon():
    img = Image(32, 32)
    # The insect peeks over the leaf's upper edge: drawn first, so the leaf hides its body.
    brown, dark = (92, 58, 30), (40, 24, 12)
    paint(img, segment(7.8, 6.0, 4.5, 1.5, 1.1), dark)
    paint(img, segment(11.6, 5.2, 13.8, 1.0, 1.1), dark)
    paint(img, disc(4.5, 1.5, 1.1), dark)
    paint(img, disc(13.8, 1.0, 1.1), dark)
    paint(img, disc(9.5, 9.0, 4.7), dark)
    paint(img, disc(9.5, 9.0, 4.0), brown)
    paint(img, disc(7.9, 8.0, 1.5), (255, 255, 255))
    paint(img, disc(11.3, 7.6, 1.5), (255, 255, 255))
    paint(img, disc(8.3, 8.4, 0.7), (0, 0, 0))
    paint(img, disc(11.7, 8.0, 0.7), (0, 0, 0))
    # The leaf, tip to the upper right, stem to the lower left.
    angle = -math.pi / 4
    paint(img, segment(3.0, 29.0, 8.0, 24.0, 1.8), (46, 104, 38))
    paint(img, leaf(17.5, 17.0, angle, 14.5, 7.6, grow=0.9), (30, 86, 30))
    paint(img, leaf(17.5, 17.0, angle, 14.5, 7.6), (92, 176, 64))
    paint(img, leaf(19.0, 15.5, angle, 9.0, 3.2), (128, 204, 92), 0.7)
    paint(img, segment(8.5, 26.0, 26.5, 8.0, 1.0), (54, 128, 44))
    for k in (0.3, 0.5, 0.7):
        x, y = 8.5 + 18 * k, 26.0 - 18 * k
        paint(img, segment(x, y, x + 4.0 - 3 * k, y - 0.2, 0.8), (60, 136, 48), 0.8)
        paint(img, segment(x, y, x + 0.2, y + 4.0 - 3 * k, 0.8), (60, 136, 48), 0.8)
    return img


def hexagon(cx, cy, r):
    """A hexagon with flat top and bottom edges."""
    def inside(x, y):
        dx, dy = abs(x - cx), abs(y - cy)
        return dy <= r * math.sqrt(3) / 2 and dx * math.sqrt(3) / 2 + dy / 2 <= r * math.sqrt(3) / 2

    return inside


def logo():
    """The project's mark: a teal hexagon holding three small leaves that turn about a golden seed."""
    img = Image(32, 32)
    paint(img, hexagon(16, 16, 15.5), (18, 74, 82))
    paint(img, hexagon(16, 16, 13.8), (30, 120, 128))
    for k in range(3):
        a = -math.pi / 2 + k * 2 * math.pi / 3
        cx, cy = 16 + 6.2 * math.cos(a), 16 + 6.2 * math.sin(a)
        paint(img, leaf(cx, cy, a + 0.35, 6.0, 2.9), (236, 246, 232))
    paint(img, disc(16, 16, 2.6), (242, 186, 48))
    paint(img, disc(15.3, 15.3, 0.9), (255, 232, 150))
    return img


def target_system():
    """A strip of 16 x 8 target-system marks; this build shows the one at (0, 32): a terminal prompt."""
    img = Image(16, 40)
    # The marks of other targets: plain grey plates that this build never shows.
    for k, shade in enumerate((96, 128, 160, 192)):
        img.fill_rect(0, 8 * k, 16, 8, (shade, shade, shade))
        img.fill_rect(1, 8 * k + 1, 14, 6, (shade + 40, shade + 40, shade + 40))
    y = 32
    frame, screen, green = (70, 74, 80), (16, 20, 24), (96, 230, 110)
    img.fill_rect(1, y, 14, 8, frame)
    img.fill_rect(0, y + 1, 16, 6, frame)
    img.fill_rect(1, y + 1, 14, 6, screen)
    for dx, dy in ((3, 2), (4, 3), (5, 4), (4, 5), (3, 6)):
        img.set(dx, y + dy, green)
    img.fill_rect(7, y + 6, 5, 1, green)
    return img


def generate():
    return {
        "IconPict.png": icon().png(),
        "TovrelPict.png": logo().png(),
        "TargetSystemPict.png": target_system().png(),
    }
