// Number helpers, the random source and the microsecond clock, both replaceable by tests.
#pragma once

#include <functional>

namespace fw {

double Floor(double v);
double Abs(double v);
double Max(double a, double b);

// A uniform double in [0, 1).
double Rnd();
// Replaces the source of Rnd; nullptr restores the default generator.
void SetRndSource(std::function<double()> source);

// Monotonic time in microseconds.
double Microseconds();
// Replaces the clock of Microseconds; nullptr restores the monotonic clock.
void SetMicrosecondsClock(std::function<double()> clock);

}  // namespace fw
