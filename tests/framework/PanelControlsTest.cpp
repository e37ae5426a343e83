// Labels, text areas and tab panels: presses on labels, read-only typing, pages that follow the selected tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Graphics.h"
#include "framework/Label.h"
#include "framework/Picture.h"
#include "framework/Platform.h"
#include "framework/TabPanel.h"
#include "framework/TextArea.h"
#include "framework/Window.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

class Pages : public Window {
public:
    std::vector<std::string> presses;
    void Layout() override {
        Width(300);
        Height(200);
    }
    void CreateControls() override {
        auto panel = New<TabPanel>();
        AddControl("Tabs", panel);
        panel->Width(300);
        panel->Height(170);
        // The captions are split at each "\r", so this gives three tabs, with Caption(0) to
        // Caption(2) reading "One", "Two" and "Three".
        panel->TabDefinition("One\rTwo\rThree");
        for (int page = 1; page <= 3; ++page) {
            auto area = New<TextArea>();
            AddControl("Area" + std::to_string(page), area);
            area->Left(10);
            area->Top(30);
            area->Width(200);
            area->Height(100);
            // Each area is placed on the panel named "Tabs". Its TabPanelIndex counts from 1,
            // while the panel's Value counts from 0: Area1 shows when Value() is 0, as the first
            // test checks.
            area->InitialParent("Tabs");
            area->TabPanelIndex(page);
            // "\r" is the line break, so "page 1\r\rend\r" holds an empty line between its two
            // lines. The TextArea test reads this text back unchanged.
            area->Text("page " + std::to_string(page) + "\r\rend\r");
        }
        auto label = New<Label>();
        AddControl("Caption", label);
        label->Left(10);
        // A top of 175 lies below the panel's 170 pixels, so the label sits outside the panel. The
        // press at (20,180) in the Label test lands on it.
        label->Top(175);
        label->Width(100);
        label->Height(16);
        label->Text("caption");
    }
    // Each press that reaches the window is recorded as "x,y", in the order the presses arrive.
    bool Event_MouseDown(int32_t x, int32_t y) override {
        presses.push_back(std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    Ref<TextArea> Area(int page) const { return Cast<TextArea>(FindControl("Area" + std::to_string(page))); }
    Ref<TabPanel> Tabs() const { return Cast<TabPanel>(FindControl("Tabs")); }
};

// A white window with one label, for measuring what the label draws.
class LabelHost : public Window {
public:
    void Layout() override {
        Width(320);
        Height(60);
        Resizeable(false);
        HasBackColor(true);
        BackColor(RGB(255, 255, 255));
    }
    void CreateControls() override { AddControl("Text", New<Label>()); }
    Ref<Label> Text() const { return Cast<Label>(FindControl("Text")); }
};

// A label's text, text size, alignment, and width and height in pixels.
struct LabelCase {
    std::string text;
    int32_t size, align, width, height;
};

// Every case reuses the host's one label and places it at (10,10). That is the corner that InkIn
// is later given, so the ink it finds is measured from the same corner as the label's drawn box.
Ref<Label> PlaceLabel(LabelHost& w, const LabelCase& c) {
    Ref<Label> label = w.Text();
    label->TextSize(c.size);
    label->TextAlign(c.align);
    label->Left(10);
    label->Top(10);
    label->Width(c.width);
    label->Height(c.height);
    label->Text(c.text);
    return label;
}

struct InkBounds {
    // Left and top start high so that the first dark pixel lowers them. Right stays at -1 until a
    // pixel is found, which Any() relies on.
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
    bool Any() const { return right >= 0; }
};

// The dark pixels that the window shows inside the rectangle, relative to its corner.
InkBounds InkIn(const Window& w, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The process id in the name keeps test runs that happen at the same time from writing the
    // same file.
    auto path =
        (std::filesystem::temp_directory_path() / ("hisomori-label-" + std::to_string(::getpid()) + ".png"))
            .string();
    EXPECT_TRUE(w.SaveScreenshot(path));
    Ref<Picture> shot = Picture::Open(path);
    std::filesystem::remove(path);
    InkBounds ink;
    if (!shot) return ink;
    // A screenshot taller than the window has the window's rows further down. For example, an
    // 80-row shot of a 60-row window shifts every row by 20.
    const int32_t below = shot->Height() - w.Height();  // under a menu bar, when there is one
    for (int32_t yy = 0; yy < height; ++yy)
        for (int32_t xx = 0; xx < width; ++xx)
            if (shot->Graphics()->Pixel(x + xx, below + y + yy).Brightness() < 0.5) {
                // A single dark pixel at xx=3, yy=2 gives bounds from left 3 and top 2 to right 4
                // and bottom 3.
                ink.left = std::min(ink.left, xx);
                ink.top = std::min(ink.top, yy);
                ink.right = std::max(ink.right, xx + 1);
                ink.bottom = std::max(ink.bottom, yy + 1);
            }
    return ink;
}

// Index 0 holds Area1. An entry is true when that area's page is the selected one, whatever the
// area's own Visible says.
std::vector<bool> ShownPages(const Pages& w) {
    std::vector<bool> shown;
    for (int page = 1; page <= 3; ++page) shown.push_back(w.Area(page)->OnShownPage());
    return shown;
}

}  // namespace

TEST(TabPanel, DefinitionGivesOneTabPerLineAndOnlyTheSelectedPageShows) {
    auto w = New<Pages>();
    w->Construct();
    ASSERT_EQ(w->Tabs()->TabCount(), 3);
    EXPECT_EQ(w->Tabs()->Caption(2), "Three");
    EXPECT_EQ(w->Tabs()->Value(), 0);
    EXPECT_EQ(ShownPages(*w), (std::vector<bool>{true, false, false}));
    w->Tabs()->Value(2);
    EXPECT_EQ(ShownPages(*w), (std::vector<bool>{false, false, true}));
    // A value past the last tab leaves the selection where it was.
    w->Tabs()->Value(3);  // no such tab
    EXPECT_EQ(w->Tabs()->Value(), 2);
    EXPECT_EQ(ShownPages(*w), (std::vector<bool>{false, false, true}));
    // A control that is hidden by its own Visible stays hidden on its page.
    w->Area(3)->Visible(false);
    w->Tabs()->Value(0);
    w->Tabs()->Value(2);
    EXPECT_FALSE(w->Area(3)->Visible());
    EXPECT_TRUE(w->Area(3)->OnShownPage());
    w->Close();
}

TEST(TextArea, CarriageReturnsAreLinesAndReadOnlyTextIgnoresTyping) {
    auto w = New<Pages>();
    w->Construct();
    Ref<TextArea> area = w->Area(1);
    EXPECT_EQ(area->Text(), "page 1\r\rend\r");
    // The loop tries the editable area first and then the read-only one. The click at (20,40)
    // falls inside Area1, which spans x 10 to 210 and y 30 to 130.
    for (bool readOnly : {false, true}) {
        area->ReadOnly(readOnly);
        std::string before = area->Text();
        TestInput::Click(*w, 20, 40);
        TestInput::KeyPress(*w, "x");
        TestInput::KeyPress(*w, " ");
        if (readOnly)
            EXPECT_EQ(area->Text(), before);
        else
            EXPECT_NE(area->Text(), before);  // the same typing does reach an editable area
    }
    w->Close();
}

TEST(Label, PressOnALabelReachesTheWindowLikeOneOnTheBackground) {
    auto w = New<Pages>();
    w->Construct();
    TestInput::Click(*w, 20, 180);   // on the label
    TestInput::Click(*w, 250, 185);  // on the background
    // Both presses arrive, in order, the first even though it was on the label.
    EXPECT_EQ(w->presses, (std::vector<std::string>{"20,180", "250,185"}));
    w->Close();
}

TEST(Label, ALineThatWouldBeCutIsDrawnAtTheLargestSizeThatFits) {
    const std::string line = "Copyright © 2026 ひそもり Team";
    const std::vector<LabelCase> cases = {
        {line, 12, 0, 300, 40},            // room to spare
        {line, 12, 0, 180, 16},            // too narrow and too low at its size
        {line, 12, 2, 150, 40},            // too narrow, centred
        {"ひそもり gyp", 12, 3, 300, 12},  // too low, right-aligned
    };
    auto w = New<LabelHost>();
    w->Construct();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width) + " x " + std::to_string(c.height));
        Ref<Label> label = PlaceLabel(*w, c);
        EXPECT_EQ(label->TextSize(), c.size);
        // The same line in a label with room for it shows what it needs at a size.
        auto roomy = [&](int32_t size) {
            Ref<Label> probe = New<Label>();
            probe->Width(1000);
            probe->Height(1000);
            probe->TextSize(size);
            probe->Text(c.text);
            // At 1000 by 1000 pixels the probe has room, so it draws at the size it was asked for.
            EXPECT_EQ(probe->DrawnTextSize(), size);
            return probe->DrawnTextBox();
        };
        // A box fits when it is no wider and no taller than the case's label.
        auto fits = [&](const Label::Box& b) { return b.width <= c.width && b.height <= c.height; };
        Label::Box box = label->DrawnTextBox();
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.left + box.width, c.width);
        EXPECT_LE(box.top + box.height, c.height);
        // Whether the line needs shrinking is measured, not fixed per case. At its own size it
        // either fits, and is drawn at that size, or is drawn smaller.
        if (fits(roomy(c.size))) {
            EXPECT_EQ(label->DrawnTextSize(), c.size);
        } else {
            EXPECT_LT(label->DrawnTextSize(), c.size);
            // One step up from the drawn size would no longer fit, so the drawn size is the
            // largest that fits.
            EXPECT_FALSE(fits(roomy(label->DrawnTextSize() + 1)));  // the largest size that fits
        }
        // What shows on the screen lies inside the box.
        w->UpdateNow();
        // Pending drawing is given time to reach the screen before the screenshot is taken.
        Platform::ProcessEvents(20);
        InkBounds ink = InkIn(*w, 10, 10, c.width, c.height);
        ASSERT_TRUE(ink.Any());
        EXPECT_GE(ink.left, box.left);
        EXPECT_LE(ink.right, box.left + box.width);
        EXPECT_LE(ink.bottom, box.top + box.height);
    }
    w->Close();
}

TEST(Label, GrowingALabelGivesItsTextBackItsSize) {
    auto w = New<LabelHost>();
    w->Construct();
    // At 120 by 16 pixels the line does not fit at size 12.
    Ref<Label> label = PlaceLabel(*w, {"Copyright © 2026 ひそもり Team", 12, 0, 120, 16});
    EXPECT_LT(label->DrawnTextSize(), 12);
    label->Width(300);
    label->Height(40);
    // With room again, the label draws at its own size once more.
    EXPECT_EQ(label->DrawnTextSize(), 12);
    label->Text("Copyright © 2026 ひそもり Team and a much longer line than fits the label");
    EXPECT_LT(label->DrawnTextSize(), 12);
    w->Close();
}

TEST(WindowList, FindByClassGivesTheOpenWindowOfThatClassOnly) {
    // Before any Pages window is open, none is found. This holds only if the earlier tests closed
    // theirs.
    EXPECT_FALSE(WindowList::FindByClass<Pages>());
    auto plain = New<Window>();
    plain->Construct();
    // An open window of another class is not returned.
    EXPECT_FALSE(WindowList::FindByClass<Pages>());
    auto w = New<Pages>();
    w->Construct();
    EXPECT_EQ(WindowList::FindByClass<Pages>().Raw(), w.Raw());
    w->Close();
    // Once closed, the window is no longer found.
    EXPECT_FALSE(WindowList::FindByClass<Pages>());
    plain->Close();
}
