// A thread of the system's own: Run starts the body (Event_Run) on a thread of the operating system.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/Event.h"

namespace fw {

class Thread : public std::enable_shared_from_this<Thread> {
public:
    Thread() = default;
    // Waits for a run that is still going (from the thread itself it lets the thread end on its own).
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the body on a new thread. While a run is still going, the next run starts right after it has
    // ended (several such calls make one run); so Run may be called from the body itself.
    // A thread held by a Ref keeps itself alive until its run ends.
    void Run();
    // True from Run until the last requested run has ended.
    bool IsRunning() const;
    // Waits until the thread has ended; from the thread itself it returns at once.
    void Wait();

    // Kept for the holder only: the operating system's threads are preemptive and std::thread offers no
    // portable priority, so the value changes no scheduling.
    int32_t Priority() const { return priority_.load(); }
    void Priority(int32_t p) { priority_ = p; }

    // Gives the processor to another thread that is ready.
    static void YieldNow();

    // The body; by default it raises RunEvent.
    virtual void Event_Run() { RunEvent.Raise(*this); }
    Event<void(Thread&)> RunEvent;

protected:
    // Runs requested so far, and the number of the run now executing (read from the body).
    uint64_t RunsRequested() const;
    uint64_t CurrentRun() const;

private:
    void Main();

    mutable std::mutex lock_;
    std::condition_variable ended_;
    std::thread thread_;
    bool running_ = false;
    uint64_t requested_ = 0;
    uint64_t current_ = 0;
    std::atomic<int32_t> priority_{0};
};

}  // namespace fw
