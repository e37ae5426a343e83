// The periodic timer: its schedule, the poll that raises due ticks, the overrun test and the load.
#include "components/PeriodicTimer.h"

#include <limits>

#include "components/PeriodicThread.h"
#include "framework/Numbers.h"

namespace {

// Signed 32-bit arithmetic that wraps like the integer type the schedule is defined in.
int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Whole percent of the interval that the action took, the fraction dropped; saturates on an absurdly long
// action instead of overflowing.
int32_t LoadPercent(double after, double now, int32_t interval) {
    // The action's time in microseconds, divided by 10 and by the interval in ms, gives percent.
    // For example, 25000 µs in a 100 ms interval gives 25.
    double rate = fw::Floor(fw::Max(((after - now) / 10.0) / interval, 0.0));
    if (!(rate < static_cast<double>(std::numeric_limits<int32_t>::max())))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rate);
}

}  // namespace

PeriodicTimer::~PeriodicTimer() {
    fw::Ref<PeriodicThread> thread;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // The thread reference is copied under the lock. The stop and the wait happen after the
        // lock is released.
        thread = ItsPeriodicThread;
    }
    if (thread) {
        // Not under the lock: the loop may be waiting for it before it sees the stop.
        thread->StopThread();
        thread->Wait();
    }
}

void PeriodicTimer::Event_Action() {
    TimingTest();
}

void PeriodicTimer::TimerStart(int32_t skip) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (ItsStatus != StatusStopped) return;
    // StatusChanging holds while PeriodicStart runs. The recursive mutex lets a handler on this
    // thread call back in, and the status check makes such a TimerStart, TimerStop or Setup do
    // nothing.
    ItsStatus = StatusChanging;
    PeriodicStart.Raise(*this);
    // The first skip ticks only count down and raise no PeriodicAction.
    ItsSuspendCounter = skip;
    LastTime = fw::Microseconds();
    ForceSyncFlag = false;
    ActionCounter = 0;
    // The interval becomes at least 1 and the period 1 to interval. For example, Setup(20, 10)
    // runs with period 10.
    if (ItsInterval < 1) ItsInterval = 1;
    if (ItsPeriod < 1) {
        ItsPeriod = 1;
    } else if (ItsInterval < ItsPeriod) {
        ItsPeriod = ItsInterval;
    }
    // In low-load mode the clock is polled once per interval instead of once per period.
    Period(LowLoadMode ? ItsInterval : ItsPeriod);
    if (ItsThreadMode) {
        // ItsThreadMode is set true only by SetThreadMode, which makes the thread at the same
        // time.
        ItsPeriodicThread->Run();
        ItsStatus = StatusOnThread;
    } else {
        Mode(ModeMultiple);
        ItsStatus = StatusOnTimer;
    }
}

void PeriodicTimer::TimerStop() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (ItsStatus != StatusOnTimer && ItsStatus != StatusOnThread) return;
    ItsStatus = StatusChanging;
    if (ItsThreadMode) {
        ItsPeriodicThread->StopThread();
    } else {
        Mode(ModeOff);
    }
    ItsLoadRate = 0;
    ItsLoadStatus = false;
    PeriodicStop.Raise(*this);
    ItsStatus = StatusStopped;
}

std::string PeriodicTimer::VersionInfo() const {
    return "2012-05-27,1";
}

void PeriodicTimer::Setup(int32_t period, int32_t interval) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Like SetLowLoadMode and SetThreadMode, this has effect only while the timer is stopped.
    if (ItsStatus != StatusStopped) return;
    ItsPeriod = period;
    ItsInterval = interval;
}

void PeriodicTimer::SetLowLoadMode(bool lowLoad) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (ItsStatus != StatusStopped) return;
    LowLoadMode = lowLoad;
}

void PeriodicTimer::TimerSync() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (ItsStatus > StatusStopped) ForceSyncFlag = true;
}

void PeriodicTimer::ExternalTrigger() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Only a running thread-mode timer reacts, so a poll arriving from a stopping loop does
    // nothing.
    if (ItsStatus != StatusOnThread) return;
    TimingTest();
}

void PeriodicTimer::SetThreadMode(bool threadMode) {
    // Declared before the guard, so it is destroyed after the unlock.
    fw::Ref<PeriodicThread> released;  // let go after the lock: its last run may still want the lock
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (ItsStatus != StatusStopped) return;
    released = ItsPeriodicThread;
    if (threadMode) {
        ItsThreadMode = true;
        ItsPeriodicThread = fw::New<PeriodicThread>();
        ItsPeriodicThread->Priority(10);
        ItsPeriodicThread->SetOwner(fw::RefTo(*this));
    } else {
        ItsThreadMode = false;
        ItsPeriodicThread = nullptr;
    }
}

int32_t PeriodicTimer::RefStatus() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ItsStatus;
}

bool PeriodicTimer::RefThreadMode() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return ItsThreadMode;
}

void PeriodicTimer::RaiseTick() {
    if (ItsSuspendCounter > 0) {
        ItsSuspendCounter -= 1;
    } else {
        // The load is passed negated after an overrun.
        PeriodicAction.Raise(*this, ItsLoadStatus ? -ItsLoadRate : ItsLoadRate);
    }
}

void PeriodicTimer::TimingTest() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ForceSyncFlag = false;
    ActionCounter = Add32(ActionCounter, 1);
    const double now = fw::Microseconds();
    if (LastTime < now) {
        // The next tick is due one interval after LastTime. For example, with LastTime 0 and
        // interval 100, due is 100000 µs: a poll at 99000 returns and a poll at 100500 ticks.
        const double due = LastTime + static_cast<double>(Mul32(ItsInterval, 1000));
        if (!(due < now)) return;
        RaiseTick();
        const double after = fw::Microseconds();
        ItsLoadRate = LoadPercent(after, now, ItsInterval);
        // An overrun means finishing more than five intervals past due (500000 µs at interval
        // 100). The schedule then restarts from after and drops the missed ticks. Otherwise
        // LastTime advances by exactly one interval, so late ticks catch up on the following
        // polls.
        if (due + static_cast<double>(Mul32(ItsInterval, 5000)) < after) {
            ItsLoadStatus = true;
            ForceSyncFlag = true;
        } else {
            ItsLoadStatus = false;
        }
        LastTime = ForceSyncFlag ? after : due;
        ActionCounter = 0;
    } else {
        // The clock stood still or went back: count polls instead.
        if (!(ItsInterval < Mul32(Period(), ActionCounter))) return;
        RaiseTick();
        const double after = fw::Microseconds();
        ItsLoadRate = LoadPercent(after, now, ItsInterval);
        LastTime = ForceSyncFlag ? fw::Microseconds() : now;
        ActionCounter = 0;
    }
}
