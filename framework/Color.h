// A 24-bit RGB colour.
#pragma once

#include <cstdint>

namespace fw {

class Color {
public:
    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b) : red_(r), green_(g), blue_(b) {}

    constexpr uint8_t Red() const { return red_; }
    constexpr uint8_t Green() const { return green_; }
    constexpr uint8_t Blue() const { return blue_; }
    // 0xRRGGBB.
    constexpr uint32_t Value() const { return (uint32_t{red_} << 16) | (uint32_t{green_} << 8) | blue_; }
    // The HSV value: the largest component on a scale of 0.0 to 1.0.
    constexpr double Brightness() const {
        uint8_t m = red_ > green_ ? red_ : green_;
        if (blue_ > m) m = blue_;
        return m / 255.0;
    }
    constexpr bool operator==(const Color&) const = default;

private:
    uint8_t red_ = 0, green_ = 0, blue_ = 0;
};

constexpr Color RGB(int r, int g, int b) {
    return Color(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// From 0xRRGGBB, the form of the window layouts' colour constants.
constexpr Color ColorFromValue(uint32_t v) {
    return Color((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

}  // namespace fw
