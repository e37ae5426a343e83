// Canvas painting and mouse dispatch through real toolkit events.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Canvas.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

// Gathers the mouse callbacks as text in the order they arrive, so one expectation can compare the
// whole sequence at once.
struct Log {
    std::vector<std::string> events;
};

// The single canvas sits at (10,20) and is 40 x 30. Window point (15,25) therefore reaches the
// handlers as (5,5).
class Host : public Window {
public:
    Ref<Canvas> canvas = New<Canvas>();
    // This is the MouseDown handler's return value. When it is false the canvas declines the
    // press, and the tests then expect no drag or up to follow.
    bool takePress = true;
    Log log;
    void Layout() override {
        Width(100);
        Height(80);
    }
    void CreateControls() override {
        AddControl("Pad", canvas);
        canvas->Left(10);
        canvas->Top(20);
        canvas->Width(40);
        canvas->Height(30);
        canvas->MouseDown.Attach([this](Canvas&, int32_t x, int32_t y) {
            log.events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            return takePress;
        });
        canvas->MouseDrag.Attach([this](Canvas&, int32_t x, int32_t y) {
            log.events.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
        });
        canvas->MouseUp.Attach([this](Canvas&, int32_t x, int32_t y) {
            log.events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        });
        // Fills the whole face with one colour, so the bottom-right pixel (39,29) shows whether
        // painting reached the canvas.
        canvas->Paint.Attach([](Canvas& c, Graphics& g) {
            g.ForeColor(RGB(10, 20, 30));
            g.FillRect(0, 0, c.Width(), c.Height());
        });
    }
};

}  // namespace

TEST(Canvas, PressTakenDeliversDragAndReleaseInControlCoordinates) {
    auto w = New<Host>();
    w->Construct();
    TestInput::MousePress(*w, 15, 25);
    TestInput::MouseMove(*w, 70, 25);  // outside the control: the press still owns the drag
    TestInput::MouseRelease(*w, 70, 25);
    // The window x of 70 minus the canvas left of 10 gives 60. The drag and the release report
    // points beyond the 40-wide canvas instead of clipping them.
    EXPECT_EQ(w->log.events, (std::vector<std::string>{"down 5,5", "drag 60,5", "up 60,5"}));
    w->Close();
}

TEST(Canvas, PressRefusedDeliversNoDragNorRelease) {
    auto w = New<Host>();
    w->takePress = false;
    w->Construct();
    TestInput::MousePress(*w, 15, 25);
    TestInput::MouseMove(*w, 20, 30);
    TestInput::MouseRelease(*w, 20, 30);
    EXPECT_EQ(w->log.events, (std::vector<std::string>{"down 5,5"}));
    w->Close();
}

TEST(Canvas, PaintDrawsOntoTheFaceAndRefreshIsCounted) {
    auto w = New<Host>();
    w->Construct();
    int64_t before = w->canvas->RefreshRequests();
    // Only this one request is expected to add to the count, so the check compares against the
    // value read just before.
    w->canvas->Refresh(false);
    EXPECT_EQ(w->canvas->RefreshRequests(), before + 1);
    // UpdateNow and then ProcessEvents let the paint run before the pixel is read back.
    w->UpdateNow();
    Platform::ProcessEvents();
    EXPECT_EQ(w->canvas->Graphics()->Pixel(39, 29), RGB(10, 20, 30));
    w->Close();
}
