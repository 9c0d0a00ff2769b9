#include "BidFixture.h"
#include "ScopedLocale.h"

#include "reports/model/PageLayout.h"
#include "reports/model/WorkTables.h"
#include "store/Cp949.h"
#include "store/MemFile.h"
#include "store/StoreError.h"

#include <filesystem>

using namespace reports;

namespace {

std::string Utf8(const std::string& cp949)
{
    std::string text = cp949::ToUtf8(cp949).value();
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

class ReportLimitsTest : public BidTableTest {
protected:
    bool BuildWorkTable(ReportKind kind, int firstPage, const std::string& projectType = "1", int subWork = 1)
    {
        ReportState state;
        state.projectType = projectType;
        state.subWork = subWork;
        m_table.Apollo().Query("");
        return CreateWorkTable(kind, WorkTableBaseName(kind), m_dir.str(), firstPage, state, m_table);
    }
    void WriteAmount(const std::string& ipmt)
    {
        store::MemValues values{};
        values[store::CMN_DESC] = "Road works";
        values[store::CMN_IPMT] = ipmt;
        values[store::CMN_TYPE] = "1";
        ASSERT_TRUE(store::WriteMemFile(MemPath(), values));
    }
};

std::vector<BidLine> SubWorkOf(int items)
{
    std::vector<BidLine> lines;
    lines.push_back({.part = "U ", .seq = 1, .level = "1", .cost = 10.0 * items});
    for (int i = 0; i < items; ++i)
        lines.push_back({.part = "U ", .seq = i + 2, .level = "2", .qqty = 1, .pric = 10, .cost = 10});
    return lines;
}

} // namespace

// 20,000 lines are 1,112 pages of 18 (the last one closing with the totals line), numbered on from
// the first page the user gives: page 900 to 2011.
TEST_F(ReportLimitsTest, LongSubWorkPrintsAllItsPagesNumberedOn)
{
    Build(SubWorkOf(19999));
    struct Case {
        int firstPage;
        int lastPage;
    };
    for (const Case c : {Case{900, 2011}, Case{1, 1112}}) {
        SCOPED_TRACE(c.firstPage);
        ASSERT_TRUE(BuildWorkTable(kBidStatement, c.firstPage));
        store::TOrvTable work;
        ASSERT_TRUE(work.OpenShared(m_dir.str(), "BidRpt3.DBF", "CDX"));
        EXPECT_EQ(LastPageOf(work), c.lastPage);
        const std::vector<ReportColumn> columns = ColumnLayout(kBidStatement);
        const std::vector<Sheet> sheets = RangeSheets(work, columns, c.firstPage, c.lastPage);
        ASSERT_EQ(sheets.size(), 1112u);
        EXPECT_EQ(sheets.back().pageNumber, c.lastPage);
        for (const Sheet& sheet : sheets)
            ASSERT_EQ(sheet.rows.size(), 18u) << sheet.pageNumber;
        EXPECT_EQ(Utf8(sheets.back().rows[17][0]), "                     계");
        EXPECT_EQ(sheets.back().rows[17][5], "199,990  "); // the level-1 heading carries the total
        // A page in the middle reads the same lines as the printed sheet.
        EXPECT_EQ(PageRows(work, columns, c.firstPage + 555), sheets[555].rows);
        EXPECT_EQ(PageRows(work, columns, c.lastPage), sheets.back().rows);
        EXPECT_TRUE(PageRows(work, columns, c.lastPage + 1).empty());
        EXPECT_TRUE(PageRows(work, columns, c.firstPage - 1).empty());
        work.Close();
    }
}

// The totals line of the program's own work tables holds any total the statement reaches: the
// summary ledger of sub-works of a trillion won each, the split statement's four sums.
TEST_F(ReportLimitsTest, TotalsBeyondOneTrillionWon)
{
    Build({{.part = "T1", .seq = 1, .level = "1", .cost = 999999999999},
           {.part = "T2", .seq = 2, .level = "1", .cost = 999999999999},
           {.part = "T3", .seq = 3, .level = "1", .cost = 53174694443},
           {.part = "U1", .seq = 1, .level = "1", .cost = 999999999999, .ma = 999999999999, .la = 999999999999},
           {.part = "U1", .seq = 2, .level = "1", .cost = 999999999999, .ma = 999999999999, .la = 999999999999}},
          "2");
    ASSERT_TRUE(BuildWorkTable(kSummaryLedger, 1, "2"));
    ASSERT_TRUE(BuildWorkTable(kBidStatementSplit, 1, "2", 1));
    const std::vector<std::pair<ReportKind, std::vector<std::pair<const char*, double>>>> expected = {
        {kSummaryLedger, {{"F_COST", 2053174694441}}},
        {kBidStatementSplit, {{"F_COST", 1999999999998}, {"F_MA", 1999999999998}, {"F_LA", 1999999999998}}},
    };
    for (const auto& [kind, fields] : expected) {
        store::TOrvTable work;
        ASSERT_TRUE(work.OpenShared(m_dir.str(), WorkTableBaseName(kind) + ".DBF", "CDX"));
        work.Table().Last();
        for (const auto& [field, value] : fields)
            EXPECT_EQ(work.Table().GetFloat(field), value) << kind << " " << field;
        work.Close();
    }
}

// A build that stops on a line it cannot print leaves no work table a report could be drawn from.
TEST_F(ReportLimitsTest, FailedBuildLeavesNoWorkTable)
{
    std::vector<BidLine> lines = SubWorkOf(40);
    lines[30].level = "X";
    Build(lines);
    EXPECT_THROW(BuildWorkTable(kBidStatement, 1), store::StoreError);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("BidRpt3.DBF")));
}

// The words of the cover end below 1경 (10^16); a negative amount has no words. Both are refused before
// anything is drawn, with a message in the program's own text (UTF-8).
TEST_F(ReportLimitsTest, CoverRefusesAmountsItCannotState)
{
    Build({});
    struct Case {
        std::string ipmt;
        std::string error;
        std::string words;
    };
    const Case cases[] = {
        // BID.MEM keeps the amount as a double: 9,999,999,999,999,999 would read as 10^16.
        {"9007199254740991", "", "구천칠조일천구백구십이억오천사백칠십사만구백구십일 원정"},
        {"1000000000000000", "", "일천조 원정"},
        {"10000000000000000", "입찰금액 10,000,000,000,000,000원은 1경 원 이상이어서 입찰 표지에 쓸 수 없습니다", ""},
        {"-5", "입찰금액 -5원은 0보다 작아 입찰 표지에 쓸 수 없습니다", ""},
        // Written by an older run in exponent form, read back as plain digits.
        {"1e+15", "", "일천조 원정"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ipmt);
        WriteAmount(c.ipmt);
        EXPECT_EQ(CoverAmountError(MemPath()), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(Utf8(ReadCoverTexts(MemPath()).values[2]), c.words);
        } else {
            try {
                ReadCoverTexts(MemPath());
                ADD_FAILURE() << "not refused";
            } catch (const store::StoreError& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        }
    }
}

// The work table, the page rows and the cover are the same bytes under a decimal-comma locale.
TEST_F(ReportLimitsTest, ReportIsTheSameUnderACommaDecimalLocale)
{
    auto report = [this] {
        m_table.Close();
        std::filesystem::remove(DbfPath());
        Build({{.part = "U ", .seq = 1, .level = "1", .cost = 42490277},
               {.part = "U ", .seq = 2, .level = "2", .qqty = 0.525, .pric = 38, .cost = 19},
               {.part = "U ", .seq = 3, .level = "2", .qqty = 833142.319, .pric = 51, .cost = 42490258}});
        WriteAmount("42490277");
        EXPECT_TRUE(BuildWorkTable(kBidStatement, 1));
        store::TOrvTable work;
        EXPECT_TRUE(work.OpenShared(m_dir.str(), "BidRpt3.DBF", "CDX"));
        auto rows = PageRows(work, ColumnLayout(kBidStatement), 1);
        work.Close();
        rows.push_back(ReadCoverTexts(MemPath()).values);
        rows.push_back({ReadFileBytes(m_dir.file("BidRpt3.DBF"))});
        return rows;
    };
    std::vector<std::vector<std::string>> plain;
    {
        ScopedLocale c("C");
        ASSERT_TRUE(c.Ok());
        plain = report();
    }
    ASSERT_GE(plain.size(), 3u);
    EXPECT_EQ(plain[2][2], "833,142.319  ");
    EXPECT_EQ(plain[2][5], "42,490,258  ");
    std::vector<std::vector<std::string>> comma;
    {
        ScopedLocale de(kCommaDecimalLocale);
        ASSERT_TRUE(de.Ok()) << kCommaDecimalLocale << " is not installed (scripts/setup installs locales-all)";
        comma = report();
    }
    EXPECT_TRUE(comma == plain);
}
