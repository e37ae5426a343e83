// The target-system mark: exactly the 16 x 8 tile at (0, 32), loaded once, retried while missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "components/TargetSystemDisplay.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "tests/support/InFreshProcess.h"

namespace {

namespace fs = std::filesystem;

// A strip whose every pixel tells where it came from: red outside the tile, in the tile (x, y) as blue
// 100 + x and green 100 + y.
void WriteStrip(const fs::path& file) {
    auto strip = fw::New<fw::Picture>(20, 48, 32);
    auto g = strip->Graphics();
    g->ForeColor(fw::RGB(255, 0, 0));
    g->FillRect(0, 0, 20, 48);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) g->Pixel(x, 32 + y, fw::RGB(0, 100 + y, 100 + x));
    ASSERT_TRUE(strip->SaveAsPng(file.string()));
}

class Host : public fw::Window {
public:
    void CreateControls() override {
        AddControl("TheTargetSystemDisplay", fw::New<TargetSystemDisplay>());
        Display()->Width(24);  // larger than the tile
        Display()->Height(12);
    }
    fw::Ref<TargetSystemDisplay> Display() const {
        return fw::Cast<TargetSystemDisplay>(FindControl("TheTargetSystemDisplay"));
    }
    void Repaint() {
        Display()->Refresh(true);
        UpdateNow();
        fw::Platform::ProcessEvents();
    }
};

// The picture is kept for the run once loaded, so these tests draw from their own folder in a fresh process.
struct TargetSystemDisplayTest : ::testing::Test {
    fs::path folder = fs::temp_directory_path() / ("hisomori-tsd-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::create_directories(folder);
        fw::Platform::SetResourcesPath(folder.string());
    }
    void TearDown() override {
        fw::Platform::SetResourcesPath("");
        fs::remove_all(folder);
    }
};

}  // namespace

TEST_F(TargetSystemDisplayTest, PaintShowsOnlyTheTileAtItsTopLeft) {
    InFreshProcess([&] {
        WriteStrip(folder / "TargetSystemPict.png");
        auto w = fw::New<Host>();
        w->Construct();
        w->Repaint();
        auto face = w->Display()->Graphics();
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 24; ++x) {
                // Outside the tile the face stays clear, which reads as white.
                fw::Color expected = x < 16 && y < 8 ? fw::RGB(0, 100 + y, 100 + x) : fw::RGB(255, 255, 255);
                ASSERT_EQ(face->Pixel(x, y), expected) << x << "," << y;
            }
        }
        w->Close();
    });
}

TEST_F(TargetSystemDisplayTest, MissingPictureDrawsNothingAndIsLookedForAgainAtTheNextPaint) {
    InFreshProcess([&] {
        auto w = fw::New<Host>();
        w->Construct();
        w->Repaint();
        EXPECT_FALSE(TargetSystemPict());
        EXPECT_EQ(w->Display()->Graphics()->Pixel(5, 3), fw::RGB(255, 255, 255));

        WriteStrip(folder / "TargetSystemPict.png");
        w->Repaint();
        EXPECT_EQ(w->Display()->Graphics()->Pixel(5, 3), fw::RGB(0, 103, 105));

        // Once loaded the picture is kept: the file is not needed again.
        fs::remove(folder / "TargetSystemPict.png");
        w->Repaint();
        EXPECT_EQ(w->Display()->Graphics()->Pixel(15, 7), fw::RGB(0, 107, 115));
        w->Close();
    });
}

TEST(TargetSystemDisplay, ShippedStripHoldsTheTileAndTheVersionIsFixed) {
    fw::Ref<fw::Picture> strip = TargetSystemPict();
    ASSERT_TRUE(strip);
    EXPECT_GE(strip->Width(), 16);
    EXPECT_GE(strip->Height(), 40);
    EXPECT_EQ(TargetSystemDisplay().VersionInfo(), "2011-12-22,1");
}
