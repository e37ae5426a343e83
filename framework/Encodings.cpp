// The named text encodings.
#include "framework/Encodings.h"

namespace fw {

TextEncoding Encodings::UTF8() {
    return TextEncoding("UTF-8");
}

TextEncoding Encodings::MacJapanese() {
    return TextEncoding("SHIFT_JIS");
}

}  // namespace fw
