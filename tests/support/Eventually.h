// Waits for a condition that another thread makes true; gives up after five seconds.
#pragma once

#include <chrono>
#include <thread>

template <class F>
bool Eventually(F condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
