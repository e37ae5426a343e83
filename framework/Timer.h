// A timer held by a window like a control: it raises Action every Period milliseconds while its Mode says so.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/Control.h"
#include "framework/Event.h"

namespace fw {

class Timer : public Control {
public:
    enum ModeKind : int32_t { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

    // A new timer is off (Mode 0) with a period of 1000 ms: nothing fires until the holder sets Mode.
    Timer();
    ~Timer() override;

    // 0 off, 1 once (back to 0 when it fires), 2 repeating; setting 1 or 2 (re)starts the period.
    int32_t Mode() const { return mode_.load(); }
    void Mode(int32_t m);
    // Milliseconds between actions (at least 1 is used); a change takes effect at once on a running timer.
    int32_t Period() const { return period_.load(); }
    void Period(int32_t ms);

    // Called on the thread that made the timer, from its event loop.
    virtual void Event_Action() { Action.Raise(*this); }
    Event<void(Timer&)> Action;

    struct Impl;

private:
    void Apply();
    void Fire();

    std::unique_ptr<Impl> impl_;
    std::atomic<int32_t> mode_{ModeOff};
    std::atomic<int32_t> period_{1000};
};

}  // namespace fw
