// The Help window: layout and pages, one window at a time, and the File menu's Close that only it enables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Appl.h"
#include "app/HelpTexts.h"
#include "app/HelpWindow.h"
#include "app/Menu.h"
#include "framework/Application.h"
#include "framework/IllegalCastException.h"
#include "framework/NilObjectException.h"
#include "framework/Platform.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"

namespace {

// Every test gets a fresh application with the shared menu bar. It is registered so that
// FileClose() and HelpApp_Action can find it.
struct HelpWindowTest : ::testing::Test {
    fw::Ref<Appl> app = fw::New<Appl>();
    void SetUp() override {
        app->MenuBar(Menu());
        fw::Application::Register(app);
        fw::Window::HoldOpens(false);
    }
    void TearDown() override {
        while (fw::WindowCount() > 0) fw::WindowAt(0)->CloseNow(true);
        fw::Application::Unregister();
    }
    // Another window, in front.
    fw::Ref<fw::Window> OtherWindow() {
        // Construct runs before Show; Show puts the window in front, which the tests check through
        // WindowAt(0).
        auto w = fw::New<fw::Window>();
        w->Construct();
        w->Show();
        return w;
    }
};

// One flag per page field, in page order 1 to 6: whether that field sits on the tab now shown.
std::vector<bool> ShownPages(const class HelpWindow& w) {
    std::vector<bool> shown;
    for (auto field :
         {w.EditField1(), w.EditField2(), w.EditField3(), w.EditField4(), w.EditField5(), w.EditField6()})
        shown.push_back(field->OnShownPage());
    return shown;
}

}  // namespace

TEST_F(HelpWindowTest, IsAFixedSizeWindowThatCanBeClosedAndMinimisedButNotZoomed) {
    // HelpWindow() gives the one open Help window and makes a new one when none is open, as the
    // tests below show.
    auto w = HelpWindow();
    EXPECT_EQ(w->Title(), "ひそもりの説明");
    // Minimum and maximum equal the size, so the window cannot change size.
    EXPECT_EQ(std::vector<int32_t>(
                  {w->Width(), w->Height(), w->MinWidth(), w->MinHeight(), w->MaxWidth(), w->MaxHeight()}),
              std::vector<int32_t>({400, 370, 400, 370, 400, 370}));
    EXPECT_FALSE(w->Resizeable());
    EXPECT_EQ(w->BackColor(), fw::RGB(255, 255, 255));
    EXPECT_TRUE(w->CloseButton());
    EXPECT_TRUE(w->MinimizeButton());
    EXPECT_FALSE(w->MaximizeButton());
    EXPECT_TRUE(w->IsOpen());
    EXPECT_FALSE(w->IsModal());
}

TEST_F(HelpWindowTest, SixTabsOverSixReadOnlyPagesInTheirOrder) {
    auto w = HelpWindow();
    auto panel = w->TabPanel1();
    // Five carriage returns separate the six captions.
    EXPECT_EQ(std::count(panel->TabDefinition().begin(), panel->TabDefinition().end(), '\r'), 5);
    std::vector<std::string> captions;
    for (int32_t i = 0; i < panel->TabCount(); ++i) captions.push_back(panel->Caption(i));
    EXPECT_EQ(captions, (std::vector<std::string>{"目的", "操作", "解説", "履歴", "使用条件", "感謝"}));
    // The panel starts one pixel down and is 369 high, filling the 370-pixel window to its bottom
    // edge.
    EXPECT_EQ(std::vector<int32_t>({panel->Left(), panel->Top(), panel->Width(), panel->Height()}),
              std::vector<int32_t>({0, 1, 400, 369}));

    // The panel comes first and the six fields follow in page order, so Controls()[page] is
    // EditField<page>.
    ASSERT_EQ(w->Controls().size(), 7u);
    EXPECT_EQ(w->Controls()[0]->Name(), "TabPanel1");
    for (int32_t page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        auto field = fw::Cast<fw::TextArea>(w->Controls()[static_cast<size_t>(page)]);
        EXPECT_EQ(field->Name(), "EditField" + std::to_string(page));
        EXPECT_EQ(std::vector<int32_t>({field->Left(), field->Top(), field->Width(), field->Height()}),
                  std::vector<int32_t>({6, 23, 388, 342}));
        EXPECT_EQ(field->InitialParent(), "TabPanel1");
        // TabPanelIndex runs 1 to 6 while the panel's Value runs 0 to 5: Value 3 shows the fourth
        // field, as the check at the end shows.
        EXPECT_EQ(field->TabPanelIndex(), page);
        EXPECT_TRUE(field->ReadOnly());
        EXPECT_EQ(field->Text(), HelpPageText(page));
    }
    EXPECT_EQ(panel->Value(), 0);
    EXPECT_EQ(ShownPages(*w), (std::vector<bool>{true, false, false, false, false, false}));
    panel->Value(3);
    EXPECT_EQ(ShownPages(*w), (std::vector<bool>{false, false, false, true, false, false}));
}

TEST_F(HelpWindowTest, TypingIntoAPageChangesNothing) {
    auto w = HelpWindow();
    // (100, 100) lies inside EditField1, which spans x 6 to 394 and y 23 to 365, so the keys go to
    // that read-only field.
    fw::TestInput::Click(*w, 100, 100);
    fw::TestInput::KeyPress(*w, "a");
    fw::TestInput::KeyPress(*w, " ");
    EXPECT_EQ(w->EditField1()->Text(), HelpPageText(1));
}

TEST_F(HelpWindowTest, HelpAgainBringsTheSameWindowForwardOnItsTab) {
    EXPECT_TRUE(app->HelpApp_Action());
    auto first = HelpWindow();
    first->TabPanel1()->Value(4);
    // The other window now stands in front of Help.
    auto other = OtherWindow();
    EXPECT_EQ(fw::WindowAt(0).Raw(), other.Raw());
    // The second Help request adds no window. It brings the existing one back to index 0 and keeps
    // its tab 4.
    EXPECT_TRUE(app->HelpApp_Action());
    EXPECT_EQ(fw::WindowCount(), 2);
    EXPECT_EQ(fw::WindowAt(0).Raw(), first.Raw());
    EXPECT_EQ(HelpWindow().Raw(), first.Raw());
    EXPECT_EQ(first->TabPanel1()->Value(), 4);
}

TEST_F(HelpWindowTest, AWindowOpenedAfterTheLastClosedStartsOnTheFirstTab) {
    auto first = HelpWindow();
    first->TabPanel1()->Value(5);
    // Once the window is closed, the next HelpWindow() call builds a new one rather than reusing
    // it.
    first->Close();
    auto next = HelpWindow();
    EXPECT_NE(next.Raw(), first.Raw());
    EXPECT_EQ(next->TabPanel1()->Value(), 0);
    EXPECT_EQ(fw::WindowCount(), 1);
}

TEST_F(HelpWindowTest, CloseIsEnabledOnlyWithHelpInFrontAndThenClosesIt) {
    auto help = HelpWindow();
    auto other = OtherWindow();
    // With another window in front the item stays disabled: neither the menu nor Ctrl+W closes anything.
    fw::TestInput::ChooseMenuItem(*FileClose());
    EXPECT_FALSE(FileClose()->Enabled());
    fw::TestInput::KeyPress(*other, "w", true);
    EXPECT_TRUE(help->IsOpen());
    EXPECT_TRUE(other->IsOpen());

    // Show brings Help back in front, and with it in front Close is enabled.
    help->Show();
    fw::TestInput::KeyPress(*help, "w", true);
    EXPECT_TRUE(help->IsClosed());
    EXPECT_TRUE(other->IsOpen());

    // A new window, since the old one was closed.
    auto again = HelpWindow();
    fw::TestInput::ChooseMenuItem(*FileClose());
    EXPECT_TRUE(again->IsClosed());
    EXPECT_TRUE(other->IsOpen());
}

TEST_F(HelpWindowTest, CloseHandlerClosesTheWindowAndReturnsFalse) {
    auto help = HelpWindow();
    // The handler closes the window itself before returning false.
    EXPECT_FALSE(help->FileClose_Action());
    EXPECT_TRUE(help->IsClosed());
}

// FileClose() fetches the item from the registered application's bar on each call. A bar without
// the item gives nil, and Help's enabling pass then throws on that nil. No bar or no application
// throws NilObjectException, and an application of the wrong class throws IllegalCastException.
TEST_F(HelpWindowTest, FileCloseIsLookedUpInTheApplicationsBarAtEveryCall) {
    EXPECT_EQ(FileClose()->Text(), "閉じる");
    EXPECT_EQ(FileClose()->KeyboardShortcut(), "Cmd+W");
    auto bare = fw::New<fw::MenuBar>();
    app->MenuBar(bare);
    EXPECT_FALSE(FileClose());
    auto help = HelpWindow();
    EXPECT_THROW(help->Event_EnableMenuItems(), fw::NilObjectException);
    app->MenuBar(nullptr);
    EXPECT_THROW(FileClose(), fw::NilObjectException);
    fw::Application::Unregister();
    EXPECT_THROW(FileClose(), fw::NilObjectException);
    // A plain fw::Application, so the cast to the game's class fails.
    fw::Application::Register(fw::New<fw::Application>());  // not the game's application object
    EXPECT_THROW(FileClose(), fw::IllegalCastException);
}
