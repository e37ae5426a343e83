// Byte and character text helpers.
#include "framework/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fw {
namespace {

// A UTF-8 continuation byte has the bits 10xxxxxx; every other byte starts a code point.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

int32_t LenB(const std::string& s) {
    return static_cast<int32_t>(s.size());
}

std::string LeftB(const std::string& s, int32_t count) {
    if (count <= 0) return {};
    // A count past the end gives the whole string.
    return s.substr(0, std::min<size_t>(static_cast<size_t>(count), s.size()));
}

std::string MidB(const std::string& s, int32_t start) {
    if (start < 1) start = 1;
    // Start is clamped up to 1; a start past the last byte gives empty, e.g. MidB("abc", 4) is ""
    // while MidB("abc", 3) is "c".
    if (static_cast<size_t>(start - 1) >= s.size()) return {};
    return s.substr(static_cast<size_t>(start - 1));
}

std::string MidB(const std::string& s, int32_t start, int32_t count) {
    if (count <= 0) return {};
    if (start < 1) start = 1;
    if (static_cast<size_t>(start - 1) >= s.size()) return {};
    // substr trims a count that runs past the end, so MidB("abc", 2, 10) is "bc".
    return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

std::string RightB(const std::string& s, int32_t count) {
    if (count <= 0) return {};
    size_t n = std::min<size_t>(static_cast<size_t>(count), s.size());
    // E.g. RightB("abcd", 2) takes from offset 2, giving "cd".
    return s.substr(s.size() - n);
}

int32_t Len(const std::string& s) {
    // Counts lead bytes only, so a two-byte "é" counts as 1 and a stray continuation byte counts
    // as none.
    int32_t n = 0;
    for (unsigned char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::string Left(const std::string& s, int32_t count) {
    if (count <= 0) return {};
    int32_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
            // Cuts at the lead byte of character count+1, so no character is split: Left("aéb", 2)
            // stops at 'b' and gives "aé"; with fewer characters all of s returns.
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

double Val(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            digits = true;
        }
    }
    // A digit is needed before or after the point, so ".", "-" or "abc" give 0.
    if (!digits) return 0.0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // An exponent counts only with a digit after the e and its sign; "2e+" reads as 2 because
        // i stays before the e.
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    // Only the scanned prefix reaches strtod, so "12abc" gives 12 and "0x10" gives 0.
    return std::strtod(s.substr(start, i - start).c_str(), nullptr);
}

std::string Str(int64_t value) {
    return std::to_string(value);
}

std::string Str(double value) {
    // Whole values below 1e15 in size print as integers (3.0 gives "3"); the bound keeps the int64
    // cast in range, and other values use to_chars' shortest round-trip form.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<int64_t>(value));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string Format(double value, const std::string& pattern) {
    int zeros = 0;
    for (char c : pattern)
        if (c == '0') ++zeros;
    bool negative = value < 0;
    auto whole = static_cast<long long>(std::llround(std::fabs(value)));
    std::string digits = std::to_string(whole);
    if (static_cast<int>(digits.size()) < zeros)
        digits.insert(0, static_cast<size_t>(zeros) - digits.size(), '0');
    return negative && whole != 0 ? "-" + digits : digits;
}

std::string Hex(int64_t value) {
    char buf[32];
    // Negative values print their two's-complement bits, e.g. -1 gives sixteen F's.
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
    return buf;
}

int32_t StrComp(const std::string& a, const std::string& b, int32_t mode) {
    if (mode == 0) {
        int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // Mode 0 ranks "Abc" before "aBC" (-1) since 'A' is 65 and 'a' 97; here both become "abc" and
    // give 0.
    int c = lower(a).compare(lower(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace fw
