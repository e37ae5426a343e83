// Conversion of UTF-8 text with iconv.
#include "framework/TextEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "framework/IOException.h"

namespace fw {
namespace {

// Bytes in the sequence its lead byte announces; a continuation or invalid byte counts as 1, so a
// skip always moves forward.
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::string ConvertEncoding(const std::string& text, const TextEncoding& encoding) {
    // A UTF-8 target needs no conversion: the text is returned as given.
    if (encoding.IconvName() == "UTF-8") return text;
    iconv_t cd = ::iconv_open(encoding.IconvName().c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw IOException("unknown text encoding " + encoding.IconvName());
    std::string out;
    // iconv takes a non-const input pointer, so the text is copied first.
    std::string in = text;
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (r != static_cast<size_t>(-1)) continue;
        // E2BIG only means the 256-byte buffer filled; it was appended above, so the loop calls
        // again with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ or a sequence cut at the end: one character becomes "?" and the conversion goes on.
        out.push_back('?');
        // The lead byte decides how far to skip, capped at what input is left.
        size_t skip = std::min(inLeft, Utf8SequenceLength(static_cast<unsigned char>(*inPtr)));
        inPtr += skip;
        inLeft -= skip;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A last call with no input writes any shift sequence the target encoding needs to end the
    // text.
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    ::iconv_close(cd);
    return out;
}

}  // namespace fw
