// The picture button under real mouse events: pressing, dragging, masks, the hover cursor and its faces.
#include "components/PictureButton.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/MouseCursor.h"
#include "framework/NilObjectException.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

// The button's place and size in the window; tests give points in the button's own coordinates, so
// local x runs 0 to 29 and y 0 to 14, and local (30, y) or (x, 15) is one pixel past the edge.
constexpr int32_t kLeft = 20, kTop = 10, kWidth = 30, kHeight = 15;
// One distinct colour per state, so a single pixel read by Face() tells which picture is showing.
const Color kEnabledColor = RGB(200, 0, 0), kPushedColor = RGB(0, 200, 0), kDisabledColor = RGB(0, 0, 200);

// A 32-bit picture of one colour; at the default size it covers the whole button, so any point of
// the face shows that colour.
Ref<Picture> Solid(Color c, int32_t width = kWidth, int32_t height = kHeight) {
    auto p = New<Picture>(width, height, 32);
    p->Graphics()->ForeColor(c);
    p->Graphics()->FillRect(0, 0, width, height);
    return p;
}

// Dark on the left half (x < 15), white on the right.
Ref<Picture> HalfMask() {
    // Starts all white, then blackens columns 0 to 14, so a local press at x = 5 lands on black
    // and one at x = 20 on white.
    auto p = Solid(RGB(255, 255, 255));
    p->Graphics()->ForeColor(RGB(0, 0, 0));
    p->Graphics()->FillRect(0, 0, 15, kHeight);
    return p;
}

Ref<MouseCursor> TestCursor() {
    // One file per process: the tests run in parallel, and a cursor read while another process rewrites it
    // would be a torn PNG.
    std::string path = ::testing::TempDir() + "/button_cursor-" + std::to_string(::getpid()) + ".png";
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // callers check the cursor itself.
    EXPECT_TRUE(Solid(RGB(0, 0, 0), 8, 8)->SaveAsPng(path));
    Ref<MouseCursor> cursor = MouseCursor::Open(path);
    // The file is removed as soon as it is opened, so no temporary file outlives the call.
    std::remove(path.c_str());
    return cursor;
}

// Lets the tests see the press state that the button keeps to itself.
class ProbeButton : public PictureButton {
public:
    // Exposes the button's protected press and cursor flags, which have no public getter.
    bool Pushed() const { return ButtonPushed; }
    bool Active() const { return ButtonActive; }
    bool CursorShown() const { return CursorOn; }
};

// A window with the button at (20, 10), 30 x 15; it counts the button's events.
class ButtonHost : public Window {
public:
    // Made with the window rather than in CreateControls, so a test can attach handlers to the
    // button before Construct.
    Ref<ProbeButton> button = New<ProbeButton>();
    // Set before Construct; when present, CreateControls gives it to the button and the SetUp
    // handler installs no solid faces.
    Ref<Picture> backdrop;
    int actions = 0, setUps = 0, mouseIns = 0, mouseOuts = 0;
    // RefButtonEnable as seen inside each Action, used to tell whether self-disable took effect
    // before Action ran.
    std::vector<bool> enabledAtAction;

    // 100 x 60 leaves room beyond the button for drags off it (local x = 45 is window x = 65) and
    // for the parking point (90, 50).
    void Layout() override {
        Width(100);
        Height(60);
    }
    void CreateControls() override {
        AddControl("StartButton", button);
        if (backdrop) button->Backdrop(backdrop);
        button->Left(kLeft);
        button->Top(kTop);
        button->Width(kWidth);
        button->Height(kHeight);
        // SetUp is counted on every call; without a backdrop it installs the three solid faces
        // that the colour checks rely on.
        button->SetUp.Attach([this](PictureButton& b) {
            ++setUps;
            if (backdrop) return;
            b.SetPictureOnEnabled(Solid(kEnabledColor));
            b.SetPictureOnPushed(Solid(kPushedColor));
            b.SetPictureOnDisabled(Solid(kDisabledColor));
        });
        button->Action.Attach([this](PictureButton& b) {
            ++actions;
            enabledAtAction.push_back(b.RefButtonEnable());
        });
        button->MouseIn.Attach([this](PictureButton&) { ++mouseIns; });
        button->MouseOut.Attach([this](PictureButton&) { ++mouseOuts; });
    }

    // Mouse input in the button's own coordinates.
    void Press(int32_t x, int32_t y) { TestInput::MousePress(*this, kLeft + x, kTop + y); }
    void Move(int32_t x, int32_t y) { TestInput::MouseMove(*this, kLeft + x, kTop + y); }
    void Release(int32_t x, int32_t y) { TestInput::MouseRelease(*this, kLeft + x, kTop + y); }

    // The colour that the face shows at (x, y) once pending repaints have happened.
    Color Face(int32_t x = 3, int32_t y = 3) {
        // Pending repaints are flushed and events processed first, so the pixel read reflects the
        // latest state and not the last painted one.
        UpdateNow();
        Platform::ProcessEvents();
        return button->Graphics()->Pixel(x, y);
    }
};

// Events are processed after Construct so that opening and SetUp have finished before a test sends
// input.
Ref<ButtonHost> OpenHost() {
    auto w = New<ButtonHost>();
    w->Construct();
    Platform::ProcessEvents();
    return w;
}

enum StepKind { kPress, kMove, kRelease };

struct Step {
    StepKind kind;
    int32_t x, y;
    // Expected value of the probe's Pushed() once the step has been sent.
    bool pushedAfter;
    int64_t repaintsSoFar;  // repaint requests since the first step
};

struct PressCase {
    const char* name;
    std::vector<Step> steps;
    // Number of Action events expected once the whole sequence has run.
    int actions;
};

}  // namespace

// Each case runs in a fresh window; in "drag off past each edge", (30, 5) unpushes (repaint 2),
// (5, 5) pushes again (3), (5, 15) unpushes (4), and later moves off the button add no repaint,
// since the state does not change.
TEST(PictureButton, PressDragAndReleaseFollowThePointer) {
    const std::vector<PressCase> cases = {
        {"release on the button", {{kPress, 5, 5, true, 1}, {kRelease, 5, 5, false, 2}}, 1},
        {"drags inside stay pushed",
         {{kPress, 5, 5, true, 1},
          {kMove, 10, 7, true, 1},
          {kMove, 29, 14, true, 1},
          {kRelease, 29, 14, false, 2}},
         1},
        {"drag off, release off",
         {{kPress, 5, 5, true, 1},
          {kMove, 40, 5, false, 2},
          {kMove, 45, 8, false, 2},
          {kRelease, 45, 8, false, 2}},
         0},
        {"drag off past each edge",
         {{kPress, 5, 5, true, 1},
          {kMove, 30, 5, false, 2},
          {kMove, 5, 5, true, 3},
          {kMove, 5, 15, false, 4},
          {kMove, 5, -1, false, 4},
          {kMove, -1, 5, false, 4},
          {kRelease, -1, 5, false, 4}},
         0},
        {"drag off and back, release on",
         {{kPress, 5, 5, true, 1},
          {kMove, 40, 5, false, 2},
          {kMove, 6, 6, true, 3},
          {kRelease, 6, 6, false, 4}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = OpenHost();
        // Baseline taken after opening, so repaints from the first paint are not counted.
        int64_t before = w->button->RefreshRequests();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (s.kind == kPress) w->Press(s.x, s.y);
            if (s.kind == kMove) w->Move(s.x, s.y);
            if (s.kind == kRelease) w->Release(s.x, s.y);
            EXPECT_EQ(w->button->Pushed(), s.pushedAfter);
            EXPECT_EQ(w->button->RefreshRequests() - before, s.repaintsSoFar);
        }
        // Whatever the path, once the release has come the button is no longer active.
        EXPECT_FALSE(w->button->Active());
        EXPECT_EQ(w->actions, c.actions);
        w->Close();
    }
}

// A press on a white mask pixel is captured by the button but is not followed: no push, no
// repaint, and no Action even after a drag onto black.
TEST(PictureButton, APressOnALightMaskPixelIsTakenButPushesNothing) {
    auto w = OpenHost();
    w->button->SetMask(HalfMask());
    int64_t before = w->button->RefreshRequests();
    w->Press(20, 5);
    EXPECT_TRUE(w->button->PressCaptured());
    EXPECT_FALSE(w->button->Pushed());
    EXPECT_FALSE(w->button->Active());
    w->Move(5, 5);  // onto a dark pixel: the press was never followed
    EXPECT_FALSE(w->button->Pushed());
    w->Release(5, 5);
    EXPECT_EQ(w->actions, 0);
    EXPECT_EQ(w->button->RefreshRequests(), before);
    w->Close();
}

// Only a crossing between black and white mask pixels changes the pushed state, and each crossing
// costs exactly one repaint; moving within one side costs none.
TEST(PictureButton, DragsAcrossTheMaskUnpushAndPushWithOneRepaintEach) {
    auto w = OpenHost();
    w->button->SetMask(HalfMask());
    w->Press(5, 5);
    EXPECT_TRUE(w->button->Pushed());
    int64_t before = w->button->RefreshRequests();
    w->Move(20, 5);
    EXPECT_FALSE(w->button->Pushed());
    EXPECT_EQ(w->button->RefreshRequests(), before + 1);
    w->Move(22, 6);
    EXPECT_EQ(w->button->RefreshRequests(), before + 1);
    w->Move(6, 5);
    EXPECT_TRUE(w->button->Pushed());
    EXPECT_EQ(w->button->RefreshRequests(), before + 2);
    w->Release(6, 5);
    EXPECT_EQ(w->actions, 1);
    w->Close();
}

// The cases bracket the boundary: 127 in a channel, or in all three, is still hot, while 128 in
// any single channel already is not.
TEST(PictureButton, MaskPixelsTakePressesBelowHalfBrightness) {
    struct Case {
        Color color;
        bool hot;
    };
    const std::vector<Case> cases = {
        {RGB(0, 0, 0), true},        {RGB(127, 127, 127), true}, {RGB(0, 127, 0), true},
        {RGB(128, 0, 0), false},     {RGB(0, 0, 128), false},    {RGB(200, 200, 200), false},
        {RGB(255, 255, 255), false},
    };
    for (const auto& c : cases) {
        // The colour's numeric value names the case in failure output.
        SCOPED_TRACE(std::to_string(c.color.Value()));
        auto w = OpenHost();
        // A mask of one colour, so the press point only has to be inside the button.
        w->button->SetMask(Solid(c.color));
        w->Press(10, 7);
        EXPECT_EQ(w->button->Pushed(), c.hot);
        w->Release(10, 7);
        EXPECT_EQ(w->actions, c.hot ? 1 : 0);
        w->Close();
    }
}

// A 10 x 10 mask on a 30 x 15 button: points inside the button but beyond the mask are captured
// and never pushed.
TEST(PictureButton, PointsOutsideASmallerMaskAreNotHot) {
    auto w = OpenHost();
    w->button->SetMask(Solid(RGB(0, 0, 0), 10, 10));
    const std::vector<std::pair<int32_t, int32_t>> outside = {{10, 5}, {20, 5}, {5, 10}, {29, 14}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        w->Press(x, y);
        EXPECT_TRUE(w->button->PressCaptured());
        EXPECT_FALSE(w->button->Pushed());
        w->Release(x, y);
    }
    // (9, 9) is the mask's last pixel; one step right at (10, 9) leaves it, which unpushes, so the
    // release fires nothing.
    w->Press(9, 9);
    EXPECT_TRUE(w->button->Pushed());
    w->Move(10, 9);
    EXPECT_FALSE(w->button->Pushed());
    w->Release(10, 9);
    EXPECT_EQ(w->actions, 0);
    w->Close();
}

// Disabling mid-press switches the face to the disabled picture at once, yet a release on the
// button still raises Action.
TEST(PictureButton, DisabledDuringAPressShowsDisabledAndStillActs) {
    auto w = OpenHost();
    w->Press(5, 5);
    EXPECT_EQ(w->Face(), kPushedColor);
    w->button->ButtonDisable();
    EXPECT_FALSE(w->button->RefButtonEnable());
    EXPECT_EQ(w->Face(), kDisabledColor);
    w->Move(6, 6);
    w->Release(6, 6);
    EXPECT_EQ(w->actions, 1);
    EXPECT_EQ(w->Face(), kDisabledColor);
    w->Close();
}

// A disabled button does not capture the press at all, so neither the move nor the release reaches
// it and nothing is repainted.
TEST(PictureButton, DisabledButtonRefusesPresses) {
    auto w = OpenHost();
    w->button->ButtonDisable();
    int64_t before = w->button->RefreshRequests();
    w->Press(5, 5);
    EXPECT_FALSE(w->button->PressCaptured());
    EXPECT_FALSE(w->button->Pushed());
    w->Move(6, 6);
    w->Release(6, 6);
    EXPECT_EQ(w->actions, 0);
    EXPECT_EQ(w->button->RefreshRequests(), before);
    w->Close();
}

// A click on a self-disabling button leaves it disabled and refusing further clicks until
// ButtonEnable is called.
TEST(PictureButton, SelfDisableLeavesTheButtonDisabledAfterOnePress) {
    auto w = OpenHost();
    w->button->SetSelfDisable(true);
    TestInput::Click(*w, kLeft + 5, kTop + 5);
    EXPECT_EQ(w->actions, 1);
    EXPECT_EQ(w->enabledAtAction, std::vector<bool>{false});  // already disabled when Action runs
    EXPECT_EQ(w->Face(), kDisabledColor);
    TestInput::Click(*w, kLeft + 5, kTop + 5);
    EXPECT_FALSE(w->button->PressCaptured());
    EXPECT_EQ(w->actions, 1);
    w->button->ButtonEnable();
    TestInput::Click(*w, kLeft + 5, kTop + 5);
    EXPECT_EQ(w->actions, 2);
    w->Close();
}

TEST(PictureButton, FacesFollowTheState) {
    auto w = OpenHost();
    // The opposite corners, (0, 0) and (29, 14), both show the face, so the picture fills the
    // button.
    EXPECT_EQ(w->Face(0, 0), kEnabledColor);
    EXPECT_EQ(w->Face(29, 14), kEnabledColor);
    w->Press(5, 5);
    EXPECT_EQ(w->Face(29, 14), kPushedColor);
    // A new pushed picture shows only at the next paint.
    int64_t before = w->button->RefreshRequests();
    w->button->SetPictureOnPushed(Solid(RGB(250, 250, 0)));
    EXPECT_EQ(w->button->RefreshRequests(), before);
    EXPECT_EQ(w->Face(), kPushedColor);
    // Refresh(false) is what makes the new pushed picture appear while the button stays pushed.
    w->button->Refresh(false);
    EXPECT_EQ(w->Face(), RGB(250, 250, 0));
    // Dragging far off (local x = 50) unpushes the button and shows the enabled face again.
    w->Move(50, 5);
    EXPECT_EQ(w->Face(), kEnabledColor);
    w->Release(50, 5);
    w->button->ButtonDisable();
    EXPECT_EQ(w->Face(), kDisabledColor);
    w->button->ButtonEnable();
    EXPECT_EQ(w->Face(), kEnabledColor);
    w->Close();
}

// With a backdrop set, opening clears it, raises SetUp exactly once, leaves the button enabled and
// shows the backdrop in every state.
TEST(PictureButton, OpeningTakesTheBackdropForEveryStateAndRaisesSetUp) {
    auto w = New<ButtonHost>();
    w->backdrop = Solid(RGB(10, 120, 30));
    int setUpsBeforeOpen = -1;
    w->button->Open.Attach([&](Control&) { setUpsBeforeOpen = w->setUps; });
    w->Construct();
    Platform::ProcessEvents();
    EXPECT_EQ(w->setUps, 1);
    EXPECT_EQ(setUpsBeforeOpen, -1);  // the button takes Open for itself
    EXPECT_TRUE(w->button->Backdrop().IsNil());
    EXPECT_TRUE(w->button->RefButtonEnable());
    EXPECT_EQ(w->Face(), RGB(10, 120, 30));
    w->Press(5, 5);
    EXPECT_EQ(w->Face(), RGB(10, 120, 30));
    w->button->ButtonDisable();
    EXPECT_EQ(w->Face(), RGB(10, 120, 30));
    w->Close();
}

// The cursor appears at the next cursor update with one MouseIn; moving over the button or leaving
// it without a followed press changes nothing, and only disabling takes it away with a MouseOut.
TEST(PictureButton, TheHoverCursorComesOnOnceAndStaysWhenTheMouseLeaves) {
    auto w = OpenHost();
    auto cursor = TestCursor();
    ASSERT_FALSE(cursor.IsNil());
    TestInput::MouseMove(*w, 90, 50);  // away from the button
    w->button->SetCursor(cursor);
    EXPECT_TRUE(w->button->MouseCursor().IsNil());  // not before the next update
    w->button->ButtonEnable();                      // without a mask the mouse position does not matter
    EXPECT_EQ(w->button->MouseCursor(), cursor);
    EXPECT_EQ(w->mouseIns, 1);
    w->Move(5, 5);
    w->Move(6, 6);
    EXPECT_EQ(w->mouseIns, 1);
    TestInput::MouseMove(*w, 90, 50);  // leaving with no press followed changes nothing
    EXPECT_EQ(w->button->MouseCursor(), cursor);
    EXPECT_TRUE(w->button->CursorShown());
    EXPECT_EQ(w->mouseOuts, 0);
    w->Move(5, 5);
    EXPECT_EQ(w->mouseIns, 1);
    w->button->ButtonDisable();
    EXPECT_TRUE(w->button->MouseCursor().IsNil());
    EXPECT_EQ(w->mouseOuts, 1);
    w->Close();
}

// While a press is being followed, a drag off the button removes the cursor and raises MouseOut at
// once.
TEST(PictureButton, LeavingDuringAFollowedPressTakesTheCursorAway) {
    auto w = OpenHost();
    w->button->SetCursor(TestCursor());
    w->button->ButtonEnable();
    w->Press(5, 5);
    w->Move(40, 5);
    EXPECT_EQ(w->mouseOuts, 1);
    EXPECT_TRUE(w->button->MouseCursor().IsNil());
    EXPECT_FALSE(w->button->CursorShown());
    w->Release(40, 5);  // the release's cursor update puts it back: no mask, so anywhere counts
    EXPECT_EQ(w->mouseIns, 2);
    EXPECT_FALSE(w->button->MouseCursor().IsNil());
    w->Close();
}

// With a mask, the cursor follows black pixels: on at (5, 5), off with a MouseOut at white (20,
// 5), and on again at (14, 14), the last black column.
TEST(PictureButton, WithAMaskTheCursorShowsOverBlackPixelsOnly) {
    auto w = OpenHost();
    auto cursor = TestCursor();
    w->button->SetMask(HalfMask());
    w->button->SetCursor(cursor);
    w->Move(5, 5);
    EXPECT_EQ(w->button->MouseCursor(), cursor);
    EXPECT_EQ(w->mouseIns, 1);
    w->Move(20, 5);
    EXPECT_TRUE(w->button->MouseCursor().IsNil());
    EXPECT_EQ(w->mouseOuts, 1);
    w->Move(14, 14);
    EXPECT_EQ(w->mouseIns, 2);
    w->Close();
}

TEST(PictureButton, SetMaskWithoutAPictureThrowsAndKeepsTheOldMask) {
    auto w = OpenHost();
    w->button->SetMask(HalfMask());
    // A nil mask is refused with a throw; the half mask stays in force, as the following press on
    // a white pixel, which pushes nothing, shows.
    EXPECT_THROW(w->button->SetMask(nullptr), NilObjectException);
    w->Press(20, 5);
    EXPECT_FALSE(w->button->Pushed());
    w->Release(20, 5);
    w->Close();
}

// The three shipped pictures must each be exactly button-sized, must differ pairwise, and must
// each show at (10, 7) in its own state.
TEST(PictureButton, TheStartButtonPicturesFillTheButtonAndDiffer) {
    const std::vector<std::string> names = {"StartButtonPictN.png", "StartButtonPictR.png",
                                            "StartButtonPictD.png"};
    std::vector<Ref<Picture>> pictures;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        auto p = Picture::Open(Platform::ResourcesPath() + "/" + name);
        ASSERT_FALSE(p.IsNil());
        EXPECT_EQ(p->Width(), kWidth);
        EXPECT_EQ(p->Height(), kHeight);
        pictures.push_back(p);
    }
    // Compares every pixel of the button-sized area, returning true at the first difference.
    auto differ = [](const Ref<Picture>& a, const Ref<Picture>& b) {
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (!(a->Graphics()->Pixel(x, y) == b->Graphics()->Pixel(x, y))) return true;
        return false;
    };
    EXPECT_TRUE(differ(pictures[0], pictures[1]));
    EXPECT_TRUE(differ(pictures[0], pictures[2]));
    EXPECT_TRUE(differ(pictures[1], pictures[2]));

    auto w = OpenHost();
    w->button->SetPictureOnEnabled(pictures[0]);
    w->button->SetPictureOnPushed(pictures[1]);
    w->button->SetPictureOnDisabled(pictures[2]);
    // Setting the pictures requests no repaint, so the refresh is needed before the enabled face
    // can be read.
    w->button->Refresh(false);
    EXPECT_EQ(w->Face(10, 7), pictures[0]->Graphics()->Pixel(10, 7));
    w->Press(10, 7);
    EXPECT_EQ(w->Face(10, 7), pictures[1]->Graphics()->Pixel(10, 7));
    w->button->ButtonDisable();
    EXPECT_EQ(w->Face(10, 7), pictures[2]->Graphics()->Pixel(10, 7));
    w->Close();
}
