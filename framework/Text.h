// Text helpers: byte functions count bytes, character functions count code points; positions are 1-based.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

int32_t LenB(const std::string& s);
std::string LeftB(const std::string& s, int32_t count);
std::string MidB(const std::string& s, int32_t start);
std::string MidB(const std::string& s, int32_t start, int32_t count);
std::string RightB(const std::string& s, int32_t count);

// Characters are UTF-8 code points.
int32_t Len(const std::string& s);
std::string Left(const std::string& s, int32_t count);

// The decimal number at the start of the text (after leading blanks); 0 when there is none.
double Val(const std::string& s);
// Whole numbers without a fraction, others in the shortest form that reads back the same.
std::string Str(double value);
std::string Str(int64_t value);
// Patterns of '0' and '#' digits, e.g. "000000" for six digits with leading zeros.
std::string Format(double value, const std::string& pattern);
// Upper-case hexadecimal without leading zeros.
std::string Hex(int64_t value);
// Mode 0 compares bytes; other modes ignore ASCII letter case. Returns -1, 0 or 1.
int32_t StrComp(const std::string& a, const std::string& b, int32_t mode);

}  // namespace fw
