// Framework threads: the body on its own thread, queued runs, and ending cleanly when the object goes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "framework/Ref.h"
#include "framework/Thread.h"
#include "tests/support/Eventually.h"

namespace {}  // namespace

// The body runs through RunEvent on another thread, and a Priority set before Run still reads back
// the same after the run ends.
TEST(Thread, RunRaisesTheBodyOnAnotherThread) {
    auto thread = fw::New<fw::Thread>();
    // The id is atomic because the body thread writes it and the test thread reads it.
    std::atomic<std::thread::id> bodyThread{};
    thread->RunEvent.Attach([&](fw::Thread&) { bodyThread = std::this_thread::get_id(); });
    thread->Priority(10);
    thread->Run();
    thread->Wait();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_NE(bodyThread.load(), std::thread::id{});
    EXPECT_NE(bodyThread.load(), std::this_thread::get_id());
    EXPECT_EQ(thread->Priority(), 10);
}

// Two Run calls made while a body is running add up to one more run, not two: runs ends at 2, not
// 3. An overlaps count of 0 shows runs never go at the same time.
TEST(Thread, RunsAskedForWhileOneIsGoingMakeOneMoreRunAfterIt) {
    auto thread = fw::New<fw::Thread>();
    std::atomic<bool> release{false};
    std::atomic<int> runs{0}, inside{0}, overlaps{0};
    thread->RunEvent.Attach([&](fw::Thread&) {
        if (inside.fetch_add(1) != 0) ++overlaps;
        ++runs;
        while (!release) fw::Thread::YieldNow();
        --inside;
    });
    thread->Run();
    // Without this wait the Run calls could come before the first body had even started.
    ASSERT_TRUE(Eventually([&] { return runs.load() == 1; }));
    thread->Run();
    thread->Run();
    release = true;
    thread->Wait();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(overlaps.load(), 0);
}

TEST(Thread, TheBodyMayAskForTheNextRunItself) {
    auto thread = fw::New<fw::Thread>();
    std::atomic<int> runs{0};
    thread->RunEvent.Attach([&](fw::Thread& self) {
        // A Run called from inside the body queues a second run after this one ends.
        if (++runs == 1) self.Run();
    });
    thread->Run();
    // After both runs end the thread is idle, and the Run below shows it can start again.
    ASSERT_TRUE(Eventually([&] { return runs.load() == 2 && !thread->IsRunning(); }));
    thread->Run();  // a thread that has ended runs again
    thread->Wait();
    EXPECT_EQ(runs.load(), 3);
}

TEST(Thread, AThreadDroppedWhileRunningLivesUntilItsRunEnds) {
    auto thread = fw::New<fw::Thread>();
    // The weak pointer watches the thread's lifetime without keeping it alive.
    std::weak_ptr<fw::Thread> watch = thread.Shared();
    std::atomic<bool> release{false}, started{false};
    thread->RunEvent.Attach([&](fw::Thread&) {
        started = true;
        while (!release) fw::Thread::YieldNow();
    });
    thread->Run();
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
    thread = nullptr;
    // The running body keeps the thread alive even after the test's only Ref is dropped.
    EXPECT_FALSE(watch.expired());
    release = true;
    // Once the run ends, nothing holds the thread any more and it goes away.
    EXPECT_TRUE(Eventually([&] { return watch.expired(); }));
}

TEST(Thread, AThreadThatIsNotSharedIsJoinedWhenItGoes) {
    std::atomic<bool> finished{false};
    {
        // A plain object that is not held by a Ref: going out of scope waits for the body, so
        // finished is already true when the scope closes.
        fw::Thread thread;
        thread.RunEvent.Attach([&](fw::Thread&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished = true;
        });
        thread.Run();
    }
    EXPECT_TRUE(finished.load());
}

// The exception does not escape the thread. Its message goes to standard error, and the run ends,
// so IsRunning is false after Wait.
TEST(Thread, AnExceptionFromTheBodyIsReportedAndEndsTheRun) {
    auto thread = fw::New<fw::Thread>();
    thread->RunEvent.Attach([](fw::Thread&) { throw std::runtime_error("body failed"); });
    testing::internal::CaptureStderr();
    thread->Run();
    thread->Wait();
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_NE(report.find("body failed"), std::string::npos);
}
