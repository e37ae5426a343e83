// Big-endian memory blocks and the conversion to the Mac Japanese encoding.
#include <gtest/gtest.h>

#include "framework/Encodings.h"
#include "framework/MemoryBlock.h"
#include "framework/OutOfBoundsException.h"

using namespace fw;

// The 16-bit write fills bytes 0 and 1 and the 32-bit write bytes 2 to 5, high byte first, so -2
// becomes FF FE, and reading them back gives the signed numbers rather than 65534 and an unsigned
// value.
TEST(MemoryBlock, NumbersAreBigEndianAndSigned) {
    MemoryBlock block(70);
    EXPECT_EQ(block.Size(), 70);
    block.Int16Value(0, -2);
    block.Int32Value(2, -123456789);
    EXPECT_EQ(block.Byte(0), 0xFF);
    EXPECT_EQ(block.Byte(1), 0xFE);
    EXPECT_EQ(block.Byte(2), 0xF8);  // -123456789 = 0xF8A432EB
    EXPECT_EQ(block.Byte(5), 0xEB);
    EXPECT_EQ(block.Int16Value(0), -2);
    EXPECT_EQ(block.Int32Value(2), -123456789);
}

// The string field at 7 with length 3 fills the last three bytes: longer text is cut and shorter
// text is padded with zero bytes. A 32-bit read at 7 would need bytes 7 to 10, one past the end,
// so it throws.
TEST(MemoryBlock, StringsAreCutAndAccessOutsideThrows) {
    MemoryBlock block(10);
    block.StringValue(7, 3, "abcdef");
    EXPECT_EQ(block.StringValue(7, 3), "abc");
    block.StringValue(7, 3, "x");
    EXPECT_EQ(block.StringValue(7, 3), std::string("x\0\0", 3));
    EXPECT_THROW(block.Int32Value(7), OutOfBoundsException);
    EXPECT_THROW(block.Byte(10), OutOfBoundsException);
    EXPECT_THROW(block.Byte(-1, 0), OutOfBoundsException);
    EXPECT_THROW(block.StringValue(8, 3), OutOfBoundsException);
}

// Kana and kanji become two bytes each, the wave dash becomes 81 60, ASCII passes through, and a
// missing character or a byte that is not UTF-8 each becomes one question mark.
TEST(ConvertEncoding, MacJapaneseIsShiftJisWithTheMacWaveDash) {
    struct Case {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"ひそもりの設定", "\x82\xD0\x82\xBB\x82\xE0\x82\xE8\x82\xCC\x90\xDD\x92\xE8"},
        {"〜", "\x81\x60"},
        {"HsoK_1", "HsoK_1"},
        {"a😀b", "a?b"},     // a character that Shift_JIS lacks
        {"x\xFFy", "x?y"},  // a byte that is not UTF-8
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(ConvertEncoding(c.text, Encodings::MacJapanese()), c.bytes) << c.text;
    // Converting to UTF-8 leaves UTF-8 text as it is.
    EXPECT_EQ(ConvertEncoding("ひ", Encodings::UTF8()), "ひ");
}
