// The remaining-time gauge: the bar cut from the gauge picture, ignored values, and a missing picture.
#include "game/GameRemain.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/Platform.h"
#include "framework/Window.h"
#include "game/TestPictures.h"
#include "tests/support/InFreshProcess.h"

using namespace fw;
using testpictures::Mark;

namespace {

const Color kWhite = RGB(255, 255, 255);
const Color kStain = RGB(1, 2, 3);

class ShownRemain : public GameRemain {
public:
    Ref<fw::Graphics> Pict() const { return OffscreenGraphics; }
    int32_t Value() const { return ItsValue; }
};

// The gauge where the main window puts it, made as the main window makes it.
class Host : public Window {
public:
    Ref<ShownRemain> gauge = New<ShownRemain>();
    void Layout() override {
        Width(416);
        Height(296);
        Resizeable(false);  // as the main window: fixed at its layout size
    }
    void CreateControls() override {
        AddControl("TheGameRemain", gauge);
        gauge->Left(57);
        gauge->Top(280);
        gauge->Width(303);
        gauge->Height(8);
        gauge->Created.Attach([](OffscreenCanvas& c) { c.CreateOffscreen(8, true); });
    }
};

Ref<Host> Open() {
    auto w = New<Host>();
    w->Construct();
    Platform::ProcessEvents();
    return w;
}

// The gauge for v seconds, read from the test pattern: full rows 8..15 over columns 1..2v.
Color Expected(int32_t v, int32_t x, int32_t y) {
    return x >= 1 && x <= 2 * v ? Mark(x, y + 8) : Mark(x, y);
}

}  // namespace

// A picture once loaded is kept for the run: the tests that give the control pictures of their own, or none,
// run in a fresh process.
TEST(GameRemain, BarIsTwoPixelsPerSecondFromColumnOneAndTheEndsStayEmpty) {
    InFreshProcess([&] {
        testpictures::ResourcesFolder folder;
        folder.AddPattern("RemainPict.png", 303, 16);
        for (int32_t v : {0, 1, 74, 150}) {
            SCOPED_TRACE(v);
            auto w = Open();
            int64_t requests = w->gauge->RefreshRequests();
            w->gauge->SetValue(v);
            EXPECT_EQ(w->gauge->RefreshRequests(), requests + (v == 0 ? 0 : 1));
            w->UpdateNow();
            Platform::ProcessEvents();
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t x = 0; x < 303; ++x) {
                    ASSERT_EQ(w->gauge->Pict()->Pixel(x, y), Expected(v, x, y)) << x << "," << y;
                    ASSERT_EQ(w->gauge->Graphics()->Pixel(x, y), Expected(v, x, y))
                        << "face " << x << "," << y;
                }
            w->Close();
        }
    });
}

TEST(GameRemain, ValuesAlreadyShownOrOutOfRangeAreIgnored) {
    InFreshProcess([&] {
        testpictures::ResourcesFolder folder;
        folder.AddPattern("RemainPict.png", 303, 16);
        auto w = Open();
        auto expectIgnored = [&](int32_t seconds, int32_t shown) {
            // A stain on the picture shows whether anything was drawn.
            w->gauge->Pict()->Pixel(150, 4, kStain);
            int64_t requests = w->gauge->RefreshRequests();
            w->gauge->SetValue(seconds);
            EXPECT_EQ(w->gauge->RefreshRequests(), requests) << seconds;
            EXPECT_EQ(w->gauge->Pict()->Pixel(150, 4), kStain) << seconds;
            EXPECT_EQ(w->gauge->Value(), shown) << seconds;
        };
        // Just opened: 0 is already shown.
        expectIgnored(0, 0);
        w->gauge->SetValue(100);
        EXPECT_EQ(w->gauge->Pict()->Pixel(150, 4), Mark(150, 12));
        for (int32_t seconds : {100, 151, -1, 1000}) expectIgnored(seconds, 100);
        w->Close();
    });
}

TEST(GameRemain, MissingPictureDrawsNothingAndIsLoadedOnceItTurnsUp) {
    InFreshProcess([&] {
        testpictures::ResourcesFolder folder;
        EXPECT_TRUE(RemainPict().IsNil());
        auto w = Open();  // first drawing without the picture
        w->gauge->SetValue(50);
        EXPECT_EQ(w->gauge->Pict()->Pixel(20, 4), kWhite);
        EXPECT_EQ(w->gauge->Pict()->Pixel(200, 4), kWhite);

        folder.AddPattern("RemainPict.png", 303, 16);
        Ref<Picture> loaded = RemainPict();
        ASSERT_FALSE(loaded.IsNil());
        w->gauge->SetValue(60);
        EXPECT_EQ(w->gauge->Pict()->Pixel(20, 4), Mark(20, 12));
        EXPECT_EQ(w->gauge->Pict()->Pixel(200, 4), Mark(200, 4));

        // Kept from then on, even when the file goes away.
        std::filesystem::remove(folder.Path() + "/RemainPict.png");
        EXPECT_TRUE(RemainPict() == loaded);
        w->Close();
    });
}

TEST(GameRemain, MissingResourcesFolderGivesNoPicture) {
    InFreshProcess([&] {
        Platform::SetResourcesPath("/nonexistent/hisomori-resources");
        EXPECT_TRUE(RemainPict().IsNil());
        Platform::SetResourcesPath("");
    });
}

TEST(GameRemain, ShippedPictureFitsTheGaugeLayout) {
    Ref<Picture> p = RemainPict();
    ASSERT_FALSE(p.IsNil());
    ASSERT_EQ(p->Width(), 303);
    ASSERT_EQ(p->Height(), 16);
    auto g = p->Graphics();
    Color frame = g->Pixel(0, 4);
    // The ends of the full rows are frame, so a bar that overran its columns would show.
    for (int32_t y = 9; y < 15; ++y) {
        EXPECT_EQ(g->Pixel(0, y), frame) << y;
        EXPECT_EQ(g->Pixel(301, y), frame) << y;
        EXPECT_EQ(g->Pixel(302, y), frame) << y;
        EXPECT_NE(g->Pixel(301, y - 8), frame) << y;
    }
    // Every second of the bar looks different from the empty gauge.
    for (int32_t x = 1; x <= 300; ++x) EXPECT_NE(g->Pixel(x, 12), g->Pixel(x, 4)) << x;
}
