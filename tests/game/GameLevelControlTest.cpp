// The wind-level display: one frame of the level strip, redrawn on every call, and a missing picture.
#include "game/GameLevelControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/testsupport/TestInput.h"
#include "game/TestPictures.h"
#include "tests/support/InFreshProcess.h"

using namespace fw;
using testpictures::Mark;

namespace {

// kStain is painted over a pixel before a call, so reading that pixel afterwards shows whether the
// control drew over it; kWhite is what the test expects where nothing was drawn.
const Color kWhite = RGB(255, 255, 255);
const Color kStain = RGB(1, 2, 3);

// Re-exposes the inherited OffscreenGraphics so the tests can read the frame the control drew,
// apart from what reached the window's face.
class ShownLevel : public GameLevelControl {
public:
    Ref<fw::Graphics> Pict() const { return OffscreenGraphics; }
};

class Host : public Window {
public:
    Ref<ShownLevel> level = New<ShownLevel>();
    std::vector<std::pair<int32_t, int32_t>> presses;
    void Layout() override {
        Width(416);
        Height(296);
        Resizeable(false);  // as the main window: fixed at its layout size
    }
    void CreateControls() override {
        AddControl("TheGameLevel", level);
        level->Left(17);
        level->Top(277);
        // 30 by 15 is one frame of the 30 by 150 strip, so frame k covers rows 15k to 15k+14 of
        // the picture.
        level->Width(30);
        level->Height(15);
        level->Created.Attach([](OffscreenCanvas& c) { c.CreateOffscreen(8, true); });
        // The handler gets coordinates local to the control: a click at window (20, 280) minus
        // Left 17 and Top 277 arrives as (3, 3).
        level->MouseDown.Attach([this](Canvas&, int32_t x, int32_t y) {
            presses.emplace_back(x, y);
            return true;
        });
    }
};

// Processing events after Construct lets the controls be created, with their offscreens, before a
// test touches them.
Ref<Host> Open() {
    auto w = New<Host>();
    w->Construct();
    Platform::ProcessEvents();
    return w;
}

}  // namespace

// A picture once loaded is kept for the run: the tests that give the control pictures of their own, or none,
// run in a fresh process.
TEST(GameLevelControl, ShowsTheFrameOfItsLevelFromTheStrip) {
    // The picture is kept once loaded, so each run of this body needs a process that has not
    // loaded another one.
    InFreshProcess([&] {
        testpictures::ResourcesFolder folder;
        // Mark gives every pixel of the 30 by 150 pattern its own colour, so a frame taken from
        // the wrong rows cannot match.
        folder.AddPattern("LevelPict.png", 30, 150);
        // For level 4, pixel (x, y) must equal Mark(x, 60 + y).
        for (int32_t level : {-1, 0, 4, 9}) {
            SCOPED_TRACE(level);
            auto w = Open();
            // -1 stands for the level shown on opening, before any SetValue.
            int32_t shown = level < 0 ? 0 : level;
            if (level >= 0) w->level->SetValue(level);
            // UpdateNow and the event pass let the offscreen reach the face, which the second
            // assertion reads.
            w->UpdateNow();
            Platform::ProcessEvents();
            for (int32_t y = 0; y < 15; ++y)
                for (int32_t x = 0; x < 30; ++x) {
                    ASSERT_EQ(w->level->Pict()->Pixel(x, y), Mark(x, 15 * shown + y)) << x << "," << y;
                    ASSERT_EQ(w->level->Graphics()->Pixel(x, y), Mark(x, 15 * shown + y))
                        << "face " << x << "," << y;
                }
            // Each level gets a newly opened window; the loaded picture stays the same across the
            // loop.
            w->Close();
        }
    });
}

TEST(GameLevelControl, EveryCallRedrawsAndAsksForARepaintEvenWithTheLevelShown) {
    InFreshProcess([&] {
        testpictures::ResourcesFolder folder;
        folder.AddPattern("LevelPict.png", 30, 150);
        auto w = Open();
        // The second 3 checks that a call with the level already shown still redraws and still
        // asks for one repaint.
        for (int32_t level : {0, 3, 3}) {
            w->level->Pict()->Pixel(10, 7, kStain);
            int64_t requests = w->level->RefreshRequests();
            w->level->SetValue(level);
            EXPECT_EQ(w->level->RefreshRequests(), requests + 1) << level;
            // The stain at (10, 7) must be covered by the strip, e.g. level 3 gives Mark(10, 52).
            EXPECT_EQ(w->level->Pict()->Pixel(10, 7), Mark(10, 15 * level + 7)) << level;
        }
        w->Close();
    });
}

TEST(GameLevelControl, LeavesItsMouseDownToTheHolder) {
    auto w = Open();
    // This test needs no picture, so it runs in the shared process.
    TestInput::Click(*w, 20, 280);
    EXPECT_EQ(w->presses, (std::vector<std::pair<int32_t, int32_t>>{{3, 3}}));
    w->Close();
}

TEST(GameLevelControl, MissingPictureDrawsNothingAndIsLoadedOnceItTurnsUp) {
    InFreshProcess([&] {
        testpictures::ResourcesFolder folder;
        // The folder starts empty, so there is no picture yet.
        EXPECT_TRUE(LevelPict().IsNil());
        auto w = Open();
        int64_t requests = w->level->RefreshRequests();
        w->level->SetValue(2);
        // Even without a picture the call asks for a repaint, though the offscreen stays white.
        EXPECT_EQ(w->level->RefreshRequests(), requests + 1);
        EXPECT_EQ(w->level->Pict()->Pixel(5, 5), kWhite);

        folder.AddPattern("LevelPict.png", 30, 150);
        Ref<Picture> loaded = LevelPict();
        ASSERT_FALSE(loaded.IsNil());
        w->level->SetValue(2);
        // A lookup after the file appears loads it, and level 2 at (5, 5) reads row 15 * 2 + 5 =
        // 35.
        EXPECT_EQ(w->level->Pict()->Pixel(5, 5), Mark(5, 35));

        std::filesystem::remove(folder.Path() + "/LevelPict.png");
        // With the file removed, the accessor still returns the same object it loaded.
        EXPECT_TRUE(LevelPict() == loaded);
        w->Close();
    });
}

TEST(GameLevelControl, MissingResourcesFolderGivesNoPicture) {
    InFreshProcess([&] {
        Platform::SetResourcesPath("/nonexistent/hisomori-resources");
        EXPECT_TRUE(LevelPict().IsNil());
        // The empty path is set back so later code in the body does not use the missing folder.
        Platform::SetResourcesPath("");
    });
}

// Reads the shipped strip in this process and requires each of the 45 pairs of its ten frames to
// differ somewhere.
TEST(GameLevelControl, ShippedStripHasTenDistinctFrames) {
    Ref<Picture> p = LevelPict();
    ASSERT_FALSE(p.IsNil());
    ASSERT_EQ(p->Width(), 30);
    ASSERT_EQ(p->Height(), 150);
    auto frame = [&](int32_t k) {
        std::vector<uint32_t> px;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 30; ++x) px.push_back(p->Graphics()->Pixel(x, 15 * k + y).Value());
        return px;
    };
    for (int32_t a = 0; a < 10; ++a)
        for (int32_t b = a + 1; b < 10; ++b) EXPECT_NE(frame(a), frame(b)) << a << " and " << b;
}
