// The periodic timer's schedule, driven by hand: a scripted clock and polls through the framework Action.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "components/PeriodicTimer.h"
#include "framework/Numbers.h"
#include "framework/Platform.h"
#include "tests/support/LoopEventually.h"

namespace {

class ProbeTimer : public PeriodicTimer {
public:
    int32_t Interval() const { return ItsInterval; }
};

struct Tick {
    double atMs;  // the clock when the action was raised, in ms after the start
    int32_t load;
};

// The clock starts at an arbitrary reading; times in the tests are ms after it.
class PeriodicTimerSchedule : public ::testing::Test {
protected:
    static constexpr double Origin = 5'000'000.0;

    void SetUp() override {
        fw::SetMicrosecondsClock([this] { return clockUs; });
        Fresh();
    }
    void TearDown() override { fw::SetMicrosecondsClock(nullptr); }

    // A new timer with the recording handlers, for the next case of a table.
    void Fresh() {
        timer = fw::New<ProbeTimer>();
        ticks.clear();
        log.clear();
        onTick = nullptr;
        timer->PeriodicStart.Attach([this](PeriodicTimer&) { log += "start;"; });
        timer->PeriodicStop.Attach([this](PeriodicTimer&) { log += "stop;"; });
        timer->PeriodicAction.Attach([this](PeriodicTimer& t, int32_t load) {
            ticks.push_back({Now(), load});
            if (onTick) onTick(t);
        });
    }

    double Now() const { return (clockUs - Origin) / 1000.0; }
    void At(double ms) { clockUs = Origin + ms * 1000.0; }
    void Advance(double ms) { clockUs += ms * 1000.0; }
    void PollAt(double ms) {
        At(ms);
        timer->Event_Action();
    }
    // Polls every step ms from first to last, both included.
    void PollEvery(double step, double first, double last) {
        for (double ms = first; ms <= last + 1e-9; ms += step) PollAt(ms);
    }
    void StartAt(double ms, int32_t period, int32_t interval, int32_t skip = 0) {
        timer->Setup(period, interval);
        At(ms);
        timer->TimerStart(skip);
    }
    std::vector<double> TickTimes() const {
        std::vector<double> times;
        for (auto& t : ticks) times.push_back(t.atMs);
        return times;
    }

    double clockUs = Origin;
    fw::Ref<ProbeTimer> timer;
    std::vector<Tick> ticks;
    std::string log;
    std::function<void(PeriodicTimer&)> onTick;
};

using Times = std::vector<double>;

}  // namespace

TEST_F(PeriodicTimerSchedule, TicksTenTimesASecondLockedToTheStart) {
    StartAt(0, 20, 100);
    EXPECT_EQ(log, "start;");
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusOnTimer);
    EXPECT_EQ(timer->Period(), 20);
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeMultiple);
    PollEvery(20, 20, 2000);
    // Each tick at the first poll after its due time; the 19th due at 1900 ms, the 20th not before 2000.
    Times expected;
    for (int k = 1; k <= 19; ++k) expected.push_back(100.0 * k + 20);
    EXPECT_EQ(TickTimes(), expected);
    for (auto& t : ticks) EXPECT_EQ(t.load, 0);
}

TEST_F(PeriodicTimerSchedule, TheFirstTickComesOnlyAfterMoreThanOneInterval) {
    struct Case {
        double pollMs;
        size_t ticks;
    } cases[] = {{99.999, 0}, {100.0, 0}, {100.001, 1}};
    for (auto& c : cases) {
        Fresh();
        StartAt(0, 20, 100);
        PollAt(c.pollMs);
        EXPECT_EQ(ticks.size(), c.ticks) << c.pollMs;
    }
}

TEST_F(PeriodicTimerSchedule, TimerStartClampsThePeriodAndTheInterval) {
    struct Case {
        int32_t period, interval;
        bool lowLoad;
        int32_t timerPeriod, itsInterval;
    } cases[] = {
        {20, 100, false, 20, 100}, {150, 100, false, 100, 100}, {0, 0, false, 1, 1},
        {-5, -7, false, 1, 1},     {20, 100, true, 100, 100},   {0, 50, false, 1, 50},
    };
    for (auto& c : cases) {
        auto t = fw::New<ProbeTimer>();
        t->SetLowLoadMode(c.lowLoad);
        t->Setup(c.period, c.interval);
        t->TimerStart(0);
        EXPECT_EQ(t->Period(), c.timerPeriod) << c.period << "," << c.interval;
        EXPECT_EQ(t->Interval(), c.itsInterval) << c.period << "," << c.interval;
        t->TimerStop();
    }
}

TEST_F(PeriodicTimerSchedule, CallsThatDoNotFitTheStatusAreIgnored) {
    StartAt(0, 20, 100);
    timer->Setup(10, 50);
    timer->SetLowLoadMode(true);
    timer->SetThreadMode(true);
    timer->TimerStart(0);
    timer->ExternalTrigger();  // not on the thread: no poll
    EXPECT_EQ(log, "start;");
    EXPECT_FALSE(timer->RefThreadMode());
    EXPECT_EQ(timer->Period(), 20);
    At(150);
    timer->ExternalTrigger();
    EXPECT_TRUE(ticks.empty());
    PollEvery(20, 160, 400);
    EXPECT_EQ(TickTimes(), (Times{160, 220, 320}));  // still the 100 ms interval of the first Setup

    timer->TimerStop();
    timer->TimerStop();
    EXPECT_EQ(log, "start;stop;");
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusStopped);
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeOff);
}

TEST_F(PeriodicTimerSchedule, StartAndStopHandlersCannotChangeTheTimer) {
    std::vector<int32_t> statuses;
    timer->PeriodicStart.Attach([&](PeriodicTimer& t) {
        statuses.push_back(t.RefStatus());
        t.TimerStop();
        t.Setup(1, 1);
    });
    timer->PeriodicStop.Attach([&](PeriodicTimer& t) {
        statuses.push_back(t.RefStatus());
        t.TimerStart(0);
        log += "stop;";
    });
    StartAt(0, 20, 100);
    EXPECT_EQ(timer->Interval(), 100);
    timer->TimerStop();
    EXPECT_EQ(statuses, (std::vector<int32_t>{9, 9}));
    EXPECT_EQ(log, "stop;");
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusStopped);
}

TEST_F(PeriodicTimerSchedule, SkippedTicksKeepTheirPlaceInTheSchedule) {
    struct Case {
        int32_t skip;
        Times expected;
    } cases[] = {{3, {420, 520}}, {0, {120, 220, 320, 420, 520}}, {-1, {120, 220, 320, 420, 520}}};
    for (auto& c : cases) {
        Fresh();
        StartAt(0, 20, 100, c.skip);
        PollEvery(20, 20, 540);
        EXPECT_EQ(TickTimes(), c.expected) << c.skip;
    }
}

TEST_F(PeriodicTimerSchedule, LateTicksAreCaughtUpOnePerPollAndNoneIsLost) {
    StartAt(0, 20, 100);
    PollAt(100.5);  // the tick due at 100 ms; the schedule point is now t = 100
    PollEvery(20, 470, 650);
    // Due at t+100, t+200, t+300, t+400: one per poll; t+450 finds the schedule back on its grid.
    EXPECT_EQ(TickTimes(), (Times{100.5, 470, 490, 510, 530, 610}));
}

TEST_F(PeriodicTimerSchedule, AnActionEndingMoreThanFiveIntervalsLateDropsTheBacklog) {
    struct Case {
        double actionMs;
        double firstPollMs;  // the first poll after the action has ended
        Times expected;
        std::vector<int32_t> loads;
    } cases[] = {
        // Ends at 600 ms, exactly five intervals after its due time 100: no overrun, the backlog is caught
        // up.
        {480, 620, {120, 620, 640, 660, 680, 700, 720, 820, 920, 1020}, {0, 480, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Ends at 820 ms: an overrun. The next tick comes one interval after that end, with the load negated.
        {700, 840, {120, 940, 1040}, {0, -700, 0}},
    };
    for (auto& c : cases) {
        Fresh();
        bool first = true;
        onTick = [&](PeriodicTimer&) {
            if (first) Advance(c.actionMs);
            first = false;
        };
        StartAt(0, 20, 100);
        PollAt(120);
        PollEvery(20, c.firstPollMs, 1060);
        EXPECT_EQ(TickTimes(), c.expected) << c.actionMs;
        std::vector<int32_t> loads;
        for (auto& t : ticks) loads.push_back(t.load);
        EXPECT_EQ(loads, c.loads) << c.actionMs;
    }
}

TEST_F(PeriodicTimerSchedule, AnOverrunUnderOnePercentHandsOnLoadZero) {
    onTick = [&](PeriodicTimer&) { Advance(0.5); };
    StartAt(0, 20, 100);
    PollAt(700);  // due at 100, ends at 700.5: an overrun by a late poll, its action took 0.5 %
    PollEvery(20, 720, 900);
    // After 700.5 + 100 ms; load -0 is 0.
    EXPECT_EQ(TickTimes(), (Times{700, 820}));
    EXPECT_EQ(ticks[1].load, 0);
}

TEST_F(PeriodicTimerSchedule, TheLoadIsTheActionsTimeInWholePercent) {
    struct Case {
        double actionMs;
        int32_t load;
    } cases[] = {{0, 0}, {0.999, 0}, {1, 1}, {37.5, 37}, {99.99, 99}, {250, 250}};
    for (auto& c : cases) {
        Fresh();
        bool first = true;
        onTick = [&](PeriodicTimer&) {
            if (first) Advance(c.actionMs);
            first = false;
        };
        StartAt(0, 20, 100);
        PollAt(120);
        PollAt(400);
        ASSERT_EQ(ticks.size(), 2u) << c.actionMs;
        EXPECT_EQ(ticks[1].load, c.load) << c.actionMs;
    }
}

TEST_F(PeriodicTimerSchedule, TimerSyncRestartsTheScheduleOnlyFromInsideAnAction) {
    struct Case {
        bool insideAction;
        Times expected;
    } cases[] = {{true, {120, 270, 370}}, {false, {120, 210, 310}}};
    for (auto& c : cases) {
        Fresh();
        bool first = true;
        onTick = [&](PeriodicTimer& t) {
            if (first) {
                Advance(30);  // the action ends at 150 ms
                if (c.insideAction) t.TimerSync();
            }
            first = false;
        };
        StartAt(0, 20, 100);
        PollAt(120);
        if (!c.insideAction) timer->TimerSync();
        PollEvery(20, 170, 380);
        EXPECT_EQ(TickTimes(), c.expected) << c.insideAction;
    }
}

TEST_F(PeriodicTimerSchedule, WhenTheClockStandsStillTicksCountPolls) {
    struct Case {
        double clockMs;  // the reading that every poll gets, against a schedule point of 0
        bool lowLoad;    // the framework timer's period is then the interval, and that is what polls count
        int polls;       // the poll that ticks: the first whose count times that period exceeds 100 ms
    } cases[] = {{0, false, 6}, {-50, false, 6}, {0, true, 2}};
    for (auto& c : cases) {
        Fresh();
        timer->SetLowLoadMode(c.lowLoad);
        StartAt(0, 20, 100);
        for (int poll = 1; poll < c.polls; ++poll) PollAt(c.clockMs);
        EXPECT_TRUE(ticks.empty()) << c.clockMs << " low load " << c.lowLoad;
        PollAt(c.clockMs);
        EXPECT_EQ(ticks.size(), 1u) << c.clockMs << " low load " << c.lowLoad;
        for (int poll = 1; poll < c.polls; ++poll) PollAt(c.clockMs);
        EXPECT_EQ(ticks.size(), 1u) << c.clockMs << " low load " << c.lowLoad;
        // The schedule restarted from the reading: the clock moving on ticks again one interval later.
        PollAt(c.clockMs + 100);
        EXPECT_EQ(ticks.size(), 1u) << c.clockMs;
        PollAt(c.clockMs + 100.5);
        EXPECT_EQ(ticks.size(), 2u) << c.clockMs;
    }
}

TEST_F(PeriodicTimerSchedule, TimerSyncOnAStillClockRestartsTheScheduleFromAFreshReading) {
    onTick = [&](PeriodicTimer& t) {
        Advance(30);
        t.TimerSync();
    };
    StartAt(0, 20, 100);
    for (int poll = 1; poll <= 6; ++poll) PollAt(0);  // ticks at the sixth; the action ends at 30 ms
    PollAt(100.5);  // no tick: the schedule restarted at 30 ms, not at the poll's reading
    PollAt(130.5);
    EXPECT_EQ(TickTimes(), (Times{0, 130.5}));
}

TEST_F(PeriodicTimerSchedule, TimerStopClearsTheLoadAndTheOverrunSign) {
    bool first = true;
    onTick = [&](PeriodicTimer&) {
        Advance(first ? 700 : 30);
        first = false;
    };
    StartAt(0, 20, 100);
    PollAt(120);  // an overrun: load 700, negated
    timer->TimerStop();
    StartAt(820, 20, 100);
    // On a still clock the overrun sign is kept from tick to tick, so a sign left over by the stop shows.
    for (int poll = 1; poll <= 6; ++poll) PollAt(820);
    for (int poll = 1; poll <= 6; ++poll) PollAt(820);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[1].load, 0);
    EXPECT_EQ(ticks[2].load, 30);
}

TEST_F(PeriodicTimerSchedule, TheClockStandingStillKeepsTheOverrunSign) {
    bool first = true;
    onTick = [&](PeriodicTimer&) {
        if (first) Advance(700);
        first = false;
    };
    StartAt(0, 20, 100);
    PollAt(120);  // overrun, ends at 820 ms
    for (int poll = 1; poll <= 6; ++poll) PollAt(820);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].load, -700);
    PollAt(1000);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_EQ(ticks[2].load, 0);  // the still-clock tick kept the overrun flag; this one is back to normal
}

TEST_F(PeriodicTimerSchedule, StopFromInsideAnActionStillStoresThatTicksLoad) {
    onTick = [&](PeriodicTimer& t) {
        if (ticks.size() == 1) {
            Advance(30);
            t.TimerStop();
        }
    };
    StartAt(0, 20, 100);
    PollAt(120);
    EXPECT_EQ(log, "start;stop;");
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusStopped);
    EXPECT_EQ(timer->Mode(), fw::Timer::ModeOff);
    onTick = nullptr;
    timer->TimerStart(0);
    PollAt(300);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[1].load, 30);
}

TEST_F(PeriodicTimerSchedule, StopAndStartInsideAnActionKeepTheTicksPlace) {
    onTick = [&](PeriodicTimer& t) {
        if (ticks.size() == 1) {
            t.TimerStop();
            t.TimerStart(0);  // start time 120 ms, replaced by the tick's due time 100 ms
        }
    };
    StartAt(0, 20, 100);
    PollEvery(20, 20, 240);
    EXPECT_EQ(log, "start;stop;start;");
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusOnTimer);
    EXPECT_EQ(TickTimes(), (Times{120, 220}));
}

TEST(PeriodicTimer, VersionInfo) {
    auto timer = fw::New<PeriodicTimer>();
    EXPECT_EQ(timer->VersionInfo(), "2012-05-27,1");
    EXPECT_EQ(timer->RefStatus(), PeriodicTimer::StatusStopped);
    EXPECT_FALSE(timer->RefThreadMode());
}

TEST(PeriodicTimerOnEventLoop, TicksAtMostTenTimesASecond) {
    auto timer = fw::New<PeriodicTimer>();
    int ticks = 0;
    timer->PeriodicAction.Attach([&](PeriodicTimer&, int32_t) { ++ticks; });
    timer->Setup(20, 100);
    auto start = std::chrono::steady_clock::now();
    timer->TimerStart(0);
    ASSERT_TRUE(LoopEventually([&] { return ticks >= 7; })) << ticks << " ticks in 5 s";
    // Never more than one a tenth of a second, with one for the start; a busy machine may make them rarer.
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LE(ticks, elapsed / std::chrono::milliseconds(100) + 2);
}
