/*
 * Checks the cover's amount lines: the words name each digit with 십, 백 and 천 inside a four-digit
 * group and 만, 억 and 조 between groups, ending in 원정, and the figures group digits by commas in
 * parentheses. Zero leaves both lines bare, 12.5 rounds to 13, and negative amounts or amounts of
 * 10^16 and more give no words.
 */
#include "reports/model/KoreanAmount.h"
#include "store/Cp949.h"

#include <gtest/gtest.h>

using namespace reports;

TEST(KoreanAmount, CoverLines)
{
    struct Case {
        long double amount;
        const char* words;
        const char* figures;
    };
    const Case cases[] = {
        {1, "일 원정", "(1 \\)"},
        {10, "일십 원정", "(10 \\)"},
        {11, "일십일 원정", "(11 \\)"},
        {1000, "일천 원정", "(1,000 \\)"},
        {10000, "일만 원정", "(10,000 \\)"},
        {10001, "일만일 원정", "(10,001 \\)"},
        {100000000, "일억 원정", "(100,000,000 \\)"},
        {123456789, "일억이천삼백사십오만육천칠백팔십구 원정", "(123,456,789 \\)"},
        {1500000000, "일십오억 원정", "(1,500,000,000 \\)"},
        {2030000000000.0L, "이조삼백억 원정", "(2,030,000,000,000 \\)"},
        {0, " 원정", "( \\)"},
        {12.5L, "일십삼 원정", "(13 \\)"},
        {9999999999999999.0L, "구천구백구십구조구천구백구십구억구천구백구십구만구천구백구십구 원정",
         "(9,999,999,999,999,999 \\)"},
    };
    for (const Case& c : cases) {
        // The words line comes back in CP949 and is turned into UTF-8 to compare with the
        // literals.
        EXPECT_EQ(cp949::ToUtf8(CoverWordsLine(c.amount)).value(), c.words) << static_cast<double>(c.amount);
        EXPECT_EQ(CoverFiguresLine(c.amount), c.figures) << static_cast<double>(c.amount);
    }
}

TEST(KoreanAmount, OutsideTheRangeGivesNoWords)
{
    for (long double amount : {-5.0L, 1e16L, 1e20L})
        EXPECT_EQ(AmountInWords(amount), "") << static_cast<double>(amount);
}
