// Byte blocks in the byte order of the Mac file specifications: big-endian.
#include "framework/MemoryBlock.h"

#include <algorithm>
#include <cstring>

#include "framework/OutOfBoundsException.h"

namespace fw {

// A size of 0 is allowed and gives a block in which any access of one or more bytes throws.
MemoryBlock::MemoryBlock(int32_t size) {
    if (size < 0) throw OutOfBoundsException("negative memory block size");
    bytes_.assign(static_cast<size_t>(size), 0);
}

// The sum is taken in 64 bits so that an offset near the int32 limit cannot wrap. In an 8-byte
// block, offset 4 with length 4 passes, offset 6 with length 4 throws, and length 0 at offset 8
// passes.
void MemoryBlock::Check(int32_t offset, int32_t length) const {
    if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > Size())
        throw OutOfBoundsException("memory block access out of range");
}

uint8_t MemoryBlock::Byte(int32_t offset) const {
    Check(offset, 1);
    return bytes_[static_cast<size_t>(offset)];
}

void MemoryBlock::Byte(int32_t offset, uint8_t value) {
    Check(offset, 1);
    bytes_[static_cast<size_t>(offset)] = value;
}

int16_t MemoryBlock::Int16Value(int32_t offset) const {
    Check(offset, 2);
    auto o = static_cast<size_t>(offset);
    // High byte first; the cast to int16_t reads FF FE as -2.
    return static_cast<int16_t>((bytes_[o] << 8) | bytes_[o + 1]);
}

void MemoryBlock::Int16Value(int32_t offset, int16_t value) {
    Check(offset, 2);
    auto o = static_cast<size_t>(offset);
    // Going through uint16_t stores negatives in two's complement: -2 becomes FF FE.
    auto v = static_cast<uint16_t>(value);
    bytes_[o] = static_cast<uint8_t>(v >> 8);
    bytes_[o + 1] = static_cast<uint8_t>(v);
}

int32_t MemoryBlock::Int32Value(int32_t offset) const {
    Check(offset, 4);
    auto o = static_cast<size_t>(offset);
    // Each byte is widened to uint32_t before shifting, so the shift by 24 never reaches the sign
    // bit of an int.
    uint32_t v = (uint32_t{bytes_[o]} << 24) | (uint32_t{bytes_[o + 1]} << 16) |
                 (uint32_t{bytes_[o + 2]} << 8) | bytes_[o + 3];
    return static_cast<int32_t>(v);
}

void MemoryBlock::Int32Value(int32_t offset, int32_t value) {
    Check(offset, 4);
    auto o = static_cast<size_t>(offset);
    auto v = static_cast<uint32_t>(value);
    // i = 0 writes the top byte (shift 24), and i = 3 the lowest byte (shift 0).
    for (size_t i = 0; i < 4; ++i) bytes_[o + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::string MemoryBlock::StringValue(int32_t offset, int32_t length) const {
    Check(offset, length);
    // The bytes come back as they are, zeros included; nothing is cut at a zero.
    return std::string(reinterpret_cast<const char*>(bytes_.data()) + offset, static_cast<size_t>(length));
}

void MemoryBlock::StringValue(int32_t offset, int32_t length, const std::string& value) {
    Check(offset, length);
    // Like the platform's string field: the value is cut to the length, the rest is filled with zeros.
    auto n = std::min(value.size(), static_cast<size_t>(length));
    // "abc" into length 5 gives 61 62 63 00 00, and "abcdef" into length 3 keeps "abc".
    std::memcpy(bytes_.data() + offset, value.data(), n);
    std::memset(bytes_.data() + offset + n, 0, static_cast<size_t>(length) - n);
}

}  // namespace fw
