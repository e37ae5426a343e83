// Threads on std::thread: one run at a time, later runs queued behind it, joined when the object goes.
#include "framework/Thread.h"

#include <utility>

#include "framework/Platform.h"

namespace fw {

Thread::~Thread() {
    std::thread t;
    {
        std::lock_guard<std::mutex> guard(lock_);
        t = std::move(thread_);
    }
    if (!t.joinable()) return;
    if (t.get_id() == std::this_thread::get_id()) {
        // The run's last reference went away on the run itself: it touches nothing of this object any more.
        t.detach();
    } else {
        t.join();
    }
}

void Thread::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    ++requested_;
    if (running_) return;  // Main starts the requested run as soon as the current one returns
    if (thread_.joinable()) {
        // The previous run has ended (running_ is false); its thread only has to be collected.
        std::thread previous = std::move(thread_);
        guard.unlock();
        previous.join();
        guard.lock();
        if (running_) return;
    }
    running_ = true;
    std::shared_ptr<Thread> keep = weak_from_this().lock();
    thread_ = std::thread([this, keep = std::move(keep)]() mutable {
        Main();
        keep.reset();  // may end the object; nothing below touches it
    });
}

void Thread::Main() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            current_ = requested_;
        }
        Platform::Guard([this] { Event_Run(); });
        std::lock_guard<std::mutex> guard(lock_);
        if (current_ == requested_) {
            running_ = false;
            ended_.notify_all();
            return;
        }
    }
}

bool Thread::IsRunning() const {
    std::lock_guard<std::mutex> guard(lock_);
    return running_;
}

void Thread::Wait() {
    std::unique_lock<std::mutex> guard(lock_);
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) return;
    ended_.wait(guard, [this] { return !running_; });
}

void Thread::YieldNow() {
    std::this_thread::yield();
}

uint64_t Thread::RunsRequested() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requested_;
}

uint64_t Thread::CurrentRun() const {
    std::lock_guard<std::mutex> guard(lock_);
    return current_;
}

}  // namespace fw
