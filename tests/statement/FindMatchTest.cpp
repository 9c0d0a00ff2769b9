/*
 * Tests the find feature. LineMatches compares a line's name and size text against a search text.
 * ReadFindDefault takes the starting search text from an options file. MatchingLines and
 * AnyLineMatches apply the same comparison to the lines that the table's current query lets
 * through. Every text is turned into CP949 before the call, so the rules are checked on the same
 * bytes the table holds.
 */
#include "BidFixture.h"

#include "statement/model/FindMatch.h"
#include "statement/model/LineKind.h"
#include "store/Cp949.h"

using namespace statement;

namespace {

// Turns a UTF-8 literal into the CP949 bytes the functions under test work on.
std::string Cp(const char* utf8)
{
    return cp949::FromUtf8(utf8).value();
}

} // namespace

TEST(FindMatch, BlanksAreIgnoredOnBothSides)
{
    struct Case {
        const char* des;
        const char* size;
        const char* search;
        bool match;
    };
    // Blanks are dropped from both texts before the search, so "토 공" finds "토공사". The search text
    // must lie wholly inside either the name or the size text.
    const Case cases[] = {
        {"토공사", "", "토 공", true},
        {"기초 토공", "", "토 공", true},
        {"철근콘크리트", "", "콘크", true},
        {"레미콘", "25-240-15", "240", true},  // by 규격
        {"레미콘", "25-240-15", "레미콘25", false}, // name and 규격 are tested apart
        {"토공", "", "토공사", false},          // longer than the name
        {"aBc", "", "abc", false},             // letters as they are
        {"\xEA\xB0\x82", "", "A", false},      // 갂: its second byte is "A" in CP949, no match there
    };
    for (const Case& c : cases) {
        const std::string des = Cp(c.des);
        EXPECT_EQ(LineMatches(des, Cp(c.size), Cp(c.search)), c.match) << c.des << " / " << c.search;
    }
}

TEST(FindMatch, DefaultTextFromTheOptionsFile)
{
    TempDir dir;
    // Section and key names match whatever their case, and blanks around the value are trimmed. A
    // file without the key, an empty file and a missing file all give an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"[FINDBID]\nfbid=레미콘\n", "레미콘"},
        {"; options\n[Other]\nfbid=x\n[findbid]\n FBID = 철근 \n", "철근"},
        {"[FINDBID]\nother=1\n", ""},
        {"", ""},
    };
    for (auto [content, expected] : cases) {
        // The same file is written again for each case, so every case reads only its own content.
        WriteFileBytes(dir.file("FindOption.INI"), content);
        EXPECT_EQ(ReadFindDefault(dir.file("FindOption.INI")), expected) << content;
    }
    EXPECT_EQ(ReadFindDefault(dir.file("missing.INI")), "");
}

class FindInViewTest : public BidTableTest {};

TEST_F(FindInViewTest, OnlyTheLinesOfTheViewTakePart)
{
    Build({{.part = "T1", .seq = 1, .level = "1", .des = Cp("토공사")},
           {.part = "U1", .seq = 1, .level = "1", .des = Cp("토공사"), .remk = "           *"},
           {.part = "U1", .seq = 2, .level = "2", .qqty = 1, .des = Cp("기초 토공")},
           {.part = "U1", .seq = 3, .level = "2", .qqty = 1, .des = Cp("철근")},
           {.part = "U2", .seq = 1, .level = "1", .des = Cp("토공사")}},
          "2");
    struct Case {
        const char* view;
        std::vector<std::uint32_t> found;
    };
    // With part "1" and type "2", view "1" shows the T line, view "2" the starred U1 line, and
    // view "3" every U1 line. Of those, only records 2 and 3 contain "토공", and record 5 (U2) is
    // never shown.
    const Case cases[] = {{"1", {1}}, {"2", {2}}, {"3", {2, 3}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(m_table.Apollo().Query(ViewFilterText(c.view, "1", "2")));
        std::vector<std::uint32_t> found;
        for (const FoundLine& l : MatchingLines(m_table, Cp("토 공")))
            found.push_back(l.recno);
        EXPECT_EQ(found, c.found) << "view " << c.view;
        // Each view shows at least one line with "토공", so AnyLineMatches is true under all three
        // filters.
        EXPECT_TRUE(AnyLineMatches(m_table, Cp("토공")));
        EXPECT_FALSE(AnyLineMatches(m_table, Cp("배관")));
    }
}
