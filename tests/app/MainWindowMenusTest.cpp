// The Game menu as a player meets it on the main window: the readiness gate, the shortcuts and the pop-up.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/HelpWindow.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"

using shell::ShellTest;
using shell::ShownLevel;

namespace {

// A snapshot of the Game menu and the Edit items. The defaulted == lets EXPECT_EQ compare every
// field at once.
struct MenuState {
    bool start = false, levelGroup = false;
    std::vector<bool> levelEnabled, levelChecked, volumeEnabled, volumeChecked, editEnabled;
    bool operator==(const MenuState&) const = default;
};

// Found by gtest for failure messages. Each vector prints as 0s and 1s by index, so kLevel6 prints
// 0000001000.
void PrintTo(const MenuState& s, std::ostream* os) {
    auto bits = [os](const char* name, const std::vector<bool>& v) {
        *os << " " << name << " ";
        for (bool b : v) *os << (b ? '1' : '0');
    };
    *os << "start " << s.start << " levelGroup " << s.levelGroup;
    bits("levelEnabled", s.levelEnabled);
    bits("levelChecked", s.levelChecked);
    bits("volumeEnabled", s.volumeEnabled);
    bits("volumeChecked", s.volumeChecked);
    bits("editEnabled", s.editEnabled);
}

// What the menus show once a player has opened one: the player opens the Edit menu and tries Undo.
MenuState Look(class MainWindow& w) {
    // The menus are read after this choice, so what follows reflects the enabling pass that ran
    // when the menu opened. Undo is disabled in every case, so choosing it changes nothing else.
    fw::TestInput::ChooseMenuItem(*w.EditUndo());
    MenuState s;
    s.start = w.GameMenuStart()->Enabled();
    s.levelGroup = w.GameMenuLevelG()->Enabled();
    // Position i means wind level i and volume step i, not the item's place in its submenu, where
    // levels are listed 9 down to 0.
    for (int32_t i = 0; i <= 9; ++i) {
        s.levelEnabled.push_back(w.GameMenuLevel(i)->Enabled());
        s.levelChecked.push_back(w.GameMenuLevel(i)->Checked());
        s.volumeEnabled.push_back(w.GameMenuSoundVol(i)->Enabled());
        s.volumeChecked.push_back(w.GameMenuSoundVol(i)->Checked());
    }
    for (auto edit : {w.EditUndo(), w.EditCut(), w.EditCopy(), w.EditPaste(), w.EditClear()})
        s.editEnabled.push_back(edit->Enabled());
    return s;
}

// Every vector below is indexed by level or volume step, 0 to 9.
const std::vector<bool> kNone(10, false);
const std::vector<bool> kNoEdit(5, false);
// Wind level 6 and volume step 0, the first run's settings.
const std::vector<bool> kLevel6{false, false, false, false, false, false, true, false, false, false};
// The current level's item stays checked but disabled, so ready enables every level but 6.
const std::vector<bool> kAllButLevel6{true, true, true, true, true, true, false, true, true, true};
const std::vector<bool> kStep0{true, false, false, false, false, false, false, false, false, false};
// Volume step 0 is current and disabled, while the other nine steps are always enabled whatever
// the game's phase.
const std::vector<bool> kAllButStep0{false, true, true, true, true, true, true, true, true, true};

// Ctrl+T reaches the Start item's Cmd+T shortcut; true adds the modifier.
void StartGame(class MainWindow& w) {
    fw::TestInput::KeyPress(w, "t", true);
}

}  // namespace

TEST_F(ShellTest, StartAndWindLevelsFollowReadinessWhileTheCurrentItemsStayCheckedAndDisabled) {
    // One phase of a single run. reach advances from the previous phase, so ticks add up: 3, then
    // 6 to make 9, then 1 to make ready on the tenth.
    struct Row {
        const char* phase;
        std::function<void(ShellTest&)> reach;
        MenuState expected;
    };
    // Not ready disables Start, the wind-level group and every level item; volume and the checks
    // stay as when ready.
    const MenuState notReady{false, false, kNone, kLevel6, kAllButStep0, kStep0, kNoEdit};
    const MenuState ready{true, true, kAllButLevel6, kLevel6, kAllButStep0, kStep0, kNoEdit};
    // Reached one after the other in one run.
    const std::vector<Row> rows{
        {"intro", [](ShellTest& t) { t.Ticks(3); }, notReady},
        {"tick before ready", [](ShellTest& t) { t.Ticks(6); }, notReady},
        {"ready", [](ShellTest& t) { t.Ticks(1); }, ready},
        {"countdown", [](ShellTest&) { StartGame(*Main()); }, notReady},
        {"playing", [](ShellTest& t) { t.Ticks(6); }, notReady},
    };
    StartUp();
    Run([&] {
        for (auto& row : rows) {
            SCOPED_TRACE(row.phase);
            // A fatal failure in reach returns from the lambda, which skips the later phases.
            ASSERT_NO_FATAL_FAILURE(row.reach(*this));
            EXPECT_EQ(Look(*Main()), row.expected);
        }
    });
}

TEST_F(ShellTest, CtrlTStartsAGameOnlyOnceTheFieldIsReady) {
    StartUp();
    Run([&] {
        auto w = Main();
        // Five ticks in, the field is not ready, so both the shortcut and the menu choice below
        // are ignored.
        ASSERT_NO_FATAL_FAILURE(Ticks(5));
        StartGame(*w);
        fw::TestInput::ChooseMenuItem(*w->GameMenuStart());
        ASSERT_NO_FATAL_FAILURE(Ticks(5));
        // Ready on the tenth tick as if nothing had been pressed, and it stays ready.
        EXPECT_TRUE(w->TheGameField()->IsGameReady());
        EXPECT_TRUE(w->StartButton()->RefButtonEnable());
        // With no game started, readiness holds through later ticks.
        ASSERT_NO_FATAL_FAILURE(Ticks(3));
        EXPECT_TRUE(w->TheGameField()->IsGameReady());

        StartGame(*w);
        EXPECT_FALSE(w->TheGameField()->IsGameReady());
        EXPECT_FALSE(w->StartButton()->RefButtonEnable());
        EXPECT_EQ(w->TheGameField()->MouseCursor(), nullptr);
        // Play begins on the fourth tick after the start: the pointing cursor comes over the field.
        ASSERT_NO_FATAL_FAILURE(Ticks(4));
        EXPECT_NE(w->TheGameField()->MouseCursor(), nullptr);
    });
}

TEST_F(ShellTest, CtrlWLeavesTheMainWindowOpen) {
    StartUp();
    Run([&] {
        auto w = Main();
        // Ten ticks make the field ready, so any change below comes from the keys alone.
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        fw::TestInput::KeyPress(*w, "w", true);
        // Close is disabled with only the main window open, so neither the shortcut nor the item
        // closes it or quits.
        fw::TestInput::ChooseMenuItem(*w->FileClose());
        EXPECT_TRUE(w->IsOpen());
        EXPECT_EQ(fw::WindowCount(), 1);
        EXPECT_FALSE(App()->Quitting());
        EXPECT_FALSE(w->FileClose()->Enabled());
    });
}

TEST_F(ShellTest, TheMainWindowsBarAndKeysServeTheMainWindowWhileHelpIsInFront) {
    StartUp();
    Run([&] {
        auto w = Main();
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        // Choosing through the main window's bar opens Help, which then stands in front.
        fw::TestInput::ChooseMenuItem(*w, *w->HelpApp());
        fw::Ref<class HelpWindow> help = fw::WindowList::FindByClass<class HelpWindow>();
        ASSERT_TRUE(help);
        // The main window's bar is clicked before the toolkit has made it the active window.
        ASSERT_EQ(fw::WindowList::Front().Raw(), help.Raw());
        // The main window's Close stays disabled though Help is in front, and the same goes for
        // its Cmd+W.
        fw::TestInput::ChooseMenuItem(*w, *w->FileClose());
        EXPECT_FALSE(w->FileClose()->Enabled());
        fw::TestInput::KeyPress(*w, "w", true);
        EXPECT_TRUE(help->IsOpen());
        ASSERT_EQ(fw::WindowList::Front().Raw(), help.Raw());
        // Game items chosen through the main window's bar act on its own field: the level becomes
        // 3 and the game starts.
        fw::TestInput::ChooseMenuItem(*w, *w->GameMenuLevel(3));
        EXPECT_EQ(w->TheGameField()->RefGameLevel(), 3);
        fw::TestInput::ChooseMenuItem(*w, *w->GameMenuStart());
        EXPECT_FALSE(w->TheGameField()->IsGameReady()) << "the game started";

        // The other way round: Help's own bar and keys close it while the main window is in front.
        w->Show();
        ASSERT_EQ(fw::WindowList::Front().Raw(), w.Raw());
        // Close reached through Help's bar closes Help even while the main window is in front.
        fw::TestInput::ChooseMenuItem(*help, *w->FileClose());
        EXPECT_TRUE(help->IsClosed());
        help = HelpWindow();
        w->Show();
        // Likewise Cmd+W sent to Help closes it and leaves the main window open.
        fw::TestInput::KeyPress(*help, "w", true);
        EXPECT_TRUE(help->IsClosed());
        EXPECT_TRUE(w->IsOpen());
    });
}

namespace {

// One way of picking wind level 3. stored, when set, is written as the settings file before
// start-up. The first character of data is the level, and the file holds "00" followed by data
// after quit.
struct LevelChoice {
    const char* name;
    std::optional<std::string> stored;
    // Brings the run to the moment of the choice.
    std::function<void(ShellTest&)> reach;
    std::function<void(class MainWindow&)> choose;
    int32_t level;     // the field's level afterwards
    std::string data;  // the settings string afterwards
    bool redrawn;      // whether the display was redrawn for the choice
};

// Prints only the name, so gtest's parameter output shows the case name.
void PrintTo(const LevelChoice& c, std::ostream* os) {
    *os << c.name;
}

class LevelChoices : public ShellTest, public ::testing::WithParamInterface<LevelChoice> {};

// Ctrl+3 reaches level 3's Cmd+3 shortcut.
void CtrlThree(class MainWindow& w) {
    fw::TestInput::KeyPress(w, "3", true);
}
void MenuThree(class MainWindow& w) {
    fw::TestInput::ChooseMenuItem(*w.GameMenuLevel(3));
}

}  // namespace

TEST_P(LevelChoices, TakeANewLevelOnlyWhileReady) {
    const LevelChoice& c = GetParam();
    // Written before StartUp so that start-up reads it; "003" starts the run on level 3.
    if (c.stored) shell::StorePrefs(home, *c.stored);
    StartUp();
    Run([&] {
        auto w = Main();
        ASSERT_NO_FATAL_FAILURE(c.reach(*this));
        int32_t shownBefore = ShownLevel(*w->TheGameLevel());
        // Counted before the choice. UpdateNow flushes pending repaints, so a redraw the choice
        // asked for shows in the count.
        int64_t redrawsBefore = w->TheGameLevel()->RefreshRequests();
        c.choose(*w);
        w->UpdateNow();
        EXPECT_EQ(w->TheGameField()->RefGameLevel(), c.level);
        EXPECT_EQ(Prefs(), c.data);
        EXPECT_EQ(w->TheGameLevel()->RefreshRequests() > redrawsBefore, c.redrawn);
        // Without a redraw the display keeps the level it showed before.
        EXPECT_EQ(ShownLevel(*w->TheGameLevel()), c.redrawn ? c.level : shownBefore);
    });
    // The choice reaches the file at quit.
    EXPECT_EQ(ScratchHome::Read(shell::PrefsPath(home)), "00" + c.data);
}

// Worked cases: ten ticks make the field ready, so Ctrl+3 moves level 6 to 3, redraws and stores
// "31". Four ticks are still the intro, so the level stays 6. Choosing the level already current
// changes nothing and redraws nothing.
INSTANTIATE_TEST_SUITE_P(
    Shell, LevelChoices,
    ::testing::Values(LevelChoice{"CtrlWhileReady", std::nullopt, [](ShellTest& t) { t.Ticks(10); },
                                  CtrlThree, 3, "31", true},
                      LevelChoice{"MenuWhileReady", std::nullopt, [](ShellTest& t) { t.Ticks(10); },
                                  MenuThree, 3, "31", true},
                      LevelChoice{"CtrlDuringIntro", std::nullopt, [](ShellTest& t) { t.Ticks(4); },
                                  CtrlThree, 6, "61", false},
                      LevelChoice{"CtrlDuringGame", std::nullopt,
                                  [](ShellTest& t) {
                                      // Ready, then started, then six ticks into play.
                                      t.Ticks(10);
                                      StartGame(*ShellTest::Main());
                                      t.Ticks(6);
                                  },
                                  CtrlThree, 6, "61", false},
                      LevelChoice{"CtrlOnTheCurrentLevel", "003", [](ShellTest& t) { t.Ticks(10); },
                                  CtrlThree, 3, "31", false},
                      // The window's own gate, behind the disabled items.
                      LevelChoice{"HandlerDuringGame", std::nullopt,
                                  [](ShellTest& t) {
                                      t.Ticks(10);
                                      StartGame(*ShellTest::Main());
                                  },
                                  [](class MainWindow& w) { EXPECT_TRUE(w.GameMenuLevel_Action(3)); }, 6,
                                  "61", false},
                      LevelChoice{"HandlerOnTheCurrentLevel", "003", [](ShellTest& t) { t.Ticks(10); },
                                  [](class MainWindow& w) { EXPECT_TRUE(w.GameMenuLevel_Action(3)); }, 3,
                                  "31", false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// One moment to click the wind display. popsUp says whether the level pop-up opens, and level is
// the field's level afterwards.
struct PopUpCase {
    const char* name;
    std::function<void(ShellTest&)> reach;
    bool popsUp;
    int32_t level;
};

void PrintTo(const PopUpCase& c, std::ostream* os) {
    *os << c.name;
}

class WindDisplayClicks : public ShellTest, public ::testing::WithParamInterface<PopUpCase> {};

}  // namespace

TEST_P(WindDisplayClicks, PopTheWindSubmenuUpOnlyWhileReadyAndAreAlwaysTaken) {
    const PopUpCase& c = GetParam();
    StartUp(true);
    Run([&] {
        auto w = Recorder();
        ASSERT_NO_FATAL_FAILURE(c.reach(*this));
        // Counted before the click, since only a menu that opens adds an enabling pass.
        int32_t passes = w->enablingPasses;
        // The pop-up, when it comes, gets a click on "微風〜〜〜", wind level 3.
        fw::TestInput::ChooseFromNextPopUp(w->GameMenuLevel(3)->Text());
        // (32, 284) lies on the wind display. The press is captured in every case, pop-up or not.
        fw::TestInput::MousePress(*w, 17 + 15, 277 + 7);
        EXPECT_TRUE(w->TheGameLevel()->PressCaptured());
        fw::TestInput::MouseRelease(*w, 17 + 15, 277 + 7);
        // A menu that opens runs the enabling pass first: that is how a pop-up shows.
        EXPECT_EQ(w->enablingPasses > passes, c.popsUp);
        EXPECT_EQ(w->TheGameField()->RefGameLevel(), c.level);
        // The settings string's first character tracks the field's level.
        EXPECT_EQ(Prefs().substr(0, 1), std::to_string(c.level));
        if (c.popsUp) {
            w->UpdateNow();
            EXPECT_EQ(ShownLevel(*w->TheGameLevel()), 3);
        }
    });
}

// The intro is 5 ticks, ready is 10, and the game case is 5 ticks after Start; only the ready
// cases change the level to 3.
INSTANTIATE_TEST_SUITE_P(Shell, WindDisplayClicks,
                         ::testing::Values(PopUpCase{"Intro", [](ShellTest& t) { t.Ticks(5); }, false, 6},
                                           PopUpCase{"Ready", [](ShellTest& t) { t.Ticks(10); }, true, 3},
                                           // The pop-up belongs to the window that was clicked.
                                           PopUpCase{"ReadyWithHelpInFront",
                                                     [](ShellTest& t) {
                                                         t.Ticks(10);
                                                         // Help opens in front, yet the click on the main
                                                         // window still raises its pop-up.
                                                         App()->HelpApp_Action();
                                                     },
                                                     true, 3},
                                           PopUpCase{"Game",
                                                     [](ShellTest& t) {
                                                         t.Ticks(10);
                                                         StartGame(*ShellTest::Main());
                                                         t.Ticks(5);
                                                     },
                                                     false, 6}),
                         [](const auto& info) { return std::string(info.param.name); });
