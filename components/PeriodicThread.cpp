// The periodic thread's loop: first trigger 15 ms after the start, then at most one per millisecond.
#include "components/PeriodicThread.h"

#include "components/PeriodicTimer.h"
#include "framework/NilObjectException.h"
#include "framework/Numbers.h"

void PeriodicThread::Event_Run() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!hasOwner_ || ItsOwner.expired()) return;
    }
    const double t0 = fw::Microseconds();
    ItsLastTime = t0;
    ItsNextTime = t0 + 15000.0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ItsEndFlag = stopFor_ >= CurrentRun();
    }
    while (!ItsEndFlag) {
        const double t = fw::Microseconds();
        if (ItsNextTime < t || t < ItsLastTime) {
            Trigger();
            ItsLastTime = t;
            ItsNextTime = t + 1000.0;
        }
        fw::Thread::YieldNow();
    }
}

void PeriodicThread::Trigger() {
    std::shared_ptr<PeriodicTimer> owner;
    bool hadOwner = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        owner = ItsOwner.lock();
        hadOwner = hasOwner_;
    }
    if (!owner) {
        if (!hadOwner) throw fw::NilObjectException("nil object");
        ItsEndFlag = true;  // the timer is going away and waits for this loop to end
        return;
    }
    // The reference taken here keeps the timer alive through its poll, should its holder drop it meanwhile.
    owner->ExternalTrigger();
}

std::string PeriodicThread::VersionInfo() const {
    return "2012-05-25,1";
}

void PeriodicThread::SetOwner(const fw::Ref<PeriodicTimer>& owner) {
    std::lock_guard<std::mutex> guard(lock_);
    ItsOwner = owner.Shared();
    hasOwner_ = !owner.IsNil();
}

void PeriodicThread::StopThread() {
    std::lock_guard<std::mutex> guard(lock_);
    stopFor_ = RunsRequested();
    ItsEndFlag = true;
}
