// Canvas hover events and the system's button state, from real toolkit mouse events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Canvas.h"
#include "framework/System.h"
#include "framework/Window.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

// The button state is read when the handler runs, so " held" shows what the system reported during
// that very event.
std::string At(const char* what, int32_t x, int32_t y) {
    return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
           (System::MouseDown() ? " held" : "");
}

// A 40 x 30 canvas at (10, 20) that logs every mouse event it hears.
class HoverHost : public Window {
public:
    Ref<Canvas> canvas = New<Canvas>();
    std::vector<std::string> log;
    // At 100 x 80 the window holds the canvas at x 10 to 49 and y 20 to 49, with room outside it:
    // window points such as (70, 25) land in the window but off the canvas.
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
        // The handler returns true; with it, the drag test below expects the canvas to keep
        // hearing drags and the up once the mouse is off it.
        canvas->MouseDown.Attach([this](Canvas&, int32_t x, int32_t y) {
            log.push_back(At("down", x, y));
            return true;
        });
        canvas->MouseDrag.Attach([this](Canvas&, int32_t x, int32_t y) { log.push_back(At("drag", x, y)); });
        canvas->MouseUp.Attach([this](Canvas&, int32_t x, int32_t y) { log.push_back(At("up", x, y)); });
        canvas->MouseMove.Attach([this](Canvas&, int32_t x, int32_t y) { log.push_back(At("move", x, y)); });
        canvas->MouseEnter.Attach([this](Canvas&) { log.push_back("enter"); });
        canvas->MouseExit.Attach([this](Canvas&) { log.push_back("exit"); });
    }
};

}  // namespace

// (5, 5) misses the canvas, so nothing is logged. (15, 25) enters and is reported as 5,5 (15 - 10,
// 25 - 20). (70, 25) is off the canvas and gives only an exit.
TEST(CanvasHover, MovesWithoutAButtonEnterMoveAndExit) {
    auto w = New<HoverHost>();
    w->Construct();
    TestInput::MouseMove(*w, 5, 5);
    TestInput::MouseMove(*w, 15, 25);
    TestInput::MouseMove(*w, 16, 27);
    TestInput::MouseMove(*w, 70, 25);
    EXPECT_EQ(w->log, (std::vector<std::string>{"enter", "move 5,5", "move 6,7", "exit"}));
    EXPECT_FALSE(System::MouseDown());
    w->Close();
}

TEST(CanvasHover, ADragAcrossTheEdgeExitsAndEntersOnceEach) {
    auto w = New<HoverHost>();
    w->Construct();
    TestInput::MousePress(*w, 15, 25);
    // Clearing the log here drops the press's enter and down, so the log starts with the first
    // move off the canvas.
    w->log.clear();
    // While the button is held, points off the canvas still come as drags relative to it: 70 - 10
    // gives 60.
    TestInput::MouseMove(*w, 70, 25);
    TestInput::MouseMove(*w, 75, 25);
    TestInput::MouseMove(*w, 16, 25);
    TestInput::MouseMove(*w, 70, 25);
    TestInput::MouseRelease(*w, 70, 25);  // the toolkit's own leave after the release is not a second exit
    TestInput::MouseMove(*w, 16, 26);
    EXPECT_EQ(w->log,
              (std::vector<std::string>{"exit", "drag 60,5 held", "drag 65,5 held", "enter", "drag 6,5 held",
                                        "exit", "drag 60,5 held", "up 60,5", "enter", "move 6,6"}));
    w->Close();
}

// The first window leaves the pointer resting at (15, 25). The second window opens under it with
// no move in between, yet its log still begins with an enter, and the drag off the canvas gives an
// exit.
TEST(CanvasHover, AWindowOpenedUnderAStillMouseStillHearsTheExit) {
    auto first = New<HoverHost>();
    first->Construct();
    TestInput::MouseMove(*first, 15, 25);
    first->Close();
    auto w = New<HoverHost>();
    w->Construct();
    TestInput::MousePress(*w, 15, 25);
    TestInput::MouseMove(*w, 70, 25);
    TestInput::MouseRelease(*w, 70, 25);
    EXPECT_EQ(w->log,
              (std::vector<std::string>{"enter", "down 5,5 held", "exit", "drag 60,5 held", "up 60,5"}));
    w->Close();
}
