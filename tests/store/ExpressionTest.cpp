/*
 * Checks that Expression::Compile turns dBASE-style text over a fixed four-field record into a
 * tree that EvaluateText and EvaluateLogical run on raw record bytes. Comparisons are run under
 * both settings of the global Engine().exact switch. Compile errors report a character offset.
 * RequiredPrefix derives the text a filter forces on the leading key field.
 */
#include "store/EngineSettings.h"
#include "store/Expression.h"

#include <gtest/gtest.h>

using namespace store;

namespace {

// F_PART "U1", F_SEQ 7, F_REMK with "*" in its 12th place, F_DES "철근 " padded.
const std::vector<DbfField> kFields = {
    {"F_PART", 'C', 2, 0, 1}, {"F_SEQ", 'N', 6, 0, 3}, {"F_REMK", 'C', 12, 0, 9}, {"F_DES", 'C', 6, 0, 21}};
// The fields sit at offsets 1, 3, 9 and 21 with widths 2, 6, 12 and 6, so this 27-byte record
// gives F_PART "U1", F_SEQ "     7", a last F_REMK byte of "*" and F_DES "ABC   ".
const std::string kRecord = std::string(" U1     7") + "           *" + "ABC   ";

// Restores the old flag on destruction, so one case's setting cannot leak into the next even when
// an ASSERT returns early.
struct ExactScope {
    explicit ExactScope(bool on) : old(Engine().exact) { Engine().exact = on; }
    ~ExactScope() { Engine().exact = old; }
    bool old;
};

} // namespace

TEST(Expression, TextResults)
{
    // Field and function names match in any case. A number too wide for its width prints as
    // asterisks, and halves round away from zero (2.5 gives 3, -2.5 gives -3). SubStr starting
    // past the field's end yields "".
    const std::pair<const char*, const char*> cases[] = {
        {"F_PART + str(F_Seq,6)", "U1     7"},
        {"f_part+STR(f_seq,6)", "U1     7"},
        {"str(F_SEQ)", "         7"},
        {"str(1234567,6)", "******"},
        {"str(2.5,3)", "  3"},
        {"str(-2.5,4)", "  -3"},
        {"str(3.14159,6,2)", "  3.14"},
        {"SubStr(F_REMK,12,1)", "*"},
        {"SubStr(F_PART,2)", "1"},
        {"SubStr(F_PART,5,1)", ""},
        {"Trim(F_DES) + \"|\"", "ABC|"},
        {"Upper('abc')", "ABC"},
        {"AllTrim('  x  ')", "x"},
    };
    std::string error;
    for (auto [text, expected] : cases) {
        auto e = Expression::Compile(text, kFields, error);
        ASSERT_TRUE(e) << text << ": " << error;
        EXPECT_EQ(e->EvaluateText(kRecord.data()), expected) << text;
    }
}

TEST(Expression, ComparisonsFollowTheExactSwitch)
{
    struct Case {
        const char* text;
        bool exact;
        bool off;
    };
    // With exact off, "=" holds when the left begins with the right, so "U" and "" match "U1" but
    // "U1  " does not. With exact on, trailing blanks are ignored. "==" ignores the switch and
    // compares padded text, so "ABC   " differs from "ABC". ".not." binds looser than "=".
    const Case cases[] = {
        {"F_PART=\"U1\"", true, true},
        {"F_PART=\"U\"", false, true}, // off: the left need only begin with the right
        {"F_PART=\"U1  \"", true, false},
        {"F_DES=\"ABC\"", true, true},
        {"F_DES==\"ABC\"", false, false}, // == compares the padded text exactly
        {"F_PART<>\"U2\"", true, true},
        {"F_PART=\"\"", false, true},
        {"SubStr(F_REMK,12,1)=\"*\" .and. F_PART=\"U1\"", true, true},
        {".not. F_SEQ = 7 .or. F_PART # \"U1\"", false, false},
        {"!(F_SEQ = 8)", true, true},
        {"Val(\"12\") = 12", true, true},
    };
    std::string error;
    for (const Case& c : cases) {
        auto e = Expression::Compile(c.text, kFields, error);
        ASSERT_TRUE(e) << c.text << ": " << error;
        {
            ExactScope scope(true);
            EXPECT_EQ(e->EvaluateLogical(kRecord.data()), c.exact) << c.text << " (exact)";
        }
        // Built only after the inner scope has closed, so the two restores run in order.
        ExactScope scope(false);
        EXPECT_EQ(e->EvaluateLogical(kRecord.data()), c.off) << c.text << " (not exact)";
    }
}

TEST(Expression, ErrorsNameTheirPosition)
{
    // An unknown name or function and a bad SubStr call point at offset 0. A missing operand, an
    // unclosed bracket or a type clash points at the text's end (9, 10, 13, 14, 18). A stray ")"
    // points at its own offset 7.
    const std::pair<const char*, std::size_t> cases[] = {
        {"F_PART = ", 9},          {"F_NOPE = \"U\"", 0},     {"SubStr(F_PART)", 0},
        {"F_PART = 1", 10},        {"\"abc", 0},              {"F_PART + F_SEQ", 14},
        {"F_PART = \"U\" .and.", 18}, {"(F_PART = \"U\"", 13}, {"Foo(1)", 0},
        {"F_PART ) ", 7},
    };
    for (auto [text, position] : cases) {
        std::string error;
        std::size_t at = 999;
        EXPECT_FALSE(Expression::Compile(text, kFields, error, &at)) << text;
        EXPECT_EQ(at, position) << text << ": " << error;
        EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

TEST(Expression, FilterPrefixForTheLeadingKeyField)
{
    std::string error;
    auto key = Expression::Compile("F_PART + str(F_Seq,6)", kFields, error);
    ASSERT_TRUE(key);
    // Index 0 is F_PART, the field the key begins with. A key starting with a function gives -1.
    EXPECT_EQ(key->LeadingField(), 0);
    EXPECT_EQ(Expression::Compile("str(F_Seq,6) + F_PART", kFields, error)->LeadingField(), -1);

    struct Case {
        const char* filter;
        bool exact;
        const char* prefix; // nullptr: none
        bool alone;
    };
    // With exact on, "U" is padded to the field width as "U ", because trailing blanks then do not
    // count. alone is true only when the comparison is the whole filter. .or., <> and a field that
    // is not the leading one give no prefix.
    const Case cases[] = {
        {"F_PART=\"U2\"", true, "U2", true},
        {"F_PART=\"U\"", true, "U ", true},
        {"F_PART=\"U\"", false, "U", true},
        {"SubStr(F_PART,1,1)=\"T\"", true, "T", true},
        {"SubStr(F_REMK,12,1)=\"*\" .and. F_PART=\"U2\"", true, "U2", false},
        {"F_PART=\"U2\" .or. F_PART=\"U3\"", true, nullptr, false},
        {"F_PART<>\"U2\"", true, nullptr, false},
        {"F_DES=\"ABC\"", true, nullptr, false},
    };
    for (const Case& c : cases) {
        auto filter = Expression::Compile(c.filter, kFields, error);
        ASSERT_TRUE(filter) << error;
        bool alone = false;
        auto prefix = filter->RequiredPrefix(0, c.exact, alone);
        if (!c.prefix) {
            EXPECT_FALSE(prefix) << c.filter;
            continue;
        }
        ASSERT_TRUE(prefix) << c.filter;
        EXPECT_EQ(*prefix, c.prefix) << c.filter;
        EXPECT_EQ(alone, c.alone) << c.filter;
    }
}
