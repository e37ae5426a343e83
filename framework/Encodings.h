// The text encodings that the system names.
#pragma once

#include "framework/TextEncoding.h"

namespace fw {

class Encodings {
public:
    static TextEncoding UTF8();
    // Shift_JIS as glibc knows it: its wave dash is U+301C, as on the Mac, not the fullwidth tilde of CP932.
    static TextEncoding MacJapanese();
};

}  // namespace fw
