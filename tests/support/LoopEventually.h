// Turns the event loop until a condition holds; gives up after five seconds. For what the loop itself makes
// true (a timer's action, a window's answer), where a fixed time may pass without it on a busy machine.
#pragma once

#include <chrono>

#include "framework/Platform.h"

template <class F>
bool LoopEventually(F condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        fw::Platform::ProcessEvents(5);
    }
    return true;
}
