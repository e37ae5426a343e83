// Pictures of the About and Help windows as they render, with a check that their text shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AboutWindow.h"
#include "app/HelpWindow.h"
#include "framework/Picture.h"
#include "framework/Platform.h"

namespace {

// Where the pictures go: HISOMORI_SCREENSHOT_DIR when set (scripts/screenshots), else a scratch folder.
std::filesystem::path ShotFolder() {
    if (const char* dir = std::getenv("HISOMORI_SCREENSHOT_DIR")) return dir;
    auto dir = std::filesystem::temp_directory_path() / ("hisomori-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// How many pixels of the rectangle are dark enough to be text.
int DarkPixels(const fw::Ref<fw::Picture>& shot, int x, int y, int w, int h) {
    int dark = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (shot->Graphics()->Pixel(xx, yy).Brightness() < 0.5) ++dark;
    return dark;
}

}  // namespace

TEST(Screenshots, AboutWindowShowsItsTextOnWhite) {
    auto about = AboutWindow();
    fw::Platform::ProcessEvents(50);
    std::string path = (ShotFolder() / "about.png").string();
    ASSERT_TRUE(about->SaveScreenshot(path));
    fw::Ref<fw::Picture> shot = fw::Picture::Open(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 200);
    EXPECT_EQ(shot->Height(), 80);
    EXPECT_EQ(shot->Graphics()->Pixel(120, 5), fw::RGB(255, 255, 255));
    EXPECT_GT(DarkPixels(shot, 64, 24, 100, 16), 20);  // the product name
    EXPECT_GT(DarkPixels(shot, 16, 56, 180, 16), 40);  // the copyright line
    about->Close();
}

TEST(Screenshots, HelpWindowShowsTheFirstPage) {
    auto help = HelpWindow();
    fw::Platform::ProcessEvents(50);
    std::string path = (ShotFolder() / "help.png").string();
    ASSERT_TRUE(help->SaveScreenshot(path));
    fw::Ref<fw::Picture> shot = fw::Picture::Open(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 400);
    EXPECT_GE(shot->Height(), 370);
    int top = shot->Height() - 370;                           // below a menu bar, when there is one
    EXPECT_GT(DarkPixels(shot, 10, top + 30, 380, 40), 100);  // the first paragraph
    help->Close();
}
