/*
 * Checks that key folding drops every kind of blank and maps full-width digits, letters and signs
 * to their half-width forms while leaving Hangul, other symbols and invalid bytes as they are, and
 * that a match key built from name, size and unit folds each part alike yet keeps the parts apart.
 */
#include "library/MatchKey.h"

#include <gtest/gtest.h>

namespace {

// One folding case: a label shown on failure, the raw text and the folded text it must become.
struct KeyCase {
    const char* label;
    const char* input;
    const char* folded;
};

TEST(MatchKey, FoldsBlanksAndFullWidthForms)
{
    const KeyCase cases[] = {
        {"inner and outer blanks", "  레미콘  타설 ", "레미콘타설"},
        {"tab, ideographic and no-break space", "철근\t가공\u3000조립\u00a0", "철근가공조립"},
        {"full-width digits, letters and signs", "\uff24\uff13\uff10\uff0a\uff12\uff0e\uff15\uff4d", "D30*2.5m"},
        {"full-width tilde and brackets", "\uff08\uff11\uff5e\uff13\uff09", "(1~3)"},
        {"Hangul and half-width text unchanged", "THK 50mm, 아스팔트", "THK50mm,아스팔트"},
        {"other symbols kept", "㎥ ㎡ ℃ Ø", "㎥㎡℃Ø"},
        {"invalid bytes kept as they are", "a\xff b\xe0", "a\xff" "b\xe0"},
        {"empty", "", ""},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(library::FoldKeyPart(c.input), c.folded) << c.label;
}

TEST(MatchKey, KeepsTheThreePartsApart)
{
    // Blanks inside the size part are dropped too, so " 25 - 21 - 120" gives the same key as
    // "25-21-120".
    EXPECT_EQ(library::MatchKey("레미콘 ", "25-21-120", "㎥"), library::MatchKey("레미콘", " 25 - 21 - 120", "㎥ "));
    EXPECT_EQ(library::MatchKey("거푸집", "\uff11\uff12\uff0d\uff13", "M2"), library::MatchKey("거푸집", "12-3", "M2"));
    // Both triples concatenate to "ABCM", so the keys only differ if the boundary between parts is
    // kept.
    EXPECT_NE(library::MatchKey("AB", "C", "M"), library::MatchKey("A", "BC", "M"));
    EXPECT_NE(library::MatchKey("거푸집", "", "M2"), library::MatchKey("거푸집", "M2", ""));
    // Exact: a different letter case or unit is another item.
    EXPECT_NE(library::MatchKey("거푸집", "합판", "M2"), library::MatchKey("거푸집", "합판", "m2"));
}

} // namespace
