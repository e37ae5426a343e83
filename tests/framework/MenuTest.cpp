// Menus: the enabling pass, shortcuts as real key events, dispatch to window then application, pop-ups.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/Application.h"
#include "framework/MenuBar.h"
#include "framework/QuitMenuItem.h"
#include "framework/Window.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

// The index is set only when one is given. The Level items share one name and differ only by
// index.
Ref<MenuItem> Item(const std::string& name, const std::string& text, const std::string& shortcut,
                   bool autoEnable, int32_t index = -1) {
    auto item = New<MenuItem>();
    item->Name(name);
    item->AutoEnable(autoEnable);
    if (index >= 0) item->Index(index);
    item->Text(text);
    item->KeyboardShortcut(shortcut);
    return item;
}

struct Fixture : ::testing::Test {
    Ref<MenuBar> bar = New<MenuBar>();
    Ref<Application> app = New<Application>();
    std::vector<std::string> log;

    void SetUp() override {
        auto game = Item("GameMenu", "ゲーム", "", true);
        bar->Append(game);
        // GameStart does not auto-enable, so only the window's enabling pass can turn it on.
        game->Append(Item("GameStart", "開始", "Cmd+T", false));
        game->Append(Item("Sep", "-", "", true));
        auto levels = Item("Levels", "風速", "", false);
        game->Append(levels);
        // Added in the order 2, 1, 0, so a lookup by index cannot succeed just by position.
        for (int i = 2; i >= 0; --i) {
            // A named digit: prefixing a temporary string draws a false -Wrestrict from GCC 12 at -O3.
            const std::string digit = std::to_string(i);
            levels->Append(Item("Level", "L" + digit, "Cmd+" + digit, false, i));
        }
        game->Append(Item("Always", "常に", "Cmd+A", true));
        auto quit = New<QuitMenuItem>();
        quit->Name("FileQuit");
        quit->Text("終了");
        quit->KeyboardShortcut("Cmd+Q");
        game->Append(quit);
        app->MenuBar(bar);
        Application::Register(app);
        Window::HoldOpens(false);
    }
    void TearDown() override {
        while (WindowList::Count() > 0) WindowList::At(0)->CloseNow(true);
        Application::Unregister();
    }
};

class MenuWindow : public Window {
public:
    // The log is held by reference. The fixture's vector outlives every window made in the test.
    MenuWindow(Ref<fw::MenuBar> bar, std::vector<std::string>& log, bool ready)
        : ready_(ready), bar_(std::move(bar)), log_(log) {}
    void Layout() override {
        MenuBar(bar_);
        Width(200);
        Height(100);
    }
    void AddMenuHandlers() override {
        AddMenuHandler("GameStart", std::function<bool()>([this] {
                           log_.push_back("start");
                           return true;
                       }));
        // Receives the index of the Level item that was chosen.
        AddMenuHandler("Level", std::function<bool(int32_t)>([this](int32_t i) {
                           log_.push_back("level " + std::to_string(i));
                           return true;
                       }));
    }
    // Level 1 is only ever checked and never enabled here. Since it does not auto-enable, it stays
    // disabled.
    void Event_EnableMenuItems() override {
        bar_->FindItem("GameStart")->Enabled(ready_);
        bar_->FindItem("Levels")->Enabled(ready_);
        for (int i = 0; i <= 2; ++i) {
            auto item = bar_->FindItem("Level", i);
            if (i == 1) {
                item->Checked(true);
            } else {
                item->Checked(false);
                item->Enabled(ready_);
            }
        }
    }
    // Public, so a test can change readiness between key presses.
    bool ready_;

private:
    Ref<fw::MenuBar> bar_;
    std::vector<std::string>& log_;
};

}  // namespace

TEST_F(Fixture, ShortcutsRunTheEnablingPassFirstAndDisabledItemsCannotBeChosen) {
    auto w = New<MenuWindow>(bar, log, false);
    w->Construct();
    TestInput::KeyPress(*w, "t", true);
    TestInput::KeyPress(*w, "2", true);
    // While not ready, GameStart and the Level items are disabled, so neither handler runs.
    EXPECT_TRUE(log.empty());
    w->ready_ = true;
    TestInput::KeyPress(*w, "t", true);
    TestInput::KeyPress(*w, "2", true);
    TestInput::KeyPress(*w, "1", true);  // checked, and so left disabled by the pass
    EXPECT_EQ(log, (std::vector<std::string>{"start", "level 2"}));
    EXPECT_TRUE(bar->FindItem("Level", 1)->Checked());
    EXPECT_FALSE(bar->FindItem("Level", 1)->Enabled());
}

TEST_F(Fixture, ChoiceGoesToTheWindowThenTheApplicationAndUnhandledItemsDoNothing) {
    auto w = New<MenuWindow>(bar, log, true);
    w->Construct();
    app->AddMenuHandler("Always", std::function<bool()>([this] {
                            log.push_back("app always");
                            return true;
                        }));
    app->AddMenuHandler("GameStart", std::function<bool()>([this] {
                            log.push_back("app start");
                            return true;
                        }));
    TestInput::ChooseMenuItem(*bar->FindItem("Always"));
    TestInput::ChooseMenuItem(*bar->FindItem("GameStart"));
    TestInput::ChooseMenuItem(*bar->FindItem("Sep"));
    // Always has only an application handler, so the application runs it. For GameStart the
    // window's handler wins, so "app start" never appears. Sep has no handler, and choosing it
    // does nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"app always", "start"}));
}

TEST_F(Fixture, PopUpChoiceIsDispatchedLikeTheMenuChoice) {
    auto w = New<MenuWindow>(bar, log, true);
    w->Construct();
    // Sets the answer, by item text, for the next PopUp. The chosen item is returned and also
    // dispatched like a menu choice.
    TestInput::ChooseFromNextPopUp("L2");
    Ref<MenuItem> chosen = bar->FindItem("Levels")->PopUp();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Index(), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"level 2"}));
    // Empty text stands for a cancelled pop-up, and PopUp then returns nil.
    TestInput::ChooseFromNextPopUp("");
    EXPECT_FALSE(bar->FindItem("Levels")->PopUp());
}

TEST_F(Fixture, LookupsByNameAndIndex) {
    EXPECT_EQ(bar->FindItem("Level", 0)->Text(), "L0");
    // No Level item has index 7.
    EXPECT_FALSE(bar->FindItem("Level", 7));
    EXPECT_FALSE(bar->FindItem("Nothing"));
    EXPECT_TRUE(bar->Child("GameMenu"));
    EXPECT_FALSE(bar->Child("GameStart"));  // not a direct child
    // The lookup takes the bare key letter, which matches the Cmd+Q item.
    EXPECT_EQ(bar->ItemForShortcut("Q")->Name(), "FileQuit");
}

TEST_F(Fixture, AShortcutIsCtrlAndTheKeyWithNoOtherModifier) {
    // A digit that comes with Shift was typed with it (the event carries no key code to ask the layout
    // about): the layouts whose digits need Shift. A letter never needs Shift.
    struct Row {
        const char* keys;
        TestInput::Modifiers modifiers;
        bool choosesLetter, choosesDigit;
    };
    // Only Control alone, or Control with Shift on a digit, chooses an item.
    const Row rows[] = {
        {"Ctrl", {.control = true}, true, true},
        {"Ctrl+Shift", {.control = true, .shift = true}, false, true},
        {"Ctrl+Alt", {.control = true, .alt = true}, false, false},
        {"Ctrl+Meta", {.control = true, .meta = true}, false, false},
        {"Ctrl+Shift+Alt", {.control = true, .shift = true, .alt = true}, false, false},
        {"Alt", {.alt = true}, false, false},
        {"Shift", {.shift = true}, false, false},
    };
    auto w = New<MenuWindow>(bar, log, true);
    w->Construct();
    for (const Row& row : rows) {
        log.clear();
        TestInput::KeyPress(*w, "t", row.modifiers);
        EXPECT_EQ(log, row.choosesLetter ? std::vector<std::string>{"start"} : std::vector<std::string>())
            << row.keys << "+T";
        log.clear();
        TestInput::KeyPress(*w, "2", row.modifiers);
        EXPECT_EQ(log, row.choosesDigit ? std::vector<std::string>{"level 2"} : std::vector<std::string>())
            << row.keys << "+2";
    }
    // Control with Shift on a letter chooses nothing: no quit starts, and the window stays open.
    TestInput::KeyPress(*w, "q", TestInput::Modifiers{.control = true, .shift = true});
    EXPECT_FALSE(app->Quitting());
    EXPECT_TRUE(w->IsOpen());
    // The single-flag form, which chose GameStart in the first test, reaches the quit item.
    TestInput::KeyPress(*w, "q", true);
    EXPECT_TRUE(app->Quitting());
}
