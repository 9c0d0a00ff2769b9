/*
 * Tests how statement lines are classified. ClassifyLine picks a LineKind from the line's level,
 * the next line's level, the quantity and the fixed mark, and IsMarkedKind tells which kinds count
 * as marked. The file also checks the two filter texts built for each view from the part and type
 * settings. Last, SetViewFilter is run on a real table: it must install the selection text as the
 * filter and then walk the lines in index order.
 */
#include "statement/model/LineKind.h"

#include "BidFixture.h"

#include "store/BidTable.h"

using namespace statement;

TEST(LineKindTest, ClassifiesByLevelNextLevelQuantityAndFixedMark)
{
    struct Case {
        char level;
        char nextLevel;
        double quantity;
        char fixed;
        LineKind expected;
    };
    // The table shows these rules: a level "1" line followed by a deeper line is a heading, and
    // the fixed mark "*" makes it FixedHeading whatever its quantity. A line with a nonzero
    // quantity, even a negative one, is an item. A zero-quantity line without a deeper next line
    // is Empty. A level "0" line with zero quantity is LevelZero.
    const Case cases[] = {
        {'0', '0', 2, ' ', LineKind::Item},
        {'0', '1', 2, ' ', LineKind::Item},      // level "0" goes by its quantity, children or not
        {'0', '1', 0, '*', LineKind::LevelZero},
        {'1', '2', 0, ' ', LineKind::Heading},
        {'1', '2', 3, ' ', LineKind::Heading},   // a heading whatever its quantity
        {'1', '2', 0, '*', LineKind::FixedHeading},
        {'1', '2', 3, '*', LineKind::FixedHeading},
        {'2', '2', 1.5, ' ', LineKind::Item},
        {'3', '1', -1, '*', LineKind::Item},
        {'2', '2', 0, ' ', LineKind::Empty},
        {'2', ' ', 0, ' ', LineKind::Empty},    // a blank next level: no children
        {'9', '9', 0, '*', LineKind::Empty},
    };
    for (const Case& c : cases) {
        // Names a failing case by its four inputs, for example "12 2.000000 " for level 1, next
        // level 2, quantity 2 and no mark.
        SCOPED_TRACE(std::string(1, c.level) + c.nextLevel + " " + std::to_string(c.quantity) + c.fixed);
        EXPECT_EQ(ClassifyLine(c.level, c.nextLevel, c.quantity, c.fixed), c.expected);
    }
    EXPECT_FALSE(IsMarkedKind(LineKind::Heading));
    EXPECT_FALSE(IsMarkedKind(LineKind::Item));
    EXPECT_TRUE(IsMarkedKind(LineKind::LevelZero));
    EXPECT_TRUE(IsMarkedKind(LineKind::FixedHeading));
    EXPECT_TRUE(IsMarkedKind(LineKind::Empty));
}

TEST(LineKindTest, FilterTextsOfTheViews)
{
    struct Case {
        std::string view;
        std::string part;
        std::string type;
        std::string shown;    // ViewFilterText
        std::string selected; // SelectionFilterText
    };
    // Only view "1" has the same shown and selection text. View "2" adds the column-12 star test
    // to the shown text only, and view "3" has no selection text. With type "1" the part is plain
    // "U" whatever the part setting. An unknown view gives two empty texts.
    const Case cases[] = {
        {"1", "2", "2", R"(SubStr(F_PART,1,1)="T")", R"(SubStr(F_PART,1,1)="T")"},
        {"2", "2", "2", R"(SubStr(F_REMK,12,1)="*" .and. F_PART="U2")", R"(F_PART="U2")"},
        {"3", "2", "2", R"(F_PART="U2")", ""},
        {"2", "", "1", R"(SubStr(F_REMK,12,1)="*" .and. F_PART="U")", R"(F_PART="U")"},
        {"3", " ", "1", R"(F_PART="U")", ""},
        {"3", "3", "1", R"(F_PART="U")", ""}, // a single-work project has one sub-work
        {"4", "2", "2", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view + "/" + c.part + "/" + c.type);
        EXPECT_EQ(ViewFilterText(c.view, c.part, c.type), c.shown);
        EXPECT_EQ(SelectionFilterText(c.view, c.part, c.type), c.selected);
    }
}

using SetViewFilterTest = BidTableTest;

TEST_F(SetViewFilterTest, SelectsTheLinesOfTheKindInIndexOrder)
{
    Build({{.part = "U2", .seq = 2, .level = "1"},
           {.part = "U ", .seq = 1, .level = "1"},
           {.part = "T2", .seq = 2, .level = "1"},
           {.part = "U2", .seq = 1, .level = "1"},
           {.part = "U1", .seq = 1, .level = "1"},
           {.part = "T1", .seq = 1, .level = "1"}});
    store::TApollo& apollo = m_table.Apollo();
    // An order and a U1 query are set before the loop. The third case still lists T and U2 lines,
    // so SetViewFilter replaces that query instead of narrowing it.
    ASSERT_TRUE(apollo.SetOrder(0));
    ASSERT_TRUE(apollo.Query(R"(F_PART="U1")"));

    // Lists each visible record as part, sequence and ";" from top to end of file. For example,
    // part "T1" with sequence 1 gives "T11;".
    auto walk = [&] {
        std::string seen;
        for (apollo.GoTop(); !apollo.Eof(); apollo.Skip(1))
            seen += m_table.Table().GetString(store::F_PART) + std::to_string(m_table.Table().GetInteger(store::F_SEQ)) + ";";
        return seen;
    };
    struct Case {
        std::string view;
        std::string part;
        std::string type;
        std::string lines;
    };
    const Case cases[] = {
        {"1", "2", "2", "T11;T22;"},
        {"2", "2", "2", "U21;U22;"},
        {"2", "", "1", "U 1;"}, // "U" matches "U " but not "U1" under the Exact rule
        {"3", "2", "2", "T11;T22;U 1;U11;U21;U22;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view + "/" + c.part + "/" + c.type);
        ASSERT_TRUE(SetViewFilter(m_table, c.view, c.part, c.type));
        // The table filter must be the selection text, not the shown text, so in view "2" the star
        // test does not narrow the table.
        EXPECT_EQ(apollo.Filter(), SelectionFilterText(c.view, c.part, c.type));
        EXPECT_EQ(walk(), c.lines);
    }
}
