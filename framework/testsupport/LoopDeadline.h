// A bound on a run of the event loop, for tests whose run ends only when the code under test does its part
// (a quit, a close): while the object lives, once the bound has passed, the action runs once from whichever
// loop turns then, the main one or a modal window's, so a test that would hang fails instead.
#pragma once

#include <functional>
#include <memory>

namespace fw {

class LoopDeadline {
public:
    LoopDeadline(int milliseconds, std::function<void()> action);
    ~LoopDeadline();
    LoopDeadline(const LoopDeadline&) = delete;
    LoopDeadline& operator=(const LoopDeadline&) = delete;

    bool Passed() const { return *passed_; }

private:
    struct Timer;
    std::shared_ptr<bool> passed_ = std::make_shared<bool>(false);
    std::unique_ptr<Timer> timer_;
};

}  // namespace fw
