// The driver of a PeriodicTimer in thread mode: a busy loop that polls the timer about once a millisecond.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/Ref.h"
#include "framework/Thread.h"

class PeriodicTimer;

// The thread holds its timer without owning it: the timer owns the thread, so dropping the timer ends both
// (the timer stops the loop and waits for it), and no reference cycle keeps a forgotten timer polling.
class PeriodicThread : public fw::Thread {
public:
    PeriodicThread() = default;

    void Event_Run() override;
    virtual std::string VersionInfo() const;
    virtual void SetOwner(const fw::Ref<PeriodicTimer>& owner);
    virtual void StopThread();

protected:
    std::weak_ptr<PeriodicTimer> ItsOwner;
    double ItsLastTime = 0.0;
    double ItsNextTime = 0.0;
    std::atomic<bool> ItsEndFlag{false};

private:
    void Trigger();

    // Guards ItsOwner and the stop request against the body, which reads them from its own thread.
    std::mutex lock_;
    bool hasOwner_ = false;
    // The last run that StopThread aimed at (it stops every run up to it): a stop that comes before that
    // run's body has begun still ends it, instead of being overwritten by the body's start.
    uint64_t stopFor_ = 0;
};
