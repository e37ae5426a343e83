"""Cursor 168: a small crosshair sight for choosing a leaf, white with a dark outline."""
from .common import Image

SIZE = 19
HOT = 9
LIGHT = (255, 255, 250, 255)
DARK = (45, 30, 20, 255)


def sight():
    """The light pixels: a ring with four ticks pointing at a clear centre."""
    light = set()
    for y in range(SIZE):
        for x in range(SIZE):
            d2 = (x - HOT) ** 2 + (y - HOT) ** 2
            if 5.5 ** 2 <= d2 <= 6.6 ** 2:
                light.add((x, y))
    for k in range(1, 9):
        if k in (1, 2):
            continue  # the centre stays open so the leaf under it shows
        for dx, dy in ((k, 0), (-k, 0), (0, k), (0, -k)):
            light.add((HOT + dx, HOT + dy))
    light.add((HOT, HOT))
    return light


def generate():
    img = Image(SIZE, SIZE)
    light = sight()
    for y in range(SIZE):
        for x in range(SIZE):
            if (x, y) in light:
                continue
            if any((x + dx, y + dy) in light for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                img.set(x, y, DARK)
    for x, y in light:
        img.set(x, y, LIGHT)
    return {"cursors/168.png": img.png({"HotSpot": f"{HOT},{HOT}"})}
