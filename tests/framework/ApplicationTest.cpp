// The application's event order: Open before any control opens, Close once, AutoQuit, Quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/Canvas.h"
#include "framework/Platform.h"
#include "framework/Window.h"
#include "framework/WindowList.h"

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
