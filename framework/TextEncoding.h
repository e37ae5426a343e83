// A text encoding by its iconv name, and the conversion of UTF-8 text into it.
#pragma once

#include <string>

namespace fw {

class TextEncoding {
public:
    explicit TextEncoding(std::string iconvName) : iconvName_(std::move(iconvName)) {}
    const std::string& IconvName() const { return iconvName_; }
    bool operator==(const TextEncoding&) const = default;

private:
    std::string iconvName_;
};

// The UTF-8 text in the given encoding; a character that the encoding lacks (or a byte that is not UTF-8)
// becomes "?", so the result never stops short.
std::string ConvertEncoding(const std::string& text, const TextEncoding& encoding);

}  // namespace fw
