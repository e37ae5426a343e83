// The whole shell in one process: start-up as the program does it, the real loop, a fake clock and chance.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Appl.h"
#include "app/MainWindow.h"
#include "app/Menu.h"
#include "app/Startup.h"
#include "framework/Canvas.h"
#include "framework/FolderItem.h"
#include "framework/Numbers.h"
#include "framework/Platform.h"
#include "framework/Sound.h"
#include "framework/Window.h"
#include "framework/WindowList.h"
#include "framework/testsupport/LoopDeadline.h"
#include "game/GameLevelControl.h"
#include "support/ScratchHome.h"

namespace shell {

// The window classes by a name that their accessor functions do not hide.
using MainWindowClass = class MainWindow;

// Everything the recording classes saw, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// The application object with its two events written to the log.
class RecordingAppl : public Appl {
public:
    void Event_Open() override {
        Log().push_back("App.Open");
        Appl::Event_Open();
    }
    void Event_Close() override {
        Log().push_back("App.Close");
        Appl::Event_Close();
    }
};

// The main window with its handlers written to the log before they run. It also holds a probe canvas,
// after the game controls, whose repaint is asked for while the rules run: the window's UpdateNow reaches it
// only after the field, so its paint tells when the tick's repaint happened.
class RecordingMainWindow : public MainWindow {
public:
    fw::Ref<fw::Canvas> probe = fw::New<fw::Canvas>();
    bool probeArmed = false;
    int32_t enablingPasses = 0;

    void CreateControls() override {
        MainWindow::CreateControls();
        Log().push_back("Layout: GameHeltz mode " + std::to_string(GameHeltz()->Mode()) + " period " +
                        std::to_string(GameHeltz()->Period()) + " status " +
                        std::to_string(GameHeltz()->RefStatus()));
        GameHeltz()->Open.Attach([](fw::Control&) { Log().push_back("GameHeltz.Open"); });
        AddControl("Probe", probe);
        probe->Width(1);
        probe->Height(1);
        probe->Paint.Attach([this](fw::Canvas&, fw::Graphics&) {
            if (!probeArmed) return;
            probeArmed = false;
            Log().push_back("Repaint: field pending " + std::to_string(TheGameField()->RefreshPending()) +
                            ", field refreshes " + std::to_string(TheGameField()->RefreshRequests()) +
                            ", sounds " + std::to_string(fw::Sound::PlayLog().size()));
        });
    }
    void TheGameRemain_Created(class GameRemain& sender) override {
        Log().push_back("TheGameRemain.Created");
        MainWindow::TheGameRemain_Created(sender);
    }
    void TheGameField_Created(GameField& sender) override {
        Log().push_back("TheGameField.Created");
        MainWindow::TheGameField_Created(sender);
    }
    void StartButton_SetUp(PictureButton& sender) override {
        Log().push_back("StartButton.SetUp");
        MainWindow::StartButton_SetUp(sender);
    }
    void TheGameLevel_Created(GameLevelControl& sender) override {
        Log().push_back("TheGameLevel.Created");
        MainWindow::TheGameLevel_Created(sender);
    }
    void Event_Open() override {
        Log().push_back("MainWindow.Open");
        MainWindow::Event_Open();
        Log().push_back("Opened: GameHeltz mode " + std::to_string(GameHeltz()->Mode()) + " period " +
                        std::to_string(GameHeltz()->Period()) + " status " +
                        std::to_string(GameHeltz()->RefStatus()));
    }
    void GameHeltz_PeriodicAction(PeriodicTimer& sender, int32_t load) override {
        Log().push_back("Tick");
        MainWindow::GameHeltz_PeriodicAction(sender, load);
    }
    void TheGameField_UpdateRemain(GameField& sender, int32_t seconds) override {
        Log().push_back("Rules: field refreshes " + std::to_string(TheGameField()->RefreshRequests()) +
                        ", sounds " + std::to_string(fw::Sound::PlayLog().size()));
        probeArmed = true;
        probe->Refresh(false);
        MainWindow::TheGameField_UpdateRemain(sender, seconds);
    }
    void Event_EnableMenuItems() override {
        ++enablingPasses;
        MainWindow::Event_EnableMenuItems();
    }
};

// The preferences file's place in the scratch home.
inline std::string PrefsPath(const ScratchHome& home) {
    return home.Config() + "/ひそもりの設定";
}

// A preferences file as the game leaves it: the bytes, then type "PREF" and creator "HsoK".
inline void StorePrefs(const ScratchHome& home, const std::string& bytes) {
    ScratchHome::Write(PrefsPath(home), bytes);
    fw::FolderItem file(PrefsPath(home));
    file.MacType("PREF");
    file.MacCreator("HsoK");
}

struct FileStamp {
    ino_t inode = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

inline FileStamp Stamp(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The level whose frame of the level strip the display shows now; -1 when it shows none of them.
inline int32_t ShownLevel(GameLevelControl& display) {
    auto strip = LevelPict();
    if (!strip) return -1;
    auto face = display.Graphics();
    for (int32_t level = 0; level <= 9; ++level) {
        bool same = true;
        for (int32_t y = 0; y < 15 && same; ++y)
            for (int32_t x = 0; x < 30 && same; ++x)
                same = face->Pixel(x, y) == strip->Graphics()->Pixel(x, 15 * level + y);
        if (same) return level;
    }
    return -1;
}

// The plays of one sound, with their volumes.
inline std::vector<int32_t> Plays(const std::string& name) {
    std::vector<int32_t> volumes;
    for (auto& r : fw::Sound::PlayLog())
        if (r.name == name) volumes.push_back(r.volume);
    return volumes;
}

class ShellTest : public ::testing::Test {
public:
    ScratchHome home;
    // Microseconds; every read moves it on by a nanosecond, so the timer never sees a clock standing still.
    double clockUs = 5'000'000.0;
    // Values of Rnd in order; once they are used up, rndFallback.
    std::deque<double> rndScript;
    double rndFallback = 0.0;

    void SetUp() override {
        Log().clear();
        fw::Sound::ClearPlayLog();
        fw::SetMicrosecondsClock([this] { return clockUs += 0.001; });
        fw::SetRndSource([this] {
            if (rndScript.empty()) return rndFallback;
            double v = rndScript.front();
            rndScript.pop_front();
            return v;
        });
    }

    void TearDown() override {
        Shutdown();
        fw::Platform::ProcessEvents();
        fw::SetMicrosecondsClock(nullptr);
        fw::SetRndSource(nullptr);
    }

    // The start-up routine, step by step; with recording the application object and the main window are the
    // recording classes, made and registered exactly as the routine makes the real ones.
    void StartUp(bool recording = false) {
        InitFileTypes();
        if (recording) {
            fw::Ref<Appl> app = fw::New<RecordingAppl>();
            app->Constructor();
            app->MenuBar(::Menu());
            fw::Application::Register(app);
        } else {
            NewAppInstance();
        }
        ApplicationAddMenuHandlers();
        if (recording)
            fw::New<RecordingMainWindow>()->Construct();
        else
            MakeDefaultView();
    }

    // Runs the event loop with body as its first event; quits after body unless the body ended the run. A run
    // that has not ended after a minute fails the test and is quit, from whichever loop turns then.
    int Run(const std::function<void()>& body) {
        fw::Platform::Later(0, [body] {
            body();
            if (!App()->Quitting()) App()->Quit();
        });
        fw::LoopDeadline deadline(60'000, [] {
            ADD_FAILURE() << "the run did not end within a minute; closing its windows and quitting it";
            while (fw::WindowList::Count() > 0) fw::WindowList::At(0)->CloseNow(true);
            App()->Quit();
            fw::Platform::Quit(0);
        });
        return App()->Run();
    }

    static fw::Ref<class MainWindow> Main() { return fw::WindowList::FindByClass<MainWindowClass>(); }
    static fw::Ref<RecordingMainWindow> Recorder() {
        return fw::WindowList::FindByClass<RecordingMainWindow>();
    }

    // One game tick: the clock moves on by just over 100 ms and the real 20 ms poll runs until it has
    // ticked (each tick asks the field for one repaint).
    void Tick() {
        auto field = Main()->TheGameField();
        int64_t before = field->RefreshRequests();
        clockUs += 100'001.0;
        for (int i = 0; i < 200 && field->RefreshRequests() == before; ++i) fw::Platform::ProcessEvents(30);
        ASSERT_EQ(field->RefreshRequests(), before + 1) << "one tick per step";
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Tick();
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

    static std::string Prefs() { return App()->ItsPrefs->GetData(); }
};

}  // namespace shell
