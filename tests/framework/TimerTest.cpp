// The framework timer on the real event loop: modes, period changes, and being held by a window.
#include <gtest/gtest.h>

#include <chrono>

#include "framework/Platform.h"
#include "framework/Timer.h"
#include "framework/Window.h"
#include "tests/support/LoopEventually.h"

namespace {

// Counts the timer's Action calls. The lambda captures this, so the count lands in the object that
// was built, and each test keeps its CountedTimer where it made it.
struct CountedTimer {
    fw::Ref<fw::Timer> timer = fw::New<fw::Timer>();
    int actions = 0;
    CountedTimer() {
        timer->Action.Attach([this](fw::Timer&) { ++actions; });
    }
};

}  // namespace

TEST(Timer, ANewTimerIsOff) {
    CountedTimer t;
    // With no period and no mode set, running the event loop brings no action.
    fw::Platform::ProcessEvents(150);
    EXPECT_EQ(t.timer->Mode(), fw::Timer::ModeOff);
    EXPECT_EQ(t.actions, 0);
}

TEST(Timer, RepeatingModeFiresEveryPeriodUntilTurnedOff) {
    CountedTimer t;
    t.timer->Period(20);
    auto start = std::chrono::steady_clock::now();
    t.timer->Mode(fw::Timer::ModeMultiple);
    // The lower bound shows the timer keeps repeating; the message reports how many actions came
    // if it falls short.
    ASSERT_TRUE(LoopEventually([&] { return t.actions >= 12; })) << t.actions << " actions in 5 s";
    // Never more often than the period; a busy machine may make them rarer.
    auto elapsed = std::chrono::steady_clock::now() - start;
    // An upper bound on the rate: with 250 ms elapsed at a 20 ms period, at most 250 / 20 + 1 = 13
    // actions are allowed.
    EXPECT_LE(t.actions, elapsed / std::chrono::milliseconds(20) + 1);
    t.timer->Mode(fw::Timer::ModeOff);
    int stoppedAt = t.actions;
    // More time in the event loop after ModeOff adds no action.
    fw::Platform::ProcessEvents(150);
    EXPECT_EQ(t.actions, stoppedAt);
}

TEST(Timer, SingleModeFiresOnceAndTurnsItselfOff) {
    CountedTimer t;
    t.timer->Period(10);
    t.timer->Mode(fw::Timer::ModeSingle);
    ASSERT_TRUE(LoopEventually([&] { return t.actions > 0; })) << "no action in 5 s";
    // Extra loop time after the first action would show a second one if the timer had not turned
    // itself off.
    fw::Platform::ProcessEvents(100);
    EXPECT_EQ(t.actions, 1);
    EXPECT_EQ(t.timer->Mode(), fw::Timer::ModeOff);
}

TEST(Timer, APeriodChangeTakesEffectOnARunningTimer) {
    CountedTimer t;
    // A 10000 period means no action in the 100 that follow. After Period(10), the actions must
    // come soon, so the new period replaces the running one rather than waiting out the old one.
    t.timer->Period(10000);
    t.timer->Mode(fw::Timer::ModeMultiple);
    fw::Platform::ProcessEvents(100);
    EXPECT_EQ(t.actions, 0);
    t.timer->Period(10);
    EXPECT_TRUE(LoopEventually([&] { return t.actions >= 5; })) << t.actions << " actions in 5 s";
}

TEST(Timer, AnExceptionFromTheActionIsReportedAndTheTimerGoesOn) {
    CountedTimer t;
    // This action is attached in addition to the counting one from CountedTimer. Its exception is
    // reported on standard error, and the timer keeps running.
    t.timer->Action.Attach([&](fw::Timer&) {
        ++t.actions;
        throw std::runtime_error("tick failed");
    });
    t.timer->Period(10);
    t.timer->Mode(fw::Timer::ModeMultiple);
    testing::internal::CaptureStderr();
    bool wentOn = LoopEventually([&] { return t.actions >= 2; });
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(wentOn) << t.actions << " actions in 5 s";
    EXPECT_NE(report.find("tick failed"), std::string::npos);
}

TEST(Timer, AHolderMayDropTheTimerFromItsOwnAction) {
    auto timer = fw::New<fw::Timer>();
    std::weak_ptr<fw::Timer> watch = timer.Shared();
    int actions = 0;
    timer->Action.Attach([&](fw::Timer&) {
        ++actions;
        // Dropping the last Ref from inside its own action must neither end the program nor let
        // the timer fire again: actions stays at 1, and the timer is gone.
        timer = nullptr;
    });
    timer->Period(10);
    timer->Mode(fw::Timer::ModeMultiple);
    ASSERT_TRUE(LoopEventually([&] { return actions > 0; })) << "no action in 5 s";
    fw::Platform::ProcessEvents(100);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(watch.expired());
}

TEST(Timer, AWindowHoldsItByName) {
    auto window = fw::New<fw::Window>();
    auto timer = fw::New<fw::Timer>();
    // AddControl gives the timer its name, and FindControl returns the same object under that
    // name.
    window->AddControl("GameHeltz", timer);
    EXPECT_TRUE(fw::Cast<fw::Timer>(window->FindControl("GameHeltz")) == timer);
    EXPECT_EQ(timer->Name(), "GameHeltz");
}
