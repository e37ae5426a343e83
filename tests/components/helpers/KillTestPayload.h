// The settings string of save number n in the kill test: its length changes from save to save.
#pragma once

#include <string>

inline std::string KillTestPayload(long n) {
    return "6" + std::string(1, static_cast<char>('A' + n % 9)) +
           std::string(static_cast<size_t>(n % 97), 'x') + std::to_string(n);
}
