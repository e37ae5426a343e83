// The shipped pictures on the field: sizes that fit the cells, and screenshots of the field when asked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "game/GameResources.h"
#include "tests/game/GameFieldSupport.h"

namespace {

using Phase = GameField::Phase;

// Set HISOMORI_SCREENSHOTS to a folder to keep the rendered field there.
void Keep(FieldProbe& f, const std::string& name) {
    const char* dir = std::getenv("HISOMORI_SCREENSHOTS");
    if (dir && *dir) {
        EXPECT_TRUE(f.OffscreenPicture->SaveAsPng(std::string(dir) + "/" + name));
    }
}

class GameFieldArtwork : public FieldTest {};

}  // namespace

TEST_F(GameFieldArtwork, TheShippedPicturesFitTheBoard) {
    auto leaf = PanelPict();
    auto target = TargetPict();
    ASSERT_FALSE(leaf.IsNil());
    ASSERT_FALSE(target.IsNil());
    // Drawn at +3 and shaken by a pixel, a leaf of at most 28 stays inside its cell's 2-pixel inset.
    EXPECT_LE(leaf->Width(), 28);
    EXPECT_LE(leaf->Height(), 28);
    EXPECT_GE(target->Width(), 32);
    EXPECT_GE(target->Height(), 64);
    auto cursor = PointCursor();
    ASSERT_FALSE(cursor.IsNil());
    EXPECT_LE(cursor->Width(), 32);
    EXPECT_LE(cursor->Height(), 32);
    EXPECT_LT(cursor->HotSpotX(), cursor->Width());
    EXPECT_LT(cursor->HotSpotY(), cursor->Height());
}

TEST_F(GameFieldArtwork, TheFieldShowsLeavesGroundAndTheInsect) {
    ScriptedRnd rnd;
    for (int32_t i = 0; i < 96; ++i) rnd.Push(Settling(3 + (i * 7) % 5));
    rnd.Repeat(Rustle(0), 4);
    auto w = fw::New<FieldWindow>();
    w->Construct();
    FieldProbe& f = *w->field;
    // Halfway through the intro: the leaves that have settled show, the others not yet.
    w->Ticks(4);
    Keep(f, "field-intro.png");

    f.GamePhase = Phase::PhasePlaying;
    f.PanelArrey.fill(0);
    for (auto [cell, state] : {std::pair{13, 1}, {26, 2}, {39, 3}, {52, 4}, {20, -8}, {67, -3}, {90, 2}})
        f.PanelArrey[cell] = state;
    f.TargetIndex = 58;
    f.PanelArrey[58] = -15;
    f.PaintOffscreen();
    Keep(f, "field-play.png");

    // The open squares are opaque ground: copied pixel for pixel from the picture.
    auto target = TargetPict();
    const int32_t X = 32 * (58 % 12) + 3, Y = 32 * (58 / 12) + 3;
    for (auto [sx, sy] : {std::pair{16, 17}, {2, 2}, {30, 30}}) {
        EXPECT_EQ(f.OffscreenPicture->Graphics()->Pixel(X + sx, Y + sy),
                  target->Graphics()->Pixel(sx, 32 + sy));
        EXPECT_EQ(f.OffscreenPicture->Graphics()->Pixel(32 * 8 + 3 + sx, 32 + 3 + sy),
                  target->Graphics()->Pixel(sx, sy));
    }
    // The leaf at rest shows its own middle pixel.
    EXPECT_EQ(f.OffscreenPicture->Graphics()->Pixel(3 + 14, 3 + 14), PanelPict()->Graphics()->Pixel(14, 14));
    w->Close();
}
