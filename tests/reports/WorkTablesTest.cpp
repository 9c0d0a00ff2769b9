/*
 * Tests that CreateWorkTable turns a bid table built by BidTableTest into a report work table.
 * Report creates the table for a kind (BidRpt1 to BidRpt4, picked by the ReportKind value) in the
 * temporary directory. It then reopens the file shared and reads every record back as a WorkLine,
 * with texts in UTF-8. It also keeps the table's field count in m_fields, so the tests can check
 * each kind's layout. The cases check paging, which lines each report takes, lump-sum printing,
 * totals, and that the bid table's filter is left empty.
 */
#include "BidFixture.h"

#include "reports/model/WorkTables.h"
#include "store/Cp949.h"

#include <filesystem>

using namespace reports;

namespace {

// One work-table record as read back: description, quantity, unit, price, cost, remark and page
// number.
struct WorkLine {
    std::string des;
    double qty;
    std::string unit;
    double price;
    double cost;
    std::string remark;
    int page;
};

// UTF-8, trailing blanks cut (leading blanks are the indentation and stay).
std::string Utf8(const std::string& cp949)
{
    // value() expects the conversion to succeed; trailing blanks are cut so the expected strings
    // need not carry the field's padding.
    std::string text = cp949::ToUtf8(cp949).value();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

class WorkTablesTest : public BidTableTest {
protected:
    // Creates the kind's work table starting at firstPage and returns its records in file order.
    // state.projectType is always overwritten with the type given to Build, so callers set only
    // other members such as subWork.
    std::vector<WorkLine> Report(ReportKind kind, int firstPage, ReportState state = {})
    {
        state.projectType = m_projectType;
        // Indexed by kind, so the ReportKind values used here must be 0 to 3 in this order.
        const char* names[] = {"BidRpt1", "BidRpt2", "BidRpt3", "BidRpt4"};
        m_table.Apollo().Query("");
        EXPECT_TRUE(CreateWorkTable(kind, names[kind], m_dir.str(), firstPage, state, m_table));
        // CreateWorkTable must hand back the first page it was asked for in state.startPage.
        EXPECT_EQ(state.startPage, firstPage);
        store::TOrvTable work;
        EXPECT_TRUE(work.OpenShared(m_dir.str(), std::string(names[kind]) + ".DBF", "CDX"));
        std::vector<WorkLine> lines;
        store::RecordSet& w = work.Table();
        for (w.First(); !w.Eof(); w.Next())
            lines.push_back({Utf8(w.GetString("F_DES")), w.GetFloat("F_QQTY"), Utf8(w.GetString("F_QUNIT")),
                             w.GetFloat("F_PRIC"), w.GetFloat("F_COST"), Utf8(w.GetString("F_BIGO")),
                             static_cast<int>(w.GetFloat("F_PAGE"))});
        // Read by the tests that check each kind's field count (8 for the summary statement, 14
        // for the split statement).
        m_fields = w.Area().Fields().size();
        return lines;
    }
    std::size_t m_fields = 0;
};

// count priced items of one part, numbered 1 to count, all at level 2 with quantity 1, price 10
// and cost 10.
std::vector<BidLine> Items(int count, const std::string& part = "U ")
{
    std::vector<BidLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back({.part = part, .seq = i, .level = "2", .qqty = 1, .pric = 10, .cost = 10});
    return lines;
}

} // namespace

TEST_F(WorkTablesTest, PagesOfEighteenLinesEndingWithTheTotals)
{
    struct Case {
        int lines;
        int firstPage;
        std::size_t records;
        int lastPage;
    };
    // Pages hold 18 records. {19, 3, 36, 4}: 19 lines and the totals need two pages, records 1 to
    // 18 on page 3, the 19th line on page 4. {18, 1, 36, 2}: 18 lines fill page 1, so the totals
    // go to page 2. {17, 3, 18, 3}: 17 lines and the totals fit on one page. With no lines one
    // page is still written; a first page of 0 is numbered 1.
    const Case cases[] = {{0, 0, 18, 1}, {0, 5, 18, 5}, {17, 3, 18, 3}, {19, 3, 36, 4}, {18, 1, 36, 2}};
    for (const Case& c : cases) {
        Build(Items(c.lines));
        const auto lines = Report(kBidStatement, c.firstPage);
        ASSERT_EQ(lines.size(), c.records) << c.lines;
        EXPECT_EQ(lines.back().page, c.lastPage) << c.lines;
        EXPECT_EQ(lines.back().des, "                     계") << c.lines;
        if (c.lines == 19) {
            EXPECT_EQ(lines[17].page, 3);
            EXPECT_EQ(lines[18].page, 4); // the 19th line
            EXPECT_EQ(lines[19].des, ""); // fillers are blank
        }
        // Each case needs a fresh BID.DBF: close the table, drop the environment, remove the DBF
        // and its index, then run SetUp before the next Build.
        m_table.Close();
        m_env.reset();
        std::filesystem::remove(DbfPath());
        std::filesystem::remove(m_dir.file("BID.CDX"));
        SetUp();
    }
}

TEST_F(WorkTablesTest, SummaryStatementPrintsLumpSums)
{
    Build({{.part = "U ", .seq = 1, .level = "1", .tqty = 0, .cost = 500, .remk = "           *"},
           {.part = "U ", .seq = 2, .level = "2", .qqty = 3, .pric = 7, .cost = 21, .unit = "M3", .remk = "*"},
           {.part = "U ", .seq = 3, .level = "2", .pric = 40, .tqty = 2.5, .cost = 100, .remk = "  *"},
           {.part = "U ", .seq = 4, .level = "2", .pric = 40, .tqty = 1, .cost = 40, .fixed = "*", .remk = "*"},
           {.part = "U ", .seq = 5, .level = "0", .qqty = 1, .cost = 9, .remk = "*"},
           {.part = "U ", .seq = 6, .level = "2", .qqty = 1, .cost = 1}}); // not marked: not in the report
    const auto lines = Report(kSummaryStatement, 0);
    EXPECT_EQ(m_fields, 8u);
    ASSERT_EQ(lines.size(), 18u);
    struct Expect {
        const char* des;
        double qty;
        double price;
        const char* remark;
    };
    const Expect expected[] = {
        {" U :1", 1, 0, ""}, {"  U :2", 1, 0, ""}, {"  U :3", 2.5, 40, ""}, {"  U :4", 1, 0, "단가고정"}, {" U :5", 1, 0, ""},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(lines[i].des, expected[i].des) << i;
        EXPECT_EQ(lines[i].qty, expected[i].qty) << i;
        EXPECT_EQ(lines[i].unit, "식") << i;
        EXPECT_EQ(lines[i].price, expected[i].price) << i;
        EXPECT_EQ(lines[i].remark, expected[i].remark) << i;
    }
    EXPECT_EQ(lines.back().des, "       공  사  금  액  계");
    // 500 from the level-1 line plus 9 from the level-0 line; the level-2 costs are not added
    // again.
    EXPECT_EQ(lines.back().cost, 509); // levels 0 and 1
}

TEST_F(WorkTablesTest, LedgerAndSubWorkSelection)
{
    // Compound project (type 2). T1 and T2 are level-1 summary lines; T3 at level 0 is left out of
    // the ledger and its total, so ledger[2] is a blank filler and the total is 100 + 200 = 300.
    Build({{.part = "T1", .seq = 1, .level = "1", .cost = 100},
           {.part = "T2", .seq = 2, .level = "1", .cost = 200},
           {.part = "T3", .seq = 3, .level = "0", .cost = 999},
           {.part = "U1", .seq = 1, .level = "1", .cost = 100},
           {.part = "U3", .seq = 1, .level = "1", .cost = 300},
           {.part = "U3", .seq = 2, .level = "2", .qqty = 1, .cost = 300, .fixed = "*"}},
          "2");
    auto ledger = Report(kSummaryLedger, 1);
    EXPECT_EQ(ledger[0].des, " T1:1");
    EXPECT_EQ(ledger[1].des, " T2:2");
    EXPECT_EQ(ledger[2].des, "");
    EXPECT_EQ(ledger.back().des, "        입  찰   금  액   총  계");
    EXPECT_EQ(ledger.back().cost, 300);

    ReportState state;
    // Sub-work 3 selects the U3 lines; U3's fixed item prints the fixed-price remark.
    state.subWork = 3;
    auto statement = Report(kBidStatementSplit, 0, state);
    EXPECT_EQ(m_fields, 14u);
    EXPECT_EQ(statement[0].des, " U3:1");
    EXPECT_EQ(statement[1].des, "  U3:2");
    EXPECT_EQ(statement[1].remark, "단가고정");
    EXPECT_EQ(statement[2].des, "");
    EXPECT_EQ(statement.back().cost, 300);

    // The bid table is back where it was, unfiltered.
    EXPECT_EQ(m_table.Apollo().Filter(), "");
}
