"""The remaining-time gauge strip and the ten wind-level frames."""
from .common import Image

# The window behind both displays is (204, 153, 102) and the board (255, 204, 153): the artwork stays in
# those browns and oranges so it reads as part of the same wooden panel.
FRAME = (85, 43, 0)

GAUGE_W, GAUGE_H = 303, 8
BAR_END = 300  # the full bar covers columns 1..BAR_END, 2 pixels per second


def _gauge_empty(img):
    """Rows 0..7: a sunken dark track, with a tick every 10 s and a taller one every 30 s."""
    track = [(119, 68, 26), (140, 89, 43), (150, 99, 51), (156, 105, 56), (162, 111, 62), (176, 125, 74)]
    img.fill_rect(0, 0, GAUGE_W, GAUGE_H, FRAME)
    for row, colour in enumerate(track, start=1):
        img.fill_rect(1, row, GAUGE_W - 2, 1, colour)
    for seconds in range(10, 150, 10):
        x = 2 * seconds
        tall = seconds % 30 == 0
        for y in range(3 if tall else 4, 7):
            img.set(x, y, (110, 62, 20))


def _gauge_full(img, top):
    """Rows top..top+7: a glowing bar, redder toward the start so that a short bar looks urgent."""
    img.fill_rect(0, top, GAUGE_W, GAUGE_H, FRAME)
    # Vertical shading as light over value: highlight, body, and a darker lower lip.
    light = [1.30, 1.12, 1.00, 0.95, 0.86, 0.72]
    start, end = (230, 64, 16), (255, 196, 32)
    for x in range(1, BAR_END + 1):
        t = (x - 1) / (BAR_END - 1)
        # Ease so that most of the bar is warm orange and only its last stretch turns red.
        t = t ** 0.7
        base = [s + (e - s) * t for s, e in zip(start, end)]
        for i, k in enumerate(light):
            if k > 1:
                colour = [c + (255 - c) * (k - 1) * 2 for c in base]
            else:
                colour = [c * k for c in base]
            img.set(x, top + 1 + i, tuple(max(0, min(255, round(c))) for c in colour))
        if x % 20 == 0 and x < BAR_END:
            # Notches every 10 s help reading the time left at a glance.
            for i in range(2, 6):
                r, g, b, _ = img.get(x, top + 1 + i)
                img.set(x, top + 1 + i, (round(r * 0.8), round(g * 0.8), round(b * 0.8)))


def remain_pict():
    img = Image(GAUGE_W, 2 * GAUGE_H)
    _gauge_empty(img)
    _gauge_full(img, GAUGE_H)
    return img


# Bold 7 x 11 digits with 2-pixel strokes: readable at 1:1 on the 30 x 15 display.
DIGITS = {
    0: [".#####.", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##", "##...##",
        "##...##", ".#####."],
    1: ["...##..", "..###..", ".####..", "...##..", "...##..", "...##..", "...##..", "...##..", "...##..",
        "...##..", ".######"],
    2: [".#####.", "##...##", ".....##", ".....##", "....##.", "...##..", "..##...", ".##....", "##.....",
        "##.....", "#######"],
    3: [".#####.", "##...##", ".....##", ".....##", "..####.", ".....##", ".....##", ".....##", ".....##",
        "##...##", ".#####."],
    4: ["....##.", "...###.", "..####.", ".##.##.", "##..##.", "##..##.", "#######", "....##.", "....##.",
        "....##.", "....##."],
    5: ["#######", "##.....", "##.....", "######.", ".....##", ".....##", ".....##", ".....##", ".....##",
        "##...##", ".#####."],
    6: ["..####.", ".##....", "##.....", "##.....", "######.", "##...##", "##...##", "##...##", "##...##",
        "##...##", ".#####."],
    7: ["#######", ".....##", ".....##", "....##.", "....##.", "...##..", "...##..", "..##...", "..##...",
        "..##...", "..##..."],
    8: [".#####.", "##...##", "##...##", "##...##", ".#####.", "##...##", "##...##", "##...##", "##...##",
        "##...##", ".#####."],
    9: [".#####.", "##...##", "##...##", "##...##", "##...##", ".######", ".....##", ".....##", ".....##",
        "....##.", ".####.."],
}

# From a calm slate through green and ochre to a deep gale red.
LEVEL_COLOURS = [
    (96, 112, 128), (40, 128, 136), (32, 136, 72), (96, 136, 0), (150, 120, 0),
    (190, 100, 0), (220, 76, 0), (214, 44, 0), (184, 16, 16), (150, 0, 40),
]

FRAME_W, FRAME_H = 30, 15
PAPER = (255, 228, 196)
PAPER_LIGHT = (255, 244, 228)
PAPER_SHADE = (230, 186, 140)

# One gust: a gentle wave two pixels high, as the row offset of each column.
WAVE = [1, 0, 0, 1, 2, 2]


def _streak(img, x0, y0, length, colour):
    for dx in range(length):
        img.set(x0 + dx, y0 + WAVE[dx % len(WAVE)], colour)


def _wind_mark(img, top, level, colour):
    """Up to three gusts that lengthen with the level; calm shows one short flat line."""
    x0 = 3
    if level == 0:
        img.fill_rect(x0 + 2, top + 7, 10, 1, colour)
        return
    for i in range(3):
        steps = max(0, min(3, level - 3 * i))
        if steps == 0:
            continue
        length = 4 + 4 * steps
        _streak(img, x0, top + 2 + 4 * i, length, colour)


def _tint(colour, k):
    return tuple(round(c + (255 - c) * k) for c in colour)


def level_pict():
    img = Image(FRAME_W, FRAME_H * 10)
    for level in range(10):
        top = FRAME_H * level
        colour = LEVEL_COLOURS[level]
        img.fill_rect(0, top, FRAME_W, FRAME_H, FRAME)
        img.fill_rect(1, top + 1, FRAME_W - 2, FRAME_H - 2, PAPER)
        img.fill_rect(1, top + 1, FRAME_W - 2, 1, PAPER_LIGHT)
        img.fill_rect(1, top + 1, 1, FRAME_H - 2, PAPER_LIGHT)
        img.fill_rect(1, top + FRAME_H - 2, FRAME_W - 2, 1, PAPER_SHADE)
        img.fill_rect(FRAME_W - 2, top + 1, 1, FRAME_H - 2, PAPER_SHADE)
        _wind_mark(img, top, level, _tint(colour, 0.15))
        for y, row in enumerate(DIGITS[level]):
            for x, cell in enumerate(row):
                if cell == "#":
                    img.set(20 + x, top + 2 + y, colour)
    return img


def generate():
    return {
        "RemainPict.png": remain_pict().png(),
        "LevelPict.png": level_pict().png(),
    }
