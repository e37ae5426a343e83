// Numbers, the random source and the clock.
#include "framework/Numbers.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

namespace fw {
namespace {

// Rnd and Microseconds share this state under one mutex. A replacement function, when set, is used
// instead of the engine or the steady clock, and the engine is seeded once from random_device.
struct Sources {
    std::mutex lock;
    std::function<double()> rnd;
    std::function<double()> clock;
    std::mt19937_64 engine{std::random_device{}()};
};

Sources& sources() {
    static Sources s;
    return s;
}

}  // namespace

double Floor(double v) {
    return std::floor(v);
}
double Abs(double v) {
    return std::fabs(v);
}
double Max(double a, double b) {
    return a > b ? a : b;
}

// The lock is held while a replacement runs, so a replacement must not call Rnd or SetRndSource.
// The default keeps the top 53 of the engine's 64 bits: at most 2^53 - 1, times 2^-53, stays below
// 1.
double Rnd() {
    auto& s = sources();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.rnd) return s.rnd();
    // 53 random bits make every double in [0, 1) on the grid equally likely, on every platform.
    return static_cast<double>(s.engine() >> 11) * 0x1.0p-53;
}

void SetRndSource(std::function<double()> source) {
    auto& s = sources();
    std::lock_guard<std::mutex> guard(s.lock);
    s.rnd = std::move(source);
}

double Microseconds() {
    auto& s = sources();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.clock) return s.clock();
    }
    // Only the replacement is read under the lock. The steady clock's epoch is unspecified, so
    // only differences between calls mean anything, and dividing nanoseconds by 1000 keeps the
    // fraction.
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) / 1000.0;
}

void SetMicrosecondsClock(std::function<double()> clock) {
    auto& s = sources();
    std::lock_guard<std::mutex> guard(s.lock);
    s.clock = std::move(clock);
}

}  // namespace fw
