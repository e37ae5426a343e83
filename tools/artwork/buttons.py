"""The start button's three faces, 30 x 15: enabled, pushed in, and greyed out."""
from .common import Image

W, H = 30, 15
BACKGROUND = (204, 153, 102)  # the main window's colour, shown in the cut corners

# The label is the button's name in the help text and the Game menu. Each kanji is hand-set on an
# 11 x 10 grid, the most that fits inside the bevel with the 1-pixel shift of the pushed face.
GLYPHS = {
    "開": [
        "####...####",
        "#..#...#..#",
        "####...####",
        "#..#...#..#",
        "####...####",
        "#.........#",
        "#..#####..#",
        "#...#.#...#",
        "#.#######.#",
        "#..#..#...#",
    ],
    "始": [
        ".#.....#...",
        ".#....#....",
        "#####.#..#.",
        ".#..#.#...#",
        "#...#.#####",
        "#..#.......",
        ".##...#####",
        "..#...#...#",
        ".#.#..#...#",
        "#...#.#####",
    ],
}
LABEL = "開始"
GAP = 2  # columns between the two kanji


def _label_width():
    return sum(len(GLYPHS[ch][0]) for ch in LABEL) + GAP * (len(LABEL) - 1)


def _text(img, x, y, color):
    for ch in LABEL:
        for row, line in enumerate(GLYPHS[ch]):
            for col, mark in enumerate(line):
                if mark == "#":
                    img.set(x + col, y + row, color)
        x += len(GLYPHS[ch][0]) + GAP


def _face(style):
    img = Image(W, H, (*BACKGROUND, 255))
    outline = {"normal": (86, 52, 22), "pushed": (86, 52, 22), "disabled": (150, 130, 110)}[style]
    face = {"normal": (246, 226, 170), "pushed": (226, 200, 140), "disabled": (214, 208, 198)}[style]
    light = {"normal": (255, 250, 226), "pushed": (168, 128, 74), "disabled": (236, 232, 226)}[style]
    dark = {"normal": (184, 138, 72), "pushed": (244, 222, 168), "disabled": (184, 176, 166)}[style]
    ink = {"normal": (120, 44, 16), "pushed": (100, 34, 10), "disabled": (146, 138, 128)}[style]

    # Outline with the corners cut, so the button reads as rounded.
    img.fill_rect(1, 0, W - 2, H, outline)
    img.fill_rect(0, 1, W, H - 2, outline)
    img.fill_rect(1, 1, W - 2, H - 2, face)
    # Bevel: lit from the top left; pushed in, the light falls on the other edges.
    img.fill_rect(1, 1, W - 3, 1, light)
    img.fill_rect(1, 1, 1, H - 3, light)
    img.fill_rect(2, H - 2, W - 3, 1, dark)
    img.fill_rect(W - 2, 2, 1, H - 3, dark)
    if style == "pushed":
        # A deeper shadow under the top edge sells the pressed-in look.
        img.fill_rect(2, 2, W - 4, 1, (210, 180, 120))

    # Centred on the face; pushed in, the label sinks by a pixel down and to the right.
    shift = 1 if style == "pushed" else 0
    _text(img, (W - _label_width()) // 2 + shift, 2 + shift, ink)
    return img


def generate():
    return {
        "StartButtonPictN.png": _face("normal").png(),
        "StartButtonPictR.png": _face("pushed").png(),
        "StartButtonPictD.png": _face("disabled").png(),
    }
