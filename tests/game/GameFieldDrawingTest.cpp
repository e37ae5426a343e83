// The game field's drawing, read back pixel by pixel from its off-screen picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "game/GameResources.h"
#include "tests/game/GameFieldSupport.h"
#include "tests/support/InFreshProcess.h"

namespace {

using Phase = GameField::Phase;
namespace fs = std::filesystem;

// The colour these tests expect wherever the field draws nothing.
constexpr fw::Color kBackground = fw::RGB(255, 204, 153);
constexpr fw::Color kBlack = fw::RGB(0, 0, 0);
// Pattern pictures: a corner marker shows where each was drawn, the fill how far it reaches.
constexpr fw::Color kLeaf = fw::RGB(0, 0, 200);
constexpr fw::Color kLeafCorner = fw::RGB(200, 0, 0);
constexpr fw::Color kGround = fw::RGB(0, 150, 0);
constexpr fw::Color kGroundCorner = fw::RGB(255, 255, 0);
constexpr fw::Color kInsect = fw::RGB(150, 0, 150);
constexpr fw::Color kInsectCorner = fw::RGB(0, 255, 255);

// Fills a w x h picture and marks its top left pixel. When split is above 0, the rows from split
// down are repainted in lower, with their own corner mark at (0, split). For the target this gives
// ground in the upper 32 rows and the insect in the lower 32.
void SavePattern(const fs::path& file, int32_t w, int32_t h, fw::Color fill, fw::Color corner,
                 int32_t split = 0, fw::Color lower = {}, fw::Color lowerCorner = {}) {
    auto pic = fw::New<fw::Picture>(w, h, 32);
    auto g = pic->Graphics();
    g->ForeColor(fill);
    g->FillRect(0, 0, w, h);
    g->Pixel(0, 0, corner);
    if (split > 0) {
        g->ForeColor(lower);
        g->FillRect(0, split, w, h - split);
        g->Pixel(0, split, lowerCorner);
    }
    // A failed ASSERT here returns only from SavePattern, not from the calling test.
    ASSERT_TRUE(pic->SaveAsPng(file.string()));
}

// Resources with a 28 x 28 leaf and a 32 x 64 ground-and-insect pattern, and no sounds. A picture once loaded
// is kept for the run, so the tests that draw these do it in a fresh process.
class GameFieldDrawing : public FieldTest {
protected:
    fs::path folder;
    void SetUp() override {
        FieldTest::SetUp();
        // The process id keeps runs in separate processes from sharing a folder, and remove_all
        // clears anything a failed earlier run left behind.
        folder = fs::temp_directory_path() / ("hisomori-draw-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Points resource lookups at this folder, so the field's pictures are looked for here.
        fw::Platform::SetResourcesPath(folder.string());
    }
    void TearDown() override {
        // The resources path is reset before the folder is deleted, so no later lookup points into
        // a removed folder.
        fw::Platform::SetResourcesPath("");
        fs::remove_all(folder);
        FieldTest::TearDown();
    }
    // Writes the two patterns under the names that PanelPict and TargetPict load from; the
    // missing-pictures test shows PanelPict is nil until this runs.
    void WritePictures() {
        SavePattern(folder / "PanelPict.png", 28, 28, kLeaf, kLeafCorner);
        SavePattern(folder / "TargetPict.png", 32, 64, kGround, kGroundCorner, 32, kInsect, kInsectCorner);
    }
};

fw::Color At(FieldProbe& f, int32_t x, int32_t y) {
    return f.OffscreenPicture->Graphics()->Pixel(x, y);
}

// Checks a one-pixel black frame around the 388 x 260 picture, at its corners and edge midpoints,
// with background just inside it.
void ExpectOutline(FieldProbe& f) {
    for (auto [x, y] :
         {std::pair{0, 0}, {387, 0}, {0, 259}, {387, 259}, {200, 0}, {0, 100}, {387, 100}, {200, 259}})
        EXPECT_EQ(At(f, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(At(f, 1, 1), kBackground);
    EXPECT_EQ(At(f, 386, 258), kBackground);
}

}  // namespace

TEST_F(GameFieldDrawing, ALeafIsDrawnAtItsPlaceAndShakenOnePixelEachWay) {
    InFreshProcess([&] {
        WritePictures();
        struct Case {
            int32_t state, dx, dy;
        };
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        f.GamePhase = Phase::PhaseReady;
        f.PanelArrey.fill(0);
        // Cell 40 lies in column 40 % 12 = 4 and row 40 / 12 = 3 of the 12 x 8 grid, so it starts
        // at 32 * 4 = 128, 32 * 3 = 96.
        const int32_t X = 128, Y = 96;  // cell 40
        // At rest the leaf sits at +3, +3. States 1 to 4 move it one pixel: right and up, right
        // and down, left and down, then left and up.
        for (const Case& c : {Case{0, 3, 3}, Case{1, 4, 2}, Case{2, 4, 4}, Case{3, 2, 4}, Case{4, 2, 2}}) {
            f.PanelArrey[40] = c.state;
            f.PaintOffscreen();
            // Together the corner mark, the background left of it and above it, and the fill
            // ending at +27 pin the 28 x 28 leaf to that exact offset.
            EXPECT_EQ(At(f, X + c.dx, Y + c.dy), kLeafCorner) << "state " << c.state;
            EXPECT_EQ(At(f, X + c.dx - 1, Y + c.dy), kBackground) << "state " << c.state;
            EXPECT_EQ(At(f, X + c.dx, Y + c.dy - 1), kBackground) << "state " << c.state;
            EXPECT_EQ(At(f, X + c.dx + 27, Y + c.dy + 27), kLeaf) << "state " << c.state;
            EXPECT_EQ(At(f, X + c.dx + 28, Y + c.dy + 27), kBackground) << "state " << c.state;
            EXPECT_EQ(At(f, X + c.dx + 27, Y + c.dy + 28), kBackground) << "state " << c.state;
            ExpectOutline(f);
        }
        w->Close();
    });
}

TEST_F(GameFieldDrawing, AnOpenLeafShowsTheGroundOrTheInsectByTheInsectsCell) {
    InFreshProcess([&] {
        WritePictures();
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        f.PanelArrey.fill(0);
        const int32_t X = 128, Y = 96;  // cell 40
        // Every phase after the intro, so the insect also shows in the ready phase after a game.
        for (Phase phase : {Phase::PhaseReady, Phase::PhaseCountdown, Phase::PhasePlaying, Phase::PhaseFound,
                            Phase::PhaseTimeOut, Phase::PhaseGameOver}) {
            f.GamePhase = phase;
            // Every state outside 0 to 4 counts as open, the settling states included.
            for (int32_t state : {-1, -10, -20, 5, 7}) {
                f.PanelArrey[40] = state;
                // With the insect in cell 0, cell 40 shows the upper, ground half of the target
                // picture.
                f.TargetIndex = 0;
                f.PaintOffscreen();
                EXPECT_EQ(At(f, X + 3, Y + 3), kGroundCorner) << "phase " << phase << ", state " << state;
                // +34 is the last of the 32 pixels from +3, so the whole 32 x 32 square is drawn,
                // and +2 shows nothing spills to its left.
                EXPECT_EQ(At(f, X + 34, Y + 34), kGround) << "phase " << phase << ", state " << state;
                EXPECT_EQ(At(f, X + 2, Y + 3), kBackground) << "phase " << phase << ", state " << state;
                f.TargetIndex = 40;
                f.PaintOffscreen();
                EXPECT_EQ(At(f, X + 3, Y + 3), kInsectCorner) << "phase " << phase << ", state " << state;
                EXPECT_EQ(At(f, X + 34, Y + 34), kInsect) << "phase " << phase << ", state " << state;
            }
        }
        // A closed leaf never shows the insect.
        f.PanelArrey[40] = 0;
        f.PaintOffscreen();
        EXPECT_EQ(At(f, X + 3, Y + 3), kLeafCorner);
        w->Close();
    });
}

// Cell 41 starts at x 160, and its leaf shaken up and left begins at 162, the last column of cell
// 40's open square, which runs 131 to 162 (131 + 31). At y 99 (96 + 3), the leaf wins there, so
// cells are drawn in index order.
TEST_F(GameFieldDrawing, ALaterCellIsDrawnOverAnEarlierOne) {
    InFreshProcess([&] {
        WritePictures();
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        f.GamePhase = Phase::PhaseReady;
        f.PanelArrey.fill(0);
        // Cell 40 open covers x 131 to 162; cell 41 shaken up-left starts its leaf at x 162.
        f.PanelArrey[40] = -10;
        f.PanelArrey[41] = 4;
        f.PaintOffscreen();
        EXPECT_EQ(At(f, 162, 99), kLeaf);
        EXPECT_EQ(At(f, 161, 99), kGround);
        w->Close();
    });
}

TEST_F(GameFieldDrawing, DuringTheIntroOnlySettledLeavesAreDrawn) {
    InFreshProcess([&] {
        WritePictures();
        ScriptedRnd rnd;
        auto w = OpenField(rnd, 4);
        FieldProbe& f = *w->field;
        // Right after opening: the background and the outline only.
        for (int32_t i = 0; i < 96; ++i)
            EXPECT_EQ(At(f, 32 * (i % 12) + 3, 32 * (i / 12) + 3), kBackground) << "cell " << i;
        ExpectOutline(f);

        f.PanelArrey[40] = 0;
        f.PanelArrey[41] = -3;
        f.PaintOffscreen();
        // Cell 40's settled leaf is drawn. Cell 41's settling state draws neither at its rest
        // place nor at its up-left shaken place.
        EXPECT_EQ(At(f, 128 + 3, 96 + 3), kLeafCorner);
        EXPECT_EQ(At(f, 160 + 3, 96 + 3), kBackground);
        EXPECT_EQ(At(f, 160 + 2, 96 + 2), kBackground);
        w->Close();
    });
}

TEST_F(GameFieldDrawing, TheLastCellStaysInsideTheOutline) {
    InFreshProcess([&] {
        WritePictures();
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        f.GamePhase = Phase::PhaseReady;
        f.PanelArrey.fill(0);
        f.PaintOffscreen();
        // Cell 95 sits in column 11 and row 7, at 352, 224. Its leaf runs from 355, 227 to 382,
        // 254.
        EXPECT_EQ(At(f, 355, 227), kLeafCorner);
        EXPECT_EQ(At(f, 382, 254), kLeaf);
        ExpectOutline(f);

        f.PanelArrey[95] = -5;
        f.PaintOffscreen();
        // The open square runs to 386, 258, right up to the outline at 387 and 259, which stays
        // black.
        EXPECT_EQ(At(f, 355, 227), kGroundCorner);
        EXPECT_EQ(At(f, 386, 258), kGround);
        EXPECT_EQ(At(f, 387, 259), kBlack);
        EXPECT_EQ(At(f, 387, 258), kBlack);
        w->Close();
    });
}

TEST_F(GameFieldDrawing, MissingPicturesDrawNothingAndAreLookedForAgain) {
    InFreshProcess([&] {
        ScriptedRnd rnd;
        auto w = OpenField(rnd);
        FieldProbe& f = *w->field;
        f.GamePhase = Phase::PhaseReady;
        f.PanelArrey.fill(0);
        f.PanelArrey[40] = -5;
        // With no picture files, the tick draws neither the leaves nor the ground, yet the outline
        // still shows.
        w->Tick();
        EXPECT_TRUE(PanelPict().IsNil());
        EXPECT_EQ(At(f, 3, 3), kBackground);
        EXPECT_EQ(At(f, 128 + 3, 96 + 3), kBackground);
        ExpectOutline(f);

        WritePictures();
        // Pictures written after a failed load are found on the next tick, so a missing picture is
        // looked for again.
        w->Tick();
        EXPECT_EQ(At(f, 3, 3), kLeafCorner);
        EXPECT_EQ(At(f, 128 + 3, 96 + 3), kGroundCorner);
        w->Close();
    });
}

TEST_F(GameFieldDrawing, AFieldWithoutAPictureStillTicks) {
    ScriptedRnd rnd;
    // Unlike the tests above, this one writes no pictures and so does not run in a fresh process.
    auto w = OpenField(rnd, 3, false);
    FieldProbe& f = *w->field;
    EXPECT_FALSE(f.RefOffscreenAvail());
    // Without an off-screen picture, ten ticks still take the game to ready.
    w->Ticks(10);
    EXPECT_TRUE(f.IsGameReady());
    w->Close();
}
