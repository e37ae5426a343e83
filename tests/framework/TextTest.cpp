// The byte and character text helpers and number formatting.
#include <gtest/gtest.h>

#include "framework/Text.h"

using namespace fw;

TEST(Text, ByteFunctionsCountBytes) {
    // Len counts 6 characters where LenB counts 14 bytes, so the byte and character functions part
    // ways on this string.
    const std::string s = "ひそもり61";  // 3 x 4 bytes, then 2
    EXPECT_EQ(LenB(s), 14);
    EXPECT_EQ(Len(s), 6);
    // MidB counts from 1. Byte 13 is "6" and byte 14 is "1"; a length that runs past the end is
    // cut short, and a start past the end gives "".
    EXPECT_EQ(MidB(s, 13, 1), "6");
    EXPECT_EQ(MidB(s, 14, 5), "1");
    EXPECT_EQ(MidB(s, 15, 1), "");
    EXPECT_EQ(MidB(s, 13), "61");
    EXPECT_EQ(LeftB(s, 3), "ひ");
    EXPECT_EQ(RightB(s, 5), "り61");
    // RightB(s, 3) takes the last byte of "り" on its own, so byte functions can split a character.
    EXPECT_EQ(RightB(s, 3),
              "\x8A"
              "61");  // bytes, even inside a character
    EXPECT_EQ(RightB("12", 5), "12");
    // Left counts characters, and asking for more than there are returns the whole string.
    EXPECT_EQ(Left(s, 2), "ひそ");
    EXPECT_EQ(Left(s, 10), s);
}

TEST(Text, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"6", 6}, {"2C", 2}, {"C2", 0}, {"", 0}, {" 42x", 42}, {"-3", -3}, {"1.5", 1.5}, {".", 0}};
    for (auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << c.text;
}

TEST(Text, FormatPadsWithZerosAndHexIsUpperCase) {
    // The zeros in the pattern set a minimum width. A number with more digits is not cut, so
    // Format(7, "0") gives "7".
    EXPECT_EQ(Format(5, "000000"), "000005");
    EXPECT_EQ(Format(900001, "000000"), "900001");
    EXPECT_EQ(Format(123, "0000000000"), "0000000123");
    EXPECT_EQ(Format(7, "0"), "7");
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Str(int64_t{12}), "12");
    EXPECT_EQ(Str(3.0), "3");
}

TEST(Text, StrCompModeZeroComparesBytes) {
    EXPECT_EQ(StrComp("61", "61", 0), 0);
    EXPECT_NE(StrComp("a", "A", 0), 0);
    EXPECT_EQ(StrComp("a", "A", 1), 0);
    // The byte comparison counts an embedded NUL as a real byte, and the longer string with the
    // same prefix compares as 1.
    EXPECT_EQ(StrComp(std::string("6\0", 2), "6", 0), 1);
}
