// The application's event order: Open before any control opens, Close once, AutoQuit, Quit.
#include <gtest/gtest.h>
#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Canvas.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/WindowList.h"
#include "framework/testsupport/LoopDeadline.h"
#include "framework/testsupport/TestInput.h"

using namespace fw;

namespace {

std::vector<std::string> g_log;

class LoggingApp : public Application {
public:
    void Event_Open() override {
        g_log.push_back("app open");
        AutoQuit(true);
    }
    void Event_Close() override { g_log.push_back("app close"); }
};

class LoggingWindow : public Window {
public:
    explicit LoggingWindow(std::string name, bool refuse = false) : refuse_(refuse), name_(std::move(name)) {}
    void CreateControls() override {
        for (const char* n : {"A", "B"}) {
            auto c = New<Canvas>();
            AddControl(n, c);
            c->Open.Attach([this](Control& ctl) { g_log.push_back(name_ + " control " + ctl.Name()); });
        }
    }
    void Event_Open() override { g_log.push_back(name_ + " open"); }
    bool Event_CancelClose(bool quitting) override {
        g_log.push_back(name_ + (quitting ? " cancel-close quitting" : " cancel-close"));
        return refuse_;
    }
    void Event_Close() override { g_log.push_back(name_ + " close"); }
    bool refuse_;

private:
    std::string name_;
};

}  // namespace

TEST(Application, OpenComesBeforeControlsAndCloseOnceWhenTheLastWindowCloses) {
    g_log.clear();
    auto app = New<LoggingApp>();
    Application::Register(app);
    auto w = New<LoggingWindow>("main");
    w->Construct();
    EXPECT_TRUE(g_log.empty());  // held until the application has opened
    Platform::Later(50, [w] { w->Close(); });
    int status = app->Run();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"app open", "main control A", "main control B", "main open",
                                               "main cancel-close", "main close", "app close"}));
    EXPECT_EQ(WindowList::Count(), 0);
    Application::Unregister();
}

TEST(Application, QuitAsksEveryWindowAndRaisesCloseOnce) {
    g_log.clear();
    auto app = New<LoggingApp>();
    Application::Register(app);
    auto w1 = New<LoggingWindow>("one");
    w1->Construct();
    auto w2 = New<LoggingWindow>("two");
    w2->Construct();
    Platform::Later(50, [app] {
        app->Quit();
        app->Quit();
    });
    EXPECT_EQ(app->Run(), 0);
    std::vector<std::string> tail(g_log.end() - 5, g_log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"two cancel-close quitting", "one cancel-close quitting",
                                              "two close", "one close", "app close"}));
    Application::Unregister();
}

TEST(Application, CancelCloseKeepsTheWindowOpen) {
    g_log.clear();
    Window::HoldOpens(false);
    auto w = New<LoggingWindow>("w", true);
    w->Construct();
    w->Close();
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(WindowList::Count(), 1);
    w->refuse_ = false;
    w->Close();
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(WindowList::Count(), 0);
}

namespace {

// A quit that comes from outside the application's menus and windows.
struct OutsideRoad {
    const char* name;
    std::function<void()> ask;
};

void PrintTo(const OutsideRoad& r, std::ostream* os) {
    *os << r.name;
}

// The signals as a terminal leaves them: a runner may have started the tests with some of them ignored.
void DefaultQuitSignals() {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::signal(sig, SIG_DFL);
}

class OutsideRoads : public ::testing::TestWithParam<OutsideRoad> {
protected:
    void SetUp() override { DefaultQuitSignals(); }
};

const OutsideRoad kOutsideRoads[] = {
    {"ToolkitQuit", [] { TestInput::ToolkitQuit(); }},
    {"SIGTERM", [] { ::raise(SIGTERM); }},
    {"SIGINT", [] { ::raise(SIGINT); }},
    {"SIGHUP", [] { ::raise(SIGHUP); }},
};

int64_t Count(const std::string& entry) {
    return std::count(g_log.begin(), g_log.end(), entry);
}

// Runs the application, whose run a quit from outside is to end; one that has not ended after 20 seconds
// fails the test and is ended here.
int RunUntilQuit(Application& app) {
    LoopDeadline deadline(20'000, [&app] {
        ADD_FAILURE() << "the quit did not end the run within 20 s";
        while (WindowList::Count() > 0) WindowList::At(0)->CloseNow(true);
        app.Quit();
        Platform::Quit(0);
    });
    return app.Run();
}

}  // namespace

TEST_P(OutsideRoads, RunTheApplicationsQuitWithOneClose) {
    g_log.clear();
    auto app = New<LoggingApp>();
    Application::Register(app);
    auto w1 = New<LoggingWindow>("one");
    w1->Construct();
    auto w2 = New<LoggingWindow>("two");
    w2->Construct();
    Platform::Later(50, GetParam().ask);
    EXPECT_EQ(RunUntilQuit(*app), 0);
    // Every window is asked as the application quits, before any closes; then Close comes once.
    std::vector<std::string> tail(g_log.end() - 5, g_log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"two cancel-close quitting", "one cancel-close quitting",
                                              "two close", "one close", "app close"}));
    EXPECT_EQ(Count("app close"), 1);
    EXPECT_EQ(WindowList::Count(), 0);
    Application::Unregister();
}

INSTANTIATE_TEST_SUITE_P(Application, OutsideRoads, ::testing::ValuesIn(kOutsideRoads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Application, AnOutsideQuitThatAWindowRefusesLeavesTheRunGoingAndTheNextOneQuits) {
    DefaultQuitSignals();
    g_log.clear();
    auto app = New<LoggingApp>();
    Application::Register(app);
    auto w = New<LoggingWindow>("w", true);
    w->Construct();
    bool runningAfterRefusals = false;
    // The window is asked once more for each quit that has reached the application.
    auto asked = [](int64_t times) {
        for (int i = 0; i < 500 && Count("w cancel-close quitting") < times; ++i) Platform::ProcessEvents(10);
        return Count("w cancel-close quitting") == times;
    };
    Platform::Later(50, [&] {
        ::raise(SIGTERM);
        EXPECT_TRUE(asked(1)) << "the signal did not reach the application within 5 s";
        TestInput::ToolkitQuit();
        EXPECT_TRUE(asked(2)) << "the toolkit's quit did not reach the application within 5 s";
        runningAfterRefusals = w->IsOpen() && !app->Quitting();
        // The refused quit took the signal back onto the event loop: this one quits, it does not kill.
        w->refuse_ = false;
        // Unless the bound above already ended the run: a signal while quitting would end the test program.
        if (!app->Quitting()) ::raise(SIGTERM);
    });
    EXPECT_EQ(RunUntilQuit(*app), 0);
    EXPECT_TRUE(runningAfterRefusals);
    EXPECT_EQ(Count("w cancel-close quitting"), 3);
    EXPECT_EQ(Count("app close"), 1);
    EXPECT_EQ(g_log.back(), "app close");
    Application::Unregister();
}

namespace {

// Takes a signal while its Close runs, as a second kill would reach a quit that hangs.
class SignalledWhileClosingApp : public LoggingApp {
public:
    void Event_Close() override {
        std::fputs("closing\n", stderr);
        std::fflush(stderr);
        ::raise(SIGTERM);
        Platform::ProcessEvents(200);
        std::fputs("survived the second signal\n", stderr);
    }
};

}  // namespace

TEST(ApplicationDeathTest, ASignalWhileQuittingEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DefaultQuitSignals();
            auto app = New<SignalledWhileClosingApp>();
            Application::Register(app);
            New<LoggingWindow>("w")->Construct();
            Platform::Later(50, [] { ::raise(SIGTERM); });
            int status = app->Run();
            std::fprintf(stderr, "run ended with %d\n", status);
            std::exit(status);
        },
        ::testing::KilledBySignal(SIGTERM), "closing");
}

TEST(ApplicationDeathTest, ASignalIgnoredWhenTheProcessStartedStaysIgnored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DefaultQuitSignals();
            ::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
            auto app = New<LoggingApp>();
            Application::Register(app);
            auto w = New<LoggingWindow>("w");
            w->Construct();
            Platform::Later(50, [&] {
                ::raise(SIGHUP);
                Platform::ProcessEvents(200);
                if (app->Quitting()) std::exit(1);
                app->Quit();
            });
            std::exit(app->Run() == 0 && Count("app close") == 1 ? 3 : 2);
        },
        ::testing::ExitedWithCode(3), "");
}
