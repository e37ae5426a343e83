// Labels, text areas and tab panels: presses on labels, read-only typing, pages that follow the selected tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Label.h"
#include "framework/Platform.h"
#include "framework/TabPanel.h"
#include "framework/TestInput.h"
#include "framework/TextArea.h"
#include "framework/Window.h"
#include "framework/WindowList.h"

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
        panel->TabDefinition("One\rTwo\rThree");
        for (int page = 1; page <= 3; ++page) {
            auto area = New<TextArea>();
            AddControl("Area" + std::to_string(page), area);
            area->Left(10);
            area->Top(30);
            area->Width(200);
            area->Height(100);
            area->InitialParent("Tabs");
            area->TabPanelIndex(page);
            area->Text("page " + std::to_string(page) + "\r\rend\r");
        }
        auto label = New<Label>();
        AddControl("Caption", label);
        label->Left(10);
        label->Top(175);
        label->Width(100);
        label->Height(16);
        label->Text("caption");
    }
    bool Event_MouseDown(int32_t x, int32_t y) override {
        presses.push_back(std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    Ref<TextArea> Area(int page) const { return Cast<TextArea>(FindControl("Area" + std::to_string(page))); }
    Ref<TabPanel> Tabs() const { return Cast<TabPanel>(FindControl("Tabs")); }
};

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
    EXPECT_EQ(w->presses, (std::vector<std::string>{"20,180", "250,185"}));
    w->Close();
}

TEST(WindowList, FindByClassGivesTheOpenWindowOfThatClassOnly) {
    EXPECT_FALSE(WindowList::FindByClass<Pages>());
    auto plain = New<Window>();
    plain->Construct();
    EXPECT_FALSE(WindowList::FindByClass<Pages>());
    auto w = New<Pages>();
    w->Construct();
    EXPECT_EQ(WindowList::FindByClass<Pages>().Raw(), w.Raw());
    w->Close();
    EXPECT_FALSE(WindowList::FindByClass<Pages>());
    plain->Close();
}
