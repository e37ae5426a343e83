// The off-screen canvas: picture making, hooks and their order, the paint copy, and the coordinate helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/OffscreenCanvas.h"
#include "framework/OutOfBoundsException.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

const Color kWhite = RGB(255, 255, 255);
const Color kBlack = RGB(0, 0, 0);

// A colour for each picture pixel, so that a paint shows which one landed where.
Color Mark(int32_t x, int32_t y) {
    return RGB(5 + 6 * x, 5 + 20 * y, 77);
}

// Logs its hooks, paints a pattern of picture coordinates, and opens the protected parts to the tests.
class Probe : public OffscreenCanvas {
public:
    std::vector<std::string>* log = nullptr;
    int paints = 0;
    int disposals = 0;
    Color lastPaintForeColor;

    void Note(const std::string& what) {
        if (log) log->push_back(what);
    }
    void SetFixedSize(int32_t w, int32_t h) {
        ItsFixedWidth = w;
        ItsFixedHeight = h;
    }
    void CallRefreshPicture(bool immediate) { RefreshPicture(immediate); }

    const Ref<Picture>& Pict() const { return OffscreenPicture; }
    const Ref<fw::Graphics>& PictGraphics() const { return OffscreenGraphics; }
    int32_t PictWidth() const { return ItsWidth; }
    int32_t PictHeight() const { return ItsHeight; }
    int32_t PictDepth() const { return ItsDepth; }
    bool Avail() const { return IsOffscreenAveil; }

    void Event_Paint(fw::Graphics& g) override {
        OffscreenCanvas::Event_Paint(g);
        lastPaintForeColor = g.ForeColor();
    }

protected:
    void Initialize() override { Note("Initialize"); }
    void OffscreenCreated() override { Note("OffscreenCreated"); }
    void OffscreenDisposed() override {
        ++disposals;
        Note("OffscreenDisposed");
    }
    void PaintOffscreen() override {
        ++paints;
        Note("PaintOffscreen");
        for (int32_t y = 0; y < ItsHeight; ++y)
            for (int32_t x = 0; x < ItsWidth; ++x) OffscreenGraphics->Pixel(x, y, Mark(x, y));
    }
    void RefreshPicture(bool immediate) override {
        Note("RefreshPicture " + std::string(immediate ? "true" : "false"));
        OffscreenCanvas::RefreshPicture(immediate);
    }
};

// A window with one probe at (10, 20); the Created handler makes the picture unless told not to.
class Host : public Window {
public:
    Ref<Probe> probe = New<Probe>();
    std::vector<std::string> log;
    bool createOnOpen = true;
    int32_t probeWidth = 20, probeHeight = 10;
    int32_t fixedWidth = 0, fixedHeight = 0;

    void Layout() override {
        Width(100);
        Height(80);
    }
    void CreateControls() override {
        AddControl("Probe", probe);
        probe->Left(10);
        probe->Top(20);
        probe->Width(probeWidth);
        probe->Height(probeHeight);
        probe->SetFixedSize(fixedWidth, fixedHeight);
        // Black under the paint, so that a white fill is seen and not mistaken for an empty face.
        auto black = New<Picture>(probeWidth, probeHeight, 32);
        black->Graphics()->ForeColor(kBlack);
        black->Graphics()->FillRect(0, 0, probeWidth, probeHeight);
        probe->Backdrop(black);
        probe->log = &log;
        probe->Created.Attach([this](OffscreenCanvas& c) {
            log.push_back("Created");
            if (createOnOpen) {
                c.CreateOffscreen(8, true);
                log.push_back("requests " + std::to_string(c.RefreshRequests()));
            }
        });
    }

    // The control's face after the pending repaints have run.
    Color FacePixel(int32_t x, int32_t y) {
        Flush();
        return probe->Graphics()->Pixel(x, y);
    }
    void Flush() {
        UpdateNow();
        Platform::ProcessEvents();
    }
};

Ref<Host> Open(int32_t fixedWidth = 0, int32_t fixedHeight = 0, bool create = true) {
    auto w = New<Host>();
    w->fixedWidth = fixedWidth;
    w->fixedHeight = fixedHeight;
    w->createOnOpen = create;
    w->Construct();
    Platform::ProcessEvents();
    return w;
}

}  // namespace

TEST(OffscreenCanvas, OpeningRunsInitializeCreatedThenThePictureHooksAndOneRepaintRequest) {
    auto w = Open();
    EXPECT_EQ(w->log, (std::vector<std::string>{"Initialize", "Created", "OffscreenCreated", "PaintOffscreen",
                                                "RefreshPicture false", "requests 1"}));
    w->Close();
}

// One probe serves every case, and each CreateOffscreen call replaces its picture. The false
// second argument means none of these calls paints the picture or asks for a repaint.
TEST(OffscreenCanvas, DepthOneEightSixteenAndTwentyFourAreKeptAnyOtherGivesThirtyTwo) {
    struct Case {
        int32_t asked, kept;
    };
    auto w = Open(0, 0, false);
    for (Case c : {Case{1, 1}, Case{8, 8}, Case{16, 16}, Case{24, 24}, Case{0, 32}, Case{2, 32}, Case{4, 32},
                   Case{32, 32}, Case{-1, 32}}) {
        w->probe->CreateOffscreen(c.asked, false);
        EXPECT_EQ(w->probe->PictDepth(), c.kept) << c.asked;
        EXPECT_EQ(w->probe->Pict()->Depth(), c.kept) << c.asked;
    }
    w->Close();
}

// Each case opens its own window, because the fixed size is handed to the probe in CreateControls
// before the Created handler makes the picture.
TEST(OffscreenCanvas, PictureTakesTheFixedSizeOnlyWhenBothAreSetAndIsStretchedOntoTheControl) {
    struct Case {
        int32_t fixedWidth, fixedHeight, width, height;
    };
    // The control is 20 x 10.
    for (Case c : {Case{0, 0, 20, 10}, Case{8, 0, 20, 10}, Case{0, 6, 20, 10}, Case{-4, 6, 20, 10},
                   Case{10, 5, 10, 5}, Case{40, 5, 40, 5}, Case{20, 10, 20, 10}}) {
        auto w = Open(c.fixedWidth, c.fixedHeight);
        SCOPED_TRACE(std::to_string(c.fixedWidth) + "x" + std::to_string(c.fixedHeight));
        EXPECT_EQ(w->probe->PictWidth(), c.width);
        EXPECT_EQ(w->probe->PictHeight(), c.height);
        EXPECT_EQ(w->probe->Pict()->Width(), c.width);
        EXPECT_EQ(w->probe->Pict()->Height(), c.height);
        w->Flush();
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // Nearest picture pixel under each control pixel's centre.
                int32_t px = ((2 * x + 1) * c.width + 39) / 40 - 1;
                // This is the same mapping for rows. Here the control is 10 high, so the divisor
                // is 20.
                int32_t py = ((2 * y + 1) * c.height + 19) / 20 - 1;
                // ASSERT ends the test at the first wrong pixel, so a bad scaling shows one
                // failure and not up to 200.
                ASSERT_EQ(w->probe->Graphics()->Pixel(x, y), Mark(px, py)) << x << "," << y;
            }
        w->Close();
    }
}

TEST(OffscreenCanvas, WithoutAPictureThePaintFillsWhiteAndLeavesTheForeColorWhite) {
    auto w = Open(0, 0, false);
    EXPECT_FALSE(w->probe->RefOffscreenAvail());
    // This refresh is deferred, so FacePixel has to flush before the white fill can be read.
    w->probe->CallRefreshPicture(false);
    EXPECT_EQ(w->FacePixel(0, 0), kWhite);
    EXPECT_EQ(w->FacePixel(19, 9), kWhite);
    EXPECT_EQ(w->probe->lastPaintForeColor, kWhite);
    w->Close();
}

TEST(OffscreenCanvas, DisposeAsksForNoRepaintAndTheNextPaintIsWhite) {
    auto w = Open();
    // The face shows the picture here. This makes the white after disposal a real change and not
    // an unpainted face.
    EXPECT_EQ(w->FacePixel(3, 2), Mark(3, 2));
    int64_t requests = w->probe->RefreshRequests();
    // Disposal clears the picture, its graphics and the size fields, but it asks for no repaint.
    // The face stays as it was until the next refresh.
    w->probe->DisposeOffscreen();
    EXPECT_EQ(w->probe->RefreshRequests(), requests);
    EXPECT_FALSE(w->probe->RefOffscreenAvail());
    EXPECT_TRUE(w->probe->Pict().IsNil());
    EXPECT_TRUE(w->probe->PictGraphics().IsNil());
    EXPECT_EQ(w->probe->PictWidth(), 0);
    EXPECT_EQ(w->probe->PictHeight(), 0);
    EXPECT_EQ(w->probe->PictDepth(), 0);
    EXPECT_EQ(w->probe->disposals, 1);

    w->probe->CallRefreshPicture(false);
    EXPECT_EQ(w->FacePixel(3, 2), kWhite);
    EXPECT_EQ(w->probe->lastPaintForeColor, kWhite);
    w->Close();
}

TEST(OffscreenCanvas, ASecondCreateReplacesThePictureAndPaintsAgainWithoutDisposing) {
    auto w = Open();
    Ref<Picture> first = w->probe->Pict();
    // The log is cleared so that only the second create's hooks are compared. Those hooks do not
    // include Created, which fires only on opening.
    w->log.clear();
    w->probe->CreateOffscreen(24, true);
    EXPECT_FALSE(w->probe->Pict() == first);
    EXPECT_EQ(w->probe->paints, 2);
    EXPECT_EQ(w->probe->disposals, 0);
    EXPECT_EQ(w->log,
              (std::vector<std::string>{"OffscreenCreated", "PaintOffscreen", "RefreshPicture false"}));
    w->Close();
}

TEST(OffscreenCanvas, ARefusedSizeThrowsAndKeepsThePreviousPicture) {
    auto w = Open();
    Ref<Picture> first = w->probe->Pict();
    int paints = w->probe->paints;
    // A zero-width control makes the platform refuse the picture, so CreateOffscreen throws.
    w->probe->Width(0);
    EXPECT_THROW(w->probe->CreateOffscreen(16, true), OutOfBoundsException);
    EXPECT_TRUE(w->probe->Pict() == first);
    EXPECT_TRUE(w->probe->RefOffscreenAvail());
    EXPECT_EQ(w->probe->paints, paints);
    // The requested values are already in place when the platform refuses.
    EXPECT_EQ(w->probe->PictWidth(), 0);
    EXPECT_EQ(w->probe->PictDepth(), 16);
    w->Close();
}

TEST(OffscreenCanvas, ImmediateRefreshOutsideAWindowThrowsNilObject) {
    // This probe has no window. A deferred refresh still passes, but an immediate one throws.
    auto loose = New<Probe>();
    loose->Width(5);
    loose->Height(5);
    EXPECT_NO_THROW(loose->CallRefreshPicture(false));
    EXPECT_THROW(loose->CallRefreshPicture(true), NilObjectException);
}

TEST(OffscreenCanvas, ImmediateRefreshRepaintsAtOnce) {
    auto w = Open();
    w->Flush();
    // The pixel is changed in the picture alone, without PaintOffscreen. It can reach the face
    // only by copying the picture.
    w->probe->PictGraphics()->Pixel(5, 5, RGB(250, 0, 0));
    w->probe->CallRefreshPicture(true);
    // No event processing in between: the paint has already run.
    EXPECT_EQ(w->probe->Graphics()->Pixel(5, 5), RGB(250, 0, 0));
    EXPECT_FALSE(w->probe->RefreshPending());
    w->Close();
}

TEST(OffscreenCanvas, IsPointInCoversExactlyTheControl) {
    struct Case {
        int32_t x, y;
        bool in;
    };
    auto w = Open();  // 20 x 10
    // Coordinates are local to the control, so the probe covers 0..19 across and 0..9 down. Its
    // position (10, 20) in the window does not count here.
    for (Case c : {Case{0, 0, true}, Case{19, 9, true}, Case{20, 0, false}, Case{0, 10, false},
                   Case{-1, 0, false}, Case{0, -1, false}})
        EXPECT_EQ(w->probe->IsPointIn(c.x, c.y), c.in) << c.x << "," << c.y;
    w->Close();
}

TEST(OffscreenCanvas, ScaledPositionsMapControlToPictureCoordinatesTruncatingTowardZero) {
    auto same = Open();
    // Picture and control are the same size here, so the mapping is the identity, even for values
    // off the control.
    for (int32_t v : {-7, 0, 5, 19, 25}) EXPECT_EQ(same->probe->ScaledPosX(v), v);
    for (int32_t v : {-3, 0, 9, 12}) EXPECT_EQ(same->probe->ScaledPosY(v), v);
    same->Close();

    auto half = Open(10, 5);  // picture 10 x 5 on the 20 x 10 control
    // Scaling by 10/20 turns 5 into 2.5, which truncates to 2. The value −5 gives −2.5, which
    // truncates toward zero to −2 rather than to −3.
    EXPECT_EQ(half->probe->ScaledPosX(5), 2);
    EXPECT_EQ(half->probe->ScaledPosX(-5), -2);
    // 19 · 10/20 = 9.5, so the last control column maps to the last picture column, 9.
    EXPECT_EQ(half->probe->ScaledPosX(19), 9);
    // Rows scale by 5/10, so 3 gives 1.5, which becomes 1.
    EXPECT_EQ(half->probe->ScaledPosY(3), 1);
    EXPECT_EQ(half->probe->ScaledPosY(-3), -1);
    half->Close();
}

TEST(OffscreenCanvas, MouseLocalPositionIsRelativeToTheControlAndNotClamped) {
    auto w = Open();  // control at (10, 20), 20 x 10
    // A press on the control keeps the pointer's moves coming while it leaves the control.
    TestInput::MousePress(*w, 15, 25);
    // The local position is the window position minus the control's position, so 15 − 10 = 5 and
    // 25 − 20 = 5.
    EXPECT_EQ(w->probe->GetMouseLocalX(), 5);
    EXPECT_EQ(w->probe->GetMouseLocalY(), 5);
    TestInput::MouseMove(*w, 4, 7);
    // A move to (4, 7) gives 4 − 10 = −6 and 7 − 20 = −13. The values are not clamped to zero.
    EXPECT_EQ(w->probe->GetMouseLocalX(), -6);
    EXPECT_EQ(w->probe->GetMouseLocalY(), -13);
    TestInput::MouseMove(*w, 45, 50);
    // A move to (45, 50) gives 35 and 30. These lie past the control's 20 × 10 and are kept as
    // they are.
    EXPECT_EQ(w->probe->GetMouseLocalX(), 35);
    EXPECT_EQ(w->probe->GetMouseLocalY(), 30);
    TestInput::MouseRelease(*w, 45, 50);
    w->Close();
}
