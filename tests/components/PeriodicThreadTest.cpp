// Thread mode: the periodic thread's trigger times, ticks from the thread, and its end. Free of the event
// loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "components/PeriodicThread.h"
#include "components/PeriodicTimer.h"
#include "framework/Numbers.h"
#include "tests/support/Eventually.h"

namespace {

class ProbeTimer : public PeriodicTimer {
public:
    fw::Ref<PeriodicThread> Thread() const { return ItsPeriodicThread; }
};

// Records the clock at every trigger and stops its thread after the third.
class TriggerRecorder : public PeriodicTimer {
public:
    void ExternalTrigger() override {
        readings.push_back(fw::Microseconds());
        if (readings.size() == 3) thread->StopThread();
    }
    std::vector<double> readings;  // written by the thread only, read after it has ended
    PeriodicThread* thread = nullptr;
};

struct Ticks {
    std::atomic<int> count{0};
    std::atomic<bool> offMainThread{true};
    std::thread::id main = std::this_thread::get_id();
    void Attach(PeriodicTimer& timer) {
        timer.PeriodicAction.Attach([this](PeriodicTimer&, int32_t) {
            if (std::this_thread::get_id() == main) offMainThread = false;
            ++count;
        });
    }
};

}  // namespace

TEST(PeriodicThread, TriggersFifteenMillisecondsAfterTheStartThenAtMostOncePerMillisecond) {
    // Every reading of the scripted clock is 100 us later than the one before; the loop reads it once a pass
    // and the recorder once per trigger. script(n) is the n-th reading.
    struct Case {
        const char* name;
        double (*script)(int64_t n);
        std::vector<double> expected;
    } cases[] = {
        // 15000 itself does not trigger (strictly after); the next triggers come after 1000 us more.
        {"steady", [](int64_t n) { return 100.0 * n; }, {15200, 16300, 17400}},
        // After the first trigger the clock goes back to 100: a reading before the last trigger triggers at
        // once.
        {"clock goes back",
         [](int64_t n) { return n <= 160 ? 100.0 * n : 100.0 * (n - 160); },
         {15200, 200, 1300}},
    };
    for (auto& c : cases) {
        std::atomic<int64_t> calls{0};
        auto script = c.script;
        fw::SetMicrosecondsClock([&calls, script] { return script(calls.fetch_add(1)); });
        auto owner = fw::New<TriggerRecorder>();
        auto thread = fw::New<PeriodicThread>();
        owner->thread = thread.Raw();
        thread->SetOwner(owner);
        thread->Run();
        ASSERT_TRUE(Eventually([&] { return !thread->IsRunning(); })) << c.name;
        EXPECT_EQ(owner->readings, c.expected) << c.name;
        fw::SetMicrosecondsClock(nullptr);
    }
}

TEST(PeriodicThread, AThreadWithoutOwnerEndsAtOnce) {
    auto thread = fw::New<PeriodicThread>();
    thread->SetOwner(fw::New<PeriodicTimer>());
    thread->SetOwner(nullptr);
    thread->Run();
    EXPECT_TRUE(Eventually([&] { return !thread->IsRunning(); }));
    EXPECT_EQ(thread->VersionInfo(), "2012-05-25,1");
}

TEST(PeriodicThread, TicksComeFromTheThreadAndTimerStopEndsIt) {
    auto timer = fw::New<ProbeTimer>();
    Ticks ticks;
    ticks.Attach(*timer);
    timer->Setup(1, 5);
    timer->SetThreadMode(true);
    ASSERT_TRUE(timer->RefThreadMode());
    fw::Ref<PeriodicThread> thread = timer->Thread();
    ASSERT_FALSE(thread.IsNil());
    EXPECT_EQ(thread->Priority(), 10);
    timer->TimerStart(0);
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusOnThread);
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeOff);  // the framework timer stays off in thread mode
    ASSERT_TRUE(Eventually([&] { return ticks.count >= 3; }));
    EXPECT_TRUE(ticks.offMainThread.load());
    timer->TimerStop();
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusStopped);
    ASSERT_TRUE(Eventually([&] { return !thread->IsRunning(); }));
    int stoppedAt = ticks.count;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks.count, stoppedAt);
}

TEST(PeriodicThread, AStopRightAfterTheStartStillEndsTheThread) {
    auto timer = fw::New<ProbeTimer>();
    timer->Setup(1, 5);
    timer->SetThreadMode(true);
    fw::Ref<PeriodicThread> thread = timer->Thread();
    for (int round = 0; round < 20; ++round) {
        timer->TimerStart(0);
        timer->TimerStop();
    }
    EXPECT_TRUE(Eventually([&] { return !thread->IsRunning(); }));
}

TEST(PeriodicThread, StopAndStartFromAnActionOnTheThreadKeepTheTicksComing) {
    auto timer = fw::New<ProbeTimer>();
    std::atomic<int> count{0};
    timer->PeriodicAction.Attach([&](PeriodicTimer& t, int32_t) {
        if (++count == 2) {
            t.TimerStop();
            t.TimerStart(0);
        }
    });
    timer->Setup(1, 5);
    timer->SetThreadMode(true);
    fw::Ref<PeriodicThread> thread = timer->Thread();
    timer->TimerStart(0);
    ASSERT_TRUE(Eventually([&] { return count >= 5; }));
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusOnThread);
    timer->TimerStop();
    EXPECT_TRUE(Eventually([&] { return !thread->IsRunning(); }));
}

TEST(PeriodicThread, ThreadModeTwiceReleasesTheFirstThread) {
    auto timer = fw::New<ProbeTimer>();
    timer->SetThreadMode(true);
    std::weak_ptr<PeriodicThread> first = timer->Thread().Shared();
    timer->SetThreadMode(true);
    EXPECT_TRUE(first.expired());
    std::weak_ptr<PeriodicThread> second = timer->Thread().Shared();
    EXPECT_FALSE(second.expired());
    timer->SetThreadMode(false);
    EXPECT_FALSE(timer->RefThreadMode());
    EXPECT_TRUE(timer->Thread().IsNil());
    EXPECT_TRUE(second.expired());
}

TEST(PeriodicThread, ATimerDroppedWhileItsThreadPollsEndsTheThread) {
    auto timer = fw::New<ProbeTimer>();
    Ticks ticks;
    ticks.Attach(*timer);
    timer->Setup(1, 5);
    timer->SetThreadMode(true);
    std::weak_ptr<PeriodicThread> thread = timer->Thread().Shared();
    std::weak_ptr<ProbeTimer> watch = timer.Shared();
    timer->TimerStart(0);
    ASSERT_TRUE(Eventually([&] { return ticks.count >= 1; }));
    timer = nullptr;
    // The poll in flight may hold the last reference for a moment, so the timer can die on its thread.
    EXPECT_TRUE(Eventually([&] { return watch.expired(); }));
    EXPECT_TRUE(Eventually([&] { return thread.expired(); }));
}
