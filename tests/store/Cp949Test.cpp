#include "store/Cp949.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

// Pairs that must convert both ways, byte for byte.
TEST(Cp949, ConvertsBothWays)
{
    struct Case {
        std::string cp949;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"F_PART U1", "F_PART U1"},
        {"\xB0\xA1\xB3\xAA\xB4\xD9", "가나다"},                   // KS X 1001 Hangul
        {"\xC1\xB6\xB4\xDE\xC3\xBB (m2)", "조달청 (m2)"},          // mixed with ASCII
        {"\xB0\x41", "캚"},                                       // extended Hangul, ASCII trail byte
        {"\xA2\xE6", "€"},                                       // the Euro sign CP949 added
        {std::string("a\0b", 3), std::string("a\0b", 3)},        // NUL is a byte like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string error;
        EXPECT_EQ(cp949::ToUtf8(c.cp949, &error), c.utf8) << error;
        EXPECT_EQ(cp949::FromUtf8(c.utf8, &error), c.cp949) << error;
        EXPECT_TRUE(cp949::IsValid(c.cp949));
    }
}

// Damaged bytes are refused with the place and the byte, and the lossy reading marks each of them
// while keeping everything around it.
TEST(Cp949, InvalidBytesReportedAndReplacedOneByOne)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string errorPart;
        std::string lossy;
    };
    const Case cases[] = {
        {"byte outside CP949", "AB\x80" "C", "byte 0x80 at offset 2", "AB" + kReplacement + "C"},
        {"0xFF", "\xB0\xA1\xFF", "byte 0xFF at offset 2", "가" + kReplacement},
        // 0xC9A1 is unassigned; alone, 0xA1 before "." is no character either.
        {"user-defined area", "\xC9\xA1.", "byte 0xC9 at offset 0", kReplacement + kReplacement + "."},
        {"lead byte with blank after it", "\xB0 \xB0\xA1", "byte 0xB0 at offset 0", kReplacement + " 가"},
        {"lead byte at the end", "\xB0\xA1\xB0", "0xB0 at offset 2", "가" + kReplacement},
        // glibc consumes this pair whole before it calls it invalid; the fault is still its lead.
        {"pair iconv consumes, at the end", "A\xA2\xE8", "byte 0xA2 at offset 1", "A" + kReplacement + kReplacement},
        {"pair iconv consumes, text after it", "\xA2\xE8" "B", "byte 0xA2 at offset 0",
         kReplacement + kReplacement + "B"},
        {"fuzzer's find", "\x16\xBB\x21\xA2\xE8", "byte 0xBB at offset 1",
         "\x16" + kReplacement + "!" + kReplacement + kReplacement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(cp949::ToUtf8(c.bytes, &error).has_value());
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        EXPECT_FALSE(cp949::IsValid(c.bytes));
        EXPECT_EQ(cp949::ToUtf8Lossy(c.bytes), c.lossy);
    }
}

TEST(Cp949, CharactersOutsideCp949AndBrokenUtf8Refused)
{
    struct Case {
        std::string utf8;
        std::string errorPart;
    };
    const Case cases[] = {
        {"공사 😀", "U+1F600) at offset 7 has no CP949 code"},
        {"가们", "U+4EEC) at offset 3"}, // simplified Chinese
        {"a\xC2\xA0" "b", "U+00A0) at offset 1"}, // no-break space
        {"가\xFF", "invalid UTF-8 byte 0xFF at offset 3"},
        {"가\xED\xA0\x80", "invalid UTF-8 byte 0xED at offset 3"}, // a surrogate
        {"가\xEA\xB0", "incomplete UTF-8 sequence at offset 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string error;
        EXPECT_FALSE(cp949::FromUtf8(c.utf8, &error).has_value());
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
}

TEST(Cp949, CutToWidthKeepsTwoByteCharactersWhole)
{
    struct Case {
        std::string bytes;
        std::size_t width;
        std::string expected;
    };
    const std::string ga = "\xB0\xA1";
    const std::string na = "\xB3\xAA";
    const Case cases[] = {
        {ga + na, 3, ga},
        {ga + na, 4, ga + na},
        {"A" + ga, 2, "A"},
        {"A" + ga + "B", 3, "A" + ga},
        // The trail byte 0xA1 lies in the lead byte range: only a walk from the start knows the
        // fourth byte ends a character.
        {ga + ga + na, 4, ga + ga},
        {ga + ga + na, 5, ga + ga},
        {"\xB0\x41\xB0\x41", 3, "\xB0\x41"},
        {ga, 0, ""},
        {"ABC", 10, "ABC"},
        {"A\xB0", 5, "A\xB0"}, // nothing to cut: a damaged end stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes) + " to " + std::to_string(c.width));
        EXPECT_EQ(cp949::CutToWidth(c.bytes, c.width), c.expected);
    }
}

} // namespace
