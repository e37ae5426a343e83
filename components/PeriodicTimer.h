// A timer that turns a fast, irregular poll into a steady tick (PeriodicAction) locked to its start time.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "framework/Event.h"
#include "framework/Ref.h"
#include "framework/Timer.h"

class PeriodicThread;

// Lay it out with the framework timer off (Mode 0): every Action polls, whatever the status. Make it with
// fw::New, since thread mode hands the thread a reference to the timer.
class PeriodicTimer : public fw::Timer {
public:
    enum Status : int32_t { StatusStopped = 0, StatusOnTimer = 1, StatusOnThread = 2, StatusChanging = 9 };

    PeriodicTimer() = default;
    // Stops a thread that still polls and waits for it to end.
    ~PeriodicTimer() override;

    void Event_Action() override;
    virtual void TimerStart(int32_t skip);
    virtual void TimerStop();
    virtual std::string VersionInfo() const;
    virtual void Setup(int32_t period, int32_t interval);
    virtual void SetLowLoadMode(bool lowLoad);
    virtual void TimerSync();
    virtual void ExternalTrigger();
    virtual void SetThreadMode(bool threadMode);
    virtual int32_t RefStatus() const;
    virtual bool RefThreadMode() const;

    fw::Event<void(PeriodicTimer&)> PeriodicStart;
    fw::Event<void(PeriodicTimer&, int32_t)> PeriodicAction;
    fw::Event<void(PeriodicTimer&)> PeriodicStop;

protected:
    // One poll: raises PeriodicAction for a tick that has fallen due.
    virtual void TimingTest();

    int32_t ItsInterval = 0;
    double LastTime = 0.0;
    int32_t ActionCounter = 0;
    int32_t ItsPeriod = 0;
    bool LowLoadMode = false;
    int32_t ItsLoadRate = 0;
    bool ItsLoadStatus = false;
    bool ForceSyncFlag = false;
    fw::Ref<PeriodicThread> ItsPeriodicThread;
    bool ItsThreadMode = false;
    int32_t ItsStatus = StatusStopped;
    int32_t ItsSuspendCounter = 0;

private:
    void RaiseTick();

    // A poll on the thread and the operations called from elsewhere never interleave. Recursive, because a
    // PeriodicAction handler may call TimerStop, TimerStart or TimerSync from inside the poll.
    mutable std::recursive_mutex lock_;
};
