// The settings string of save number n in the kill test: its length changes from save to save.
#pragma once

#include <string>

// Built by appending: prefixing a temporary string draws a false -Wrestrict from GCC 12 at -O3.
inline std::string KillTestPayload(long n) {
    std::string payload = "6";
    payload += static_cast<char>('A' + n % 9);
    payload.append(static_cast<size_t>(n % 97), 'x');
    payload += std::to_string(n);
    return payload;
}
