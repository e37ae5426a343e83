// The run from start-up to quit: the order of the open events, the game clock's start and the roads out.
#include <gtest/gtest.h>
#include <csignal>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/AboutWindow.h"
#include "app/HelpWindow.h"
#include "framework/Picture.h"
#include "framework/RectControl.h"
#include "framework/WindowList.h"
#include "framework/testsupport/TestInput.h"
#include "support/StderrCapture.h"

using shell::Log;
using shell::ShellTest;

namespace {

using HelpWindowClass = class HelpWindow;

// The log without the per-tick entries of the rules and the repaint.
std::vector<std::string> Events() {
    // Keeps every entry except those starting with "Rules" or "Repaint"; rfind with position 0 is
    // a starts-with test.
    std::vector<std::string> events;
    for (auto& e : Log())
        if (e.rfind("Rules", 0) != 0 && e.rfind("Repaint", 0) != 0) events.push_back(e);
    return events;
}

// How many log entries equal entry exactly; used to show App.Close happens once.
int64_t Count(const std::string& entry) {
    return std::count(Log().begin(), Log().end(), entry);
}

}  // namespace

TEST_F(ShellTest, OpenEventsComeInTheOrderTheGameReliesOn) {
    StartUp(true);
    // The start-up builds the window but opens nothing: the application has not opened yet.
    EXPECT_EQ(Events(), std::vector<std::string>{"Layout: GameHeltz mode 0 period 20 status 0"});
    // The controls in the window's order; the probe comes last because the recording window adds
    // it after the game controls.
    std::vector<std::string> names;
    for (auto& c : Main()->Controls()) names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"TheGameRemain", "TheGameField", "StartButton", "TheGameLevel",
                                               "GameHeltz", "Probe"}));

    int status = Run([&] { ASSERT_NO_FATAL_FAILURE(Ticks(2)); });

    EXPECT_EQ(status, 0);
    // App.Open comes before any control's event, and GameHeltz opens before MainWindow.Open. By
    // the end of the window's open the timer has gone from mode 0, status 0 to mode 2, status 1,
    // so the ticks can start. App.Close ends the run.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "Layout: GameHeltz mode 0 period 20 status 0", "App.Open",
                            "TheGameRemain.Created", "TheGameField.Created", "StartButton.SetUp",
                            "TheGameLevel.Created", "GameHeltz.Open", "MainWindow.Open",
                            "Opened: GameHeltz mode 2 period 20 status 1", "Tick", "Tick", "App.Close"}));
}

TEST_F(ShellTest, TheMainWindowHasAFixedSizeItsBackColourAndItsControlsInTheirPlaces) {
    StartUp();
    Run([&] {
        auto w = Main();
        EXPECT_EQ(w->Title(), "ひそもり");
        // Minimum, maximum and actual size are all 416 by 296, so the window cannot change size.
        EXPECT_EQ(std::vector<int32_t>({w->Width(), w->Height(), w->MinWidth(), w->MinHeight(), w->MaxWidth(),
                                        w->MaxHeight()}),
                  std::vector<int32_t>({416, 296, 416, 296, 416, 296}));
        EXPECT_FALSE(w->Resizeable());
        EXPECT_TRUE(w->CloseButton());
        EXPECT_TRUE(w->MinimizeButton());
        EXPECT_FALSE(w->MaximizeButton());
        EXPECT_TRUE(w->HasBackColor());
        EXPECT_EQ(w->BackColor(), fw::RGB(0xCC, 0x99, 0x66));
        struct Place {
            std::string name;
            std::vector<int32_t> rect;
        };
        // Each rect is left, top, width, height in window coordinates.
        const Place places[] = {{"TheGameRemain", {57, 280, 303, 8}},
                                {"TheGameField", {14, 14, 388, 260}},
                                {"StartButton", {369, 277, 30, 15}},
                                {"TheGameLevel", {17, 277, 30, 15}}};
        for (const Place& p : places) {
            auto c = fw::Cast<fw::RectControl>(w->FindControl(p.name));
            ASSERT_TRUE(c) << p.name;
            EXPECT_EQ(std::vector<int32_t>({c->Left(), c->Top(), c->Width(), c->Height()}), p.rect) << p.name;
        }
        // One bar: an item found through the window is the item that the application's bar shows.
        ASSERT_TRUE(w->MenuBar());
        // Raw compares the underlying objects, so both references must point at the same bar, not
        // at two equal ones.
        EXPECT_EQ(w->MenuBar().Raw(), App()->MenuBar().Raw());

        // The colour as drawn, in the strip left of the wind display, below any menu bar.
        fw::Platform::ProcessEvents(50);
        std::string path = home.Home() + "/main.png";
        ASSERT_TRUE(w->SaveScreenshot(path));
        fw::Ref<fw::Picture> shot = fw::Picture::Open(path);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->Width(), 416);
        // A pixel 5 from the left and 5 from the bottom lies below any menu bar and left of the
        // controls, where only the back colour is drawn.
        EXPECT_EQ(shot->Graphics()->Pixel(5, shot->Height() - 5), fw::RGB(0xCC, 0x99, 0x66));
    });
}

// With "0048" stored, the field sees level 4 and step 0 while running its opening handler. That
// only works if the application restored the settings before the controls opened.
TEST_F(ShellTest, TheFieldReadsTheSettingsThatTheApplicationRestoredBeforeTheControlsOpened) {
    shell::StorePrefs(home, "0048");
    StartUp();
    Run([&] {
        // Nothing reported as unhandled: the store existed when the field's handler read it.
        EXPECT_EQ(Main()->TheGameField()->RefGameLevel(), 4);
        EXPECT_EQ(Main()->TheGameField()->RefSoundVolume(), 0);
        EXPECT_TRUE(App()->AutoQuit());
        EXPECT_TRUE(App()->AutoBusyCursor());
    });
}

namespace {

struct QuitRoad {
    const char* name;
    std::function<void(class MainWindow&)> quit;
};

void PrintTo(const QuitRoad& r, std::ostream* os) {
    *os << r.name;
}

class QuitRoads : public ShellTest, public ::testing::WithParamInterface<QuitRoad> {};

// A signal reaches the application on its event loop, a moment after it was sent.
void SignalAndWait(int sig) {
    ::raise(sig);
    // Up to 100 passes of 10 ms each; stops as soon as the application reports it is quitting.
    for (int i = 0; i < 100 && !App()->Quitting(); ++i) fw::Platform::ProcessEvents(10);
}

}  // namespace

// Every road out must end the loop with status 0, have closed all windows by the time the quit
// action returns, and raise exactly one Close. It must also write the settings, even though the
// extra Quit afterwards repeats the request.
TEST_P(QuitRoads, EndTheLoopWithOneCloseThatSavesTheSettings) {
    StartUp(true);
    int status = Run([&] {
        ASSERT_NO_FATAL_FAILURE(Ticks(3));
        GetParam().quit(*Main());
        EXPECT_TRUE(App()->Quitting());
        EXPECT_EQ(fw::WindowCount(), 0);
        // Whatever else may close or quit afterwards raises no second Close.
        App()->Quit();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Count("App.Close"), 1);
    EXPECT_EQ(Log().back(), "App.Close");
    // No file was stored, so the defaults are what the single Close writes: the same bytes as the
    // NoFile case.
    EXPECT_EQ(ScratchHome::Read(shell::PrefsPath(home)), "0061");
}

INSTANTIATE_TEST_SUITE_P(
    Shell, QuitRoads,
    ::testing::Values(QuitRoad{"CtrlQ", [](class MainWindow& w) { fw::TestInput::KeyPress(w, "q", true); }},
                      QuitRoad{"FileQuit",
                               [](class MainWindow& w) { fw::TestInput::ChooseMenuItem(*w.FileQuit()); }},
                      QuitRoad{"CloseBox", [](class MainWindow& w) { (void)w.RequestCloseFromToolkit(); }},
                      QuitRoad{"ToolkitQuit", [](class MainWindow&) { fw::TestInput::ToolkitQuit(); }},
                      QuitRoad{"SIGTERM", [](class MainWindow&) { SignalAndWait(SIGTERM); }}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct ModalQuitRoad {
    const char* name;
    std::function<void()> quit;
};

void PrintTo(const ModalQuitRoad& r, std::ostream* os) {
    *os << r.name;
}

class QuitRoadsPastTheAboutWindow : public ShellTest, public ::testing::WithParamInterface<ModalQuitRoad> {};

}  // namespace

// The hook runs inside the About window's modal loop, so each quit road is tried while that loop,
// not the main one, is turning.
TEST_P(QuitRoadsPastTheAboutWindow, QuitFromInsideItsModalRunWithOneClose) {
    StartUp(true);
    bool aboutWasModal = false;
    int status = Run([&] {
        ASSERT_NO_FATAL_FAILURE(Ticks(3));
        fw::TestInput::WhenNextModalRuns([&](fw::Window&) {
            auto about = fw::WindowList::FindByClass<class AboutWindow>();
            // Records that the window found was the About window, modal and open, at the moment
            // the quit is sent.
            aboutWasModal = about && about->IsModal() && about->IsOpen();
            GetParam().quit();
        });
        // Returns only once the About window has closed.
        fw::TestInput::ChooseMenuItem(*Main()->AppleAbout());
        // Quitting must already be set when the modal run returns to the menu handler.
        EXPECT_TRUE(App()->Quitting());
    });
    EXPECT_TRUE(aboutWasModal);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(fw::WindowCount(), 0);
    EXPECT_EQ(Count("App.Close"), 1);
    EXPECT_EQ(ScratchHome::Read(shell::PrefsPath(home)), "0061");
}

INSTANTIATE_TEST_SUITE_P(
    Shell, QuitRoadsPastTheAboutWindow,
    ::testing::Values(ModalQuitRoad{"CtrlQ",
                                    [] {
                                        // The key press goes to the About window, since it is the
                                        // one receiving input while it is modal.
                                        fw::TestInput::KeyPress(
                                            *fw::WindowList::FindByClass<class AboutWindow>(), "q", true);
                                    }},
                      ModalQuitRoad{"ToolkitQuit", [] { fw::TestInput::ToolkitQuit(); }},
                      ModalQuitRoad{"SIGTERM", [] { ::raise(SIGTERM); }}),
    [](const auto& info) { return std::string(info.param.name); });

// With Help open there are two windows, Help first in the list. A toolkit close of the main window
// must close Help as well, leave no window and quit, again with one Close.
TEST_F(ShellTest, ClosingTheMainWindowClosesTheHelpWindowAndQuitsOnce) {
    StartUp(true);
    Run([&] {
        ASSERT_NO_FATAL_FAILURE(Ticks(1));
        auto main = Main();
        fw::TestInput::ChooseMenuItem(*main->HelpApp());
        auto help = fw::WindowList::FindByClass<HelpWindowClass>();
        ASSERT_TRUE(help);
        ASSERT_EQ(fw::WindowCount(), 2);
        EXPECT_EQ(fw::WindowAt(0).Raw(), help.Raw());

        EXPECT_TRUE(main->RequestCloseFromToolkit());
        EXPECT_TRUE(help->IsClosed());
        EXPECT_TRUE(main->IsClosed());
        EXPECT_EQ(fw::WindowCount(), 0);
        EXPECT_TRUE(App()->Quitting());
    });
    EXPECT_EQ(Count("App.Close"), 1);
    EXPECT_EQ(ScratchHome::Read(shell::PrefsPath(home)), "0061");
}

namespace {

struct UnreadableSettings {
    const char* name;
    // Makes the preferences folder impossible to have; false when this user cannot be kept out.
    std::function<bool(const ScratchHome&)> spoil;
};

void PrintTo(const UnreadableSettings& u, std::ostream* os) {
    *os << u.name;
}

class AfterUnreadableSettings : public ShellTest, public ::testing::WithParamInterface<UnreadableSettings> {};

}  // namespace

// When spoil cannot block the folder for this user, the case is skipped rather than passing for
// the wrong reason.
TEST_P(AfterUnreadableSettings, TheGamePlaysAndClosingTheMainWindowStillQuits) {
    if (!GetParam().spoil(home))
        GTEST_SKIP() << "this user can write everywhere and the file system has no immutable folders";
    // Captured from before start-up, so the message about reading the settings is caught along
    // with the one about saving them.
    StderrCapture err;
    StartUp(true);
    int status = Run([&] {
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        auto main = Main();
        // The game must still reach ready, start and leave ready with the settings unreadable;
        // only the file fails.
        ASSERT_TRUE(main->TheGameField()->IsGameReady());
        main->TheGameField()->GameStart();
        ASSERT_NO_FATAL_FAILURE(Ticks(5));
        EXPECT_FALSE(main->TheGameField()->IsGameReady());
        EXPECT_TRUE(main->RequestCloseFromToolkit());
        EXPECT_EQ(fw::WindowCount(), 0);
        EXPECT_TRUE(App()->Quitting()) << "the last window closed and the application runs on";
    });
    // The defaults could not be saved either, and the status says so.
    EXPECT_EQ(status, 1);
    err.Stop();
    int read = 0, saved = 0;
    for (const auto& line : err.Lines()) {
        // No line may report an unhandled error; the failures must show only as the two messages
        // counted below.
        EXPECT_EQ(line.find("Unhandled"), std::string::npos) << line;
        read +=
            line.rfind(
                "hisomori: the settings could not be read, so the defaults are used: cannot make the folder ",
                0) == 0;
        saved += line.rfind("hisomori: the settings were not saved: cannot make the folder ", 0) == 0;
    }
    // Exactly one of each message: one for the read at start-up and one for the save at quit.
    EXPECT_EQ(read, 1) << err.Text();
    EXPECT_EQ(saved, 1) << err.Text();
    EXPECT_EQ(Count("App.Close"), 1);
    EXPECT_TRUE(App()->AutoBusyCursor());
}

INSTANTIATE_TEST_SUITE_P(Shell, AfterUnreadableSettings,
                         ::testing::Values(UnreadableSettings{"ConfigIsAPlainFile",
                                                              [](const ScratchHome& h) {
                                                                  // A plain file used as the config home means the
                                                                  // preferences folder beneath it cannot be made.
                                                                  const std::string file =
                                                                      h.Root() + "/plain";
                                                                  ScratchHome::Write(file, "");
                                                                  ::setenv("XDG_CONFIG_HOME", file.c_str(),
                                                                           1);
                                                                  return true;
                                                              }},
                                           UnreadableSettings{"HomeNotWritable",
                                                              [](const ScratchHome& h) {
                                                                  ::unsetenv("XDG_CONFIG_HOME");
                                                                  ::chmod(h.Home().c_str(), 0500);
                                                                  // Modes do not bind root; an
                                                                  // immutable folder does.
                                                                  return !ScratchHome::RunningAsRoot() ||
                                                                         ScratchHome::SetImmutable(h.Home(),
                                                                                                   true);
                                                              }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing Help leaves the main window as the only one, with no quit. Ten further ticks still bring
// the field to ready.
TEST_F(ShellTest, ClosingTheHelpWindowLeavesTheGameRunning) {
    StartUp();
    Run([&] {
        fw::TestInput::ChooseMenuItem(*Main()->HelpApp());
        auto help = fw::WindowList::FindByClass<HelpWindowClass>();
        ASSERT_TRUE(help);
        help->Close();
        EXPECT_EQ(fw::WindowCount(), 1);
        EXPECT_FALSE(App()->Quitting());
        ASSERT_NO_FATAL_FAILURE(Ticks(10));
        EXPECT_TRUE(Main()->TheGameField()->IsGameReady());
    });
}
