// Pixel-exact drawing into pictures: rectangles, picture copies, stretching, depth 1 and single pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Picture.h"

using namespace fw;

namespace {

// New pictures read as this colour, so every pixel that was not drawn is compared with it.
const Color kWhite = RGB(255, 255, 255);
const Color kInk = RGB(200, 30, 60);

// A colour that tells every source pixel apart.
Color Mark(int32_t x, int32_t y) {
    // Red and green step by 20 as x and y go through 12 values; blue counts the 12 x 12 block. For
    // example, (13,1) gives RGB(30,30,100).
    return RGB(10 + 20 * (x % 12), 10 + 20 * (y % 12), 99 + x / 12 + 3 * (y / 12));
}

// Each pixel of this 32-bit picture holds Mark of its own position, so a destination pixel's
// colour tells which source pixel it came from.
Ref<Picture> Pattern(int32_t w, int32_t h) {
    auto p = New<Picture>(w, h, 32);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p->Graphics()->Pixel(x, y, Mark(x, y));
    return p;
}

// Every pixel of the picture, row by row: whole grids show stray pixels as well as missing ones.
std::vector<std::vector<Color>> Grid(const Ref<Picture>& p) {
    // Rows are indexed first by y and then by x.
    std::vector<std::vector<Color>> rows(p->Height(), std::vector<Color>(p->Width()));
    for (int32_t y = 0; y < p->Height(); ++y)
        for (int32_t x = 0; x < p->Width(); ++x) rows[y][x] = p->Graphics()->Pixel(x, y);
    return rows;
}

}  // namespace

TEST(Graphics, WholePictureLandsUnscaledAtItsPosition) {
    auto target = New<Picture>(8, 6, 32);
    // Drawn at (2,1), the 3 x 2 pattern covers x 2..4 and y 1..2.
    target->Graphics()->DrawPicture(Pattern(3, 2), 2, 1);
    auto grid = Grid(target);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(grid[y][x], inside ? Mark(x - 2, y - 1) : kWhite) << x << "," << y;
        }
}

TEST(Graphics, SourceRectangleCopiesOnlyThatPartUnscaled) {
    auto target = New<Picture>(6, 6, 32);
    // The arguments are destination x, y, width, height, then source x, y, width, height. Sizes
    // match, so source (2,1) lands at (1,2) without scaling.
    target->Graphics()->DrawPicture(Pattern(5, 5), 1, 2, 3, 2, 2, 1, 3, 2);
    auto grid = Grid(target);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 4 && y >= 2 && y < 4;
            EXPECT_EQ(grid[y][x], inside ? Mark(x - 1 + 2, y - 2 + 1) : kWhite) << x << "," << y;
        }
}

TEST(Graphics, SourceRectanglePartlyOutsideThePictureDrawsOnlyTheInsidePart) {
    struct Case {
        int32_t sourceX, sourceY;
    };
    // A 4 x 4 source rectangle over a 3 x 3 picture, overhanging on each side in turn.
    for (Case c : {Case{-2, 0}, Case{1, 0}, Case{0, -1}, Case{0, 2}, Case{-1, -1}}) {
        auto target = New<Picture>(8, 8, 32);
        // A 4 x 4 destination at (2,2) takes a 4 x 4 source at the case's offset. Sizes match, so
        // nothing is scaled.
        target->Graphics()->DrawPicture(Pattern(3, 3), 2, 2, 4, 4, c.sourceX, c.sourceY, 4, 4);
        auto grid = Grid(target);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // For the source at (-2,0), target x 2 and 3 map to source -2 and -1 and stay
                // white; x 4 and 5 draw columns 0 and 1.
                int32_t sx = x - 2 + c.sourceX, sy = y - 2 + c.sourceY;
                bool drawn = x >= 2 && x < 6 && y >= 2 && y < 6 && sx >= 0 && sx < 3 && sy >= 0 && sy < 3;
                EXPECT_EQ(grid[y][x], drawn ? Mark(sx, sy) : kWhite)
                    << "source " << c.sourceX << "," << c.sourceY << " at " << x << "," << y;
            }
    }
}

TEST(Graphics, StretchedSourcePartlyOutsideThePictureLeavesThoseTargetPixelsUntouched) {
    auto target = New<Picture>(6, 4, 32);
    // Source columns -1..0 of a 2 x 2 picture, doubled: the left half maps outside the picture.
    target->Graphics()->DrawPicture(Pattern(2, 2), 1, 0, 4, 4, -1, 0, 2, 2);
    auto grid = Grid(target);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // Each source column covers two target columns. Column -1 would cover x 1..2, which
            // stay white; column 0 covers x 3..4. Each source row covers two target rows.
            bool drawn = x == 3 || x == 4;
            EXPECT_EQ(grid[y][x], drawn ? Mark(0, y / 2) : kWhite) << x << "," << y;
        }
}

TEST(Graphics, StretchingTakesTheNearestSourcePixelWithoutBlending) {
    struct Case {
        int32_t sourceW, sourceH, destW, destH;
    };
    std::vector<Case> cases;
    // Every source width from 1 to 9 meets every destination width from 1 to 9. The modulos vary
    // the heights, mixing shrinking and growing.
    for (int32_t sw = 1; sw <= 9; ++sw)
        for (int32_t dw = 1; dw <= 9; ++dw) cases.push_back(Case{sw, 1 + sw % 3, dw, 1 + dw % 4});
    // Long spans, where accumulated rounding would show.
    for (Case c : {Case{150, 1, 303, 1}, Case{303, 2, 150, 3}, Case{97, 1, 1000, 1}, Case{1, 97, 1, 1000}})
        cases.push_back(c);
    for (Case c : cases) {
        auto target = New<Picture>(c.destW, c.destH, 32);
        target->Graphics()->DrawPicture(Pattern(c.sourceW, c.sourceH), 0, 0, c.destW, c.destH, 0, 0,
                                        c.sourceW, c.sourceH);
        auto grid = Grid(target);
        for (int32_t y = 0; y < c.destH; ++y)
            for (int32_t x = 0; x < c.destW; ++x) {
                // The source pixel under the centre of the destination pixel; a centre that falls on the
                // edge between two source pixels takes the left (upper) one.
                int32_t sx = ((2 * x + 1) * c.sourceW + 2 * c.destW - 1) / (2 * c.destW) - 1;
                // This is the ceiling of (2x+1)·sw/(2·dw), minus one, in integers, so long spans
                // add no rounding. For 2 source pixels onto 3 at x=1: (3·2+5)/6−1 = 0. The centre
                // falls exactly on the edge at 1.0 and takes source 0.
                int32_t sy = ((2 * y + 1) * c.sourceH + 2 * c.destH - 1) / (2 * c.destH) - 1;
                EXPECT_EQ(grid[y][x], Mark(sx, sy)) << c.sourceW << "x" << c.sourceH << " -> " << c.destW
                                                    << "x" << c.destH << " at " << x << "," << y;
            }
    }
}

TEST(Graphics, NilPictureDrawsNothing) {
    auto target = New<Picture>(4, 4, 32);
    // A nil picture in either form leaves every pixel white and does not throw.
    target->Graphics()->DrawPicture(nullptr, 0, 0);
    target->Graphics()->DrawPicture(nullptr, 0, 0, 4, 4, 0, 0, 4, 4);
    for (const auto& row : Grid(target))
        for (Color c : row) EXPECT_EQ(c, kWhite);
}

TEST(Graphics, FillRectCoversExactlyItsRectangle) {
    auto target = New<Picture>(7, 6, 32);
    auto g = target->Graphics();
    g->ForeColor(kInk);
    // FillRect takes x, y, width, height: here x 2..4 and y 1..4.
    g->FillRect(2, 1, 3, 4);
    g->FillRect(0, 0, 0, 5);  // empty: nothing
    // A negative height draws nothing, just like a zero width.
    g->FillRect(0, 0, 5, -1);
    auto grid = Grid(target);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 7; ++x) {
            bool inside = x >= 2 && x < 5 && y >= 1 && y < 5;
            EXPECT_EQ(grid[y][x], inside ? kInk : kWhite) << x << "," << y;
        }
}

TEST(Graphics, DrawRectWithPenOneColoursOnlyTheBorderPixels) {
    auto target = New<Picture>(8, 7, 32);
    auto g = target->Graphics();
    g->ForeColor(kInk);
    // The border runs through x 1..5 and y 2..5, which is width 5 and height 4. The inside stays
    // white.
    g->DrawRect(1, 2, 5, 4);
    auto grid = Grid(target);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            bool inRect = x >= 1 && x <= 5 && y >= 2 && y <= 5;
            bool border = inRect && (x == 1 || x == 5 || y == 2 || y == 5);
            EXPECT_EQ(grid[y][x], border ? kInk : kWhite) << x << "," << y;
        }
}

TEST(Graphics, DrawRectPenSizesThickenTheBorderInward) {
    auto target = New<Picture>(8, 8, 32);
    auto g = target->Graphics();
    g->ForeColor(kInk);
    // Pen width 2 makes the left and right borders two columns wide; pen height 1 keeps the top
    // and bottom borders one row high. All of it falls inside the 8 x 8 rectangle.
    g->PenWidth(2);
    g->PenHeight(1);
    g->DrawRect(0, 0, 8, 8);
    auto grid = Grid(target);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            bool border = x < 2 || x >= 6 || y == 0 || y == 7;
            EXPECT_EQ(grid[y][x], border ? kInk : kWhite) << x << "," << y;
        }
}

TEST(Graphics, DepthOnePicturesHoldOnlyBlackAndWhite) {
    auto mono = New<Picture>(4, 1, 1);
    auto g = mono->Graphics();
    g->Pixel(0, 0, RGB(40, 40, 40));     // dark: black
    g->Pixel(1, 0, RGB(230, 200, 180));  // light: white
    g->Pixel(2, 0, RGB(0, 0, 140));      // brightness above one half: white
    g->ForeColor(RGB(100, 0, 0));
    // The fill colour is reduced the same way: this dark red comes out black.
    g->FillRect(3, 0, 1, 1);
    EXPECT_EQ(mono->Depth(), 1);
    std::vector<Color> expected{RGB(0, 0, 0), kWhite, kWhite, RGB(0, 0, 0)};
    EXPECT_EQ(Grid(mono)[0], expected);

    // Copied into a colour picture it stays black and white.
    auto colour = New<Picture>(4, 1, 32);
    // Copying the 1-bit picture into a 32-bit one keeps exactly black and white.
    colour->Graphics()->DrawPicture(mono, 0, 0);
    EXPECT_EQ(Grid(colour)[0], expected);
}

TEST(Graphics, PixelReadsBackWhatWasSetAndIgnoresPointsOutside) {
    auto target = New<Picture>(3, 3, 32);
    auto g = target->Graphics();
    g->Pixel(2, 1, kInk);
    // Points outside are ignored. Had (3,0) wrapped, it would land on (0,1) of this 3-wide
    // picture, and the count of one would catch it.
    g->Pixel(3, 0, kInk);
    g->Pixel(-1, 0, kInk);
    EXPECT_EQ(g->Pixel(2, 1), kInk);
    EXPECT_EQ(g->Pixel(1, 1), kWhite);
    int32_t inked = 0;
    for (const auto& row : Grid(target))
        for (Color c : row) inked += c == kInk;
    EXPECT_EQ(inked, 1);
}

TEST(Graphics, DrawingAPictureOntoItselfReadsTheOldPixels) {
    auto p = Pattern(4, 1);
    // Columns 0..2 are copied onto 1..3 of the same picture. Copying in place from left to right
    // would spread Mark(0,0) across every column.
    p->Graphics()->DrawPicture(p, 1, 0, 3, 1, 0, 0, 3, 1);
    std::vector<Color> expected{Mark(0, 0), Mark(0, 0), Mark(1, 0), Mark(2, 0)};
    EXPECT_EQ(Grid(p)[0], expected);
}
