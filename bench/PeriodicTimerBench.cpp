// The game clock on the real event loop for 10 s (ticks, lateness, drift, CPU), then the cost of one poll.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "components/PeriodicTimer.h"
#include "framework/Numbers.h"
#include "framework/Platform.h"
#include "framework/Timer.h"

namespace {

class ClockProbe : public PeriodicTimer {
public:
    double StartTime() const { return LastTime; }
    void Poll() { TimingTest(); }
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void RunGameClock() {
    constexpr int32_t Period = 20, Interval = 100;
    constexpr int RunMs = 10'000;
    auto timer = fw::New<ClockProbe>();
    std::vector<double> lateness;  // microseconds behind each tick's due time
    double start = 0;
    timer->PeriodicAction.Attach([&](PeriodicTimer&, int32_t) {
        double due = start + Interval * 1000.0 * static_cast<double>(lateness.size() + 1);
        lateness.push_back(fw::Microseconds() - due);
    });
    timer->Setup(Period, Interval);
    double cpu0 = CpuSeconds();
    double wall0 = fw::Microseconds();
    timer->TimerStart(0);
    start = timer->StartTime();
    // The application's own loop, ended a little over 10 s later so that the poll after the hundredth due
    // time comes inside the run.
    auto stop = fw::New<fw::Timer>();
    stop->Action.Attach([](fw::Timer&) { fw::Platform::Quit(0); });
    stop->Period(RunMs + Period + 5);
    stop->Mode(fw::Timer::ModeSingle);
    fw::Platform::RunEventLoop();
    double wall = (fw::Microseconds() - wall0) / 1e6;
    double cpu = CpuSeconds() - cpu0;
    timer->TimerStop();

    std::printf("game clock, Setup(%d, %d), %.2f s on the Qt event loop, empty handler\n", Period, Interval,
                wall);
    std::printf("  ticks:              %zu (expected %d)\n", lateness.size(), RunMs / Interval);
    if (!lateness.empty()) {
        double worst = *std::max_element(lateness.begin(), lateness.end());
        double sum = 0;
        for (double l : lateness) sum += l;
        std::printf("  lateness worst:     %.2f ms\n", worst / 1000.0);
        std::printf("  lateness mean:      %.2f ms\n", sum / static_cast<double>(lateness.size()) / 1000.0);
        std::printf("  last tick late by:  %.2f ms (first %.2f ms)\n", lateness.back() / 1000.0,
                    lateness.front() / 1000.0);
        std::printf("  drift after %zu ticks: %+.3f ms\n", lateness.size(),
                    (lateness.back() - lateness.front()) / 1000.0);
    }
    std::printf("  CPU:                %.2f %% of one core (%.3f s)\n\n", 100.0 * cpu / wall, cpu);
}

// A poll that finds no tick due: what the game clock costs four times out of five.
void BM_PollWithoutTick(benchmark::State& state) {
    auto timer = fw::New<ClockProbe>();
    timer->Setup(20, 1'000'000);
    timer->TimerStart(0);
    timer->Mode(0);  // polled by hand only
    for (auto _ : state) timer->Poll();
    timer->TimerStop();
}
BENCHMARK(BM_PollWithoutTick);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    fw::Platform::Init(qtArgc, argv);
    RunGameClock();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
