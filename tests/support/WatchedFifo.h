// A FIFO that no test can hang on. The test beats while it makes progress; when it has not beaten for a grace
// period and some reader has the FIFO open or waits to open it, that reader is counted as blocked and let go
// (a writer comes and goes, so it reads an end of file). From then on every reader is let go at once, so
// code that blocks on the FIFO fails its test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class WatchedFifo {
public:
    explicit WatchedFifo(std::string path, std::chrono::milliseconds grace = std::chrono::milliseconds(700))
        : path_(std::move(path)), grace_(grace) {
        Beat();
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) watcher_ = std::thread([this] { Watch(); });
    }
    ~WatchedFifo() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool Made() const { return made_; }
    // The test is making progress.
    void Beat() { lastBeat_ = Now(); }
    // How many readers were found blocked on the FIFO.
    int Blocked() const { return blocked_; }

private:
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // A non-blocking open for writing succeeds only while some reader has the FIFO open or waits to; nothing
    // is opened once the test has put something else in the FIFO's place.
    int OpenWriter() const {
        struct stat st {};
        if (::lstat(path_.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return -1;
        return ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    }

    void Watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (blocked_ == 0 && Now() - lastBeat_ < grace_.count()) continue;
            int writer = OpenWriter();
            if (writer < 0) continue;
            ++blocked_;
            ::close(writer);
        }
    }

    std::string path_;
    std::chrono::milliseconds grace_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> blocked_{0};
    std::atomic<int64_t> lastBeat_{0};
    std::thread watcher_;
};
