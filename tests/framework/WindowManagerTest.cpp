// A window manager's title-bar actions: a window keeps to the buttons it asked for, and a size imposed on it
// leaves its content in place on its back colour.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <ostream>
#include <string>

#include "framework/Canvas.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

// A window kind: the buttons and resizing it asks for, then what a window manager's minimise and
// close are expected to do to it.
struct Kind {
    const char* name;
    bool resizeable, closeButton, minimizeButton, maximizeButton;
    bool staysMinimized, closes;
};

// Lets gtest print a Kind by its name in failure messages rather than as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

class TitledWindow : public Window {
public:
    explicit TitledWindow(const Kind& k) : kind_(k) {}
    void Layout() override {
        Title("titled");
        Width(200);
        Height(80);
        // Setting the min and max to the window's own 200 x 80 holds a fixed window at that size.
        if (!kind_.resizeable) {
            MinWidth(200);
            MinHeight(80);
            MaxWidth(200);
            MaxHeight(80);
        }
        Resizeable(kind_.resizeable);
        CloseButton(kind_.closeButton);
        MinimizeButton(kind_.minimizeButton);
        MaximizeButton(kind_.maximizeButton);
        // The back colour is what the maximise test expects to see wherever the content does not
        // reach.
        HasBackColor(true);
        BackColor(kBack);
    }
    // A mark in the content's bottom right corner shows where the content lies.
    void CreateControls() override {
        // At 190, 70 and 10 x 10 in size, the mark fills the last 10 x 10 of the 200 x 80 content.
        auto mark = New<Canvas>();
        AddControl("Mark", mark);
        mark->Left(190);
        mark->Top(70);
        mark->Width(10);
        mark->Height(10);
        mark->Paint.Attach([](Canvas& c, Graphics& g) {
            g.ForeColor(kMark);
            g.FillRect(0, 0, c.Width(), c.Height());
        });
    }
    static constexpr Color kBack = RGB(10, 20, 30);
    static constexpr Color kMark = RGB(200, 0, 0);

private:
    Kind kind_;
};

class WindowManagerTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override { Window::HoldOpens(false); }
    void TearDown() override {
        while (WindowList::Count() > 0) WindowList::At(0)->CloseNow(true);
        Platform::ProcessEvents(10);
    }
    Ref<Window> Open() {
        auto w = New<TitledWindow>(GetParam());
        // The event loop runs after Construct so the window is on screen before the test acts on
        // it.
        w->Construct();
        Platform::ProcessEvents(20);
        return w;
    }
};

// Followed, not undone, whatever the buttons: a kiosk compositor maximises again at once.
TEST_P(WindowManagerTest, MaximiseIsFollowedWithTheContentInPlace) {
    auto w = Open();
    // The size before maximising is kept to prove that the window manager really made it larger.
    int32_t width = TestInput::ToolkitWidth(*w), height = TestInput::ToolkitHeight(*w);
    TestInput::WindowManagerMaximize(*w);
    Platform::ProcessEvents(50);
    EXPECT_TRUE(TestInput::IsMaximized(*w));
    int32_t grownWidth = TestInput::ToolkitWidth(*w), grownHeight = TestInput::ToolkitHeight(*w);
    ASSERT_GT(grownWidth, width);
    ASSERT_GT(grownHeight, height);
    auto path = std::filesystem::temp_directory_path() /
                ("hisomori-maximised-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(w->SaveScreenshot(path.string()));
    Ref<Picture> shot = Picture::Open(path.string());
    // The file is removed before the picture is checked, so a failed load does not leave it
    // behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), grownWidth);
    EXPECT_EQ(shot->Height(), grownHeight);
    // Pixel 195, 75 lies inside the mark, which spans 190 to 199 and 70 to 79. The pixels just to
    // its right and just below it, and the far corner, show the back colour, so the content stayed
    // at the top left and was not stretched or moved.
    EXPECT_EQ(shot->Graphics()->Pixel(195, 75), TitledWindow::kMark);
    EXPECT_EQ(shot->Graphics()->Pixel(205, 75), TitledWindow::kBack);
    EXPECT_EQ(shot->Graphics()->Pixel(195, 85), TitledWindow::kBack);
    EXPECT_EQ(shot->Graphics()->Pixel(grownWidth - 1, grownHeight - 1), TitledWindow::kBack);
    EXPECT_TRUE(w->IsOpen());
}

TEST_P(WindowManagerTest, MinimiseIsUndoneUnlessOffered) {
    auto w = Open();
    TestInput::WindowManagerMinimize(*w);
    Platform::ProcessEvents(50);
    // In the table, only the kinds with a minimise button stay minimised; for the others the
    // minimise is undone.
    EXPECT_EQ(TestInput::IsMinimized(*w), GetParam().staysMinimized);
    EXPECT_TRUE(w->IsOpen());
}

TEST_P(WindowManagerTest, CloseIsRefusedWithoutACloseButton) {
    auto w = Open();
    TestInput::WindowManagerClose(*w);
    Platform::ProcessEvents(20);
    EXPECT_EQ(w->IsClosed(), GetParam().closes);
    // A refused close leaves the one window in the list, and a close that goes through empties it.
    EXPECT_EQ(WindowList::Count(), GetParam().closes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WindowManagerTest,
                         ::testing::Values(
                             // name, resizeable, close, minimise, maximise buttons; stays minimised, closes
                             Kind{"FixedWithCloseAndMinimise", false, true, true, false, true, true},
                             Kind{"FixedWithoutButtons", false, false, false, false, false, false},
                             Kind{"FixedAskingForMaximise", false, true, true, true, true, true},
                             Kind{"ResizeableWithMaximise", true, true, true, true, true, true}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             // Each instance of the tests is named after its Kind.
                             return std::string(info.param.name);
                         });

}  // namespace
