// A block of bytes of fixed size with big-endian access to its numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fw {

class MemoryBlock {
public:
    explicit MemoryBlock(int32_t size);

    int32_t Size() const { return static_cast<int32_t>(bytes_.size()); }

    // Offsets count bytes from 0; an access that reaches outside the block throws OutOfBoundsException.
    uint8_t Byte(int32_t offset) const;
    void Byte(int32_t offset, uint8_t value);
    int16_t Int16Value(int32_t offset) const;
    void Int16Value(int32_t offset, int16_t value);
    int32_t Int32Value(int32_t offset) const;
    void Int32Value(int32_t offset, int32_t value);
    std::string StringValue(int32_t offset, int32_t length) const;
    void StringValue(int32_t offset, int32_t length, const std::string& value);

private:
    void Check(int32_t offset, int32_t length) const;

    std::vector<uint8_t> bytes_;
};

}  // namespace fw
