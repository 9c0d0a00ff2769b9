/*
 * Tests CalculateStatement, which prices items, rolls their amounts up the levels into headings,
 * totals the top level, and reports and saves that total. Each test builds a table through
 * BidTableTest and calls Run. Run sets the view filter for the sub-work and calculates, as the
 * main window does, counting beeps through the settings' callback. Fields are then read back line
 * by line. Cases cover the roll-up rules, cutting to whole won, compound projects with summary
 * lines, and the memory file. They also cover failures that must leave both files unchanged,
 * number formatting, and the warning for level-0 headings.
 */
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"

#include "BidFixture.h"

#include "store/BidTable.h"

#include <tuple>

#include <sys/stat.h>

using namespace statement;
using store::F_COST;

namespace {

class CalculationTest : public BidTableTest {
protected:
    // The main window's part: the sub-work filter set, then the run.
    CalculationResult Run(const std::string& partCode, const std::string& memPath = {})
    {
        // The test fails here if the filter for the part code cannot be set; the run then works on
        // the filtered table.
        EXPECT_TRUE(SetViewFilter(m_table, "2", partCode, m_projectType));
        // The beep callback only counts, so tests can check how often the run beeped; an empty
        // memPath still updates BID.MEM.
        const CalculationSettings settings{m_projectType, partCode, memPath, [this] { ++m_beeps; }};
        return CalculateStatement(m_table, settings);
    }

    int m_beeps = 0;
};

using FieldValue = std::tuple<std::size_t, const char*, double>;

// costs holds F_COST of every line in order; fields adds (line, field, value) checks; total is
// compared exactly with grandTotal.
struct Scenario {
    const char* name;
    std::vector<BidLine> lines;
    std::vector<double> costs; // F_COST of every line afterwards
    long double total;
    std::vector<FieldValue> fields{}; // further values to check
    int beeps = 0;
};

} // namespace

// Scenario 1: the items 2 × 1000 and 3 × 100 roll into the level-1 heading as 2300, the total.
// Scenario 2: 100 + 10 go into the level-2 heading, which with the level-2 item of 1 makes 111,
// and the second level-1 heading gives 1000, so 1111. Scenario 3: F_MA, F_LA and F_EQ roll up like
// the cost, for example material 2 × 30 + 1 = 61.
TEST_F(CalculationTest, PricesItemsAndRollsThemUpIntoHeadings)
{
    using namespace store;
    const Scenario scenarios[] = {
        {"A over B and C; only the first level makes the total",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 2, .pric = 1000},
          {.part = "U ", .seq = 3, .level = "2", .qqty = 3, .pric = 100}},
         {2300, 2000, 300},
         2300},
        {"three levels, level by level",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2"},
          {.part = "U ", .seq = 3, .level = "3", .qqty = 1, .pric = 100},
          {.part = "U ", .seq = 4, .level = "3", .qqty = 1, .pric = 10},
          {.part = "U ", .seq = 5, .level = "2", .qqty = 1, .pric = 1},
          {.part = "U ", .seq = 6, .level = "1"},
          {.part = "U ", .seq = 7, .level = "2", .qqty = 1, .pric = 1000}},
         {111, 110, 100, 10, 1, 1000, 1000},
         1111},
        {"material, labour and expense roll up beside the amount",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 2, .pric = 60, .ma0 = 30, .la0 = 20, .eq0 = 10},
          {.part = "U ", .seq = 3, .level = "2", .qqty = 1, .pric = 6, .ma0 = 1, .la0 = 2, .eq0 = 3}},
         {126, 120, 6},
         126,
         {{0, F_MA, 61}, {0, F_LA, 42}, {0, F_EQ, 23}, {1, F_MA, 60}}},
        {"level-0 items go straight into the total",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 1, .pric = 100},
          {.part = "U ", .seq = 3, .level = "0", .qqty = 2, .pric = 50, .nextLevel = "1"}},
         {100, 100, 100},
         200},
        {"pass 1 makes lines with children pure headings",
         {{.part = "U ", .seq = 1, .level = "1", .pric = 500, .tqty = 3, .ma0 = 300, .la0 = 100, .eq0 = 100},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 2, .pric = 1000},
          {.part = "U ", .seq = 3, .level = "2", .pric = 9, .tqty = 0.5},
          {.part = "U ", .seq = 4, .level = "3", .qqty = 1, .pric = 7}},
         {2007, 2000, 7, 7},
         2007,
         {{0, F_TQTY, 0}, {0, F_PRIC, 0}, {0, F_MA0, 0}, {0, F_LA0, 0}, {0, F_EQ0, 0}, {2, F_TQTY, 0},
          {2, F_PRIC, 0}}},
        {"a heading at level 0 beeps, gets 0 and clears the slots",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 2, .pric = 1000},
          {.part = "U ", .seq = 3, .level = "0", .pric = 77, .tqty = 5, .cost = 999, .ma = 9},
          {.part = "U ", .seq = 4, .level = "2", .qqty = 3, .pric = 100}},
         {2000, 2000, 0, 300},
         2000,
         {{2, F_PRIC, 0}, {2, F_MA, 0}, {2, F_TQTY, 5}},
         1},
        {"a heading quantity multiplies the sums below it, also in the ancestors",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .tqty = 2, .nextLevel = "2"},
          {.part = "U ", .seq = 3, .level = "3", .qqty = 1, .pric = 100, .ma0 = 60, .la0 = 30, .eq0 = 10},
          {.part = "U ", .seq = 4, .level = "3", .qqty = 1, .pric = 50}},
         {300, 300, 100, 50},
         300,
         {{1, F_PRIC, 200}, {1, F_MA, 120}, {1, F_LA, 60}, {1, F_EQ, 20}, {1, F_TQTY, 2}, {0, F_MA, 120}}},
        // A level-"0" item that is also the first line is counted once.
        {"first line an item at level 0",
         {{.part = "U ", .seq = 1, .level = "0", .qqty = 1, .pric = 500},
          {.part = "U ", .seq = 2, .level = "0", .qqty = 1, .pric = 200}},
         {500, 200},
         700},
        // The quantity pass copies F_TQTY into F_QQTY of headings; such a heading still takes
        // the sums of its children. A level-"0" line with children is priced by its quantity.
        {"a heading with a quantity",
         {{.part = "U ", .seq = 1, .level = "1", .qqty = 3, .tqty = 3},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 2, .pric = 1000},
          {.part = "U ", .seq = 3, .level = "2", .qqty = 3, .pric = 100},
          {.part = "U ", .seq = 4, .level = "0", .qqty = 2, .pric = 50, .nextLevel = "1"}},
         {2300, 2000, 300, 100},
         2400,
         {{0, F_TQTY, 0}, {0, F_QQTY, 3}}},
        // The top level is that of the first line not at level "0": both headings carry the
        // total, the leading level-"0" item counts once.
        {"a sub-work opening with a level-0 item totals all its headings",
         {{.part = "U ", .seq = 1, .level = "0", .qqty = 2, .pric = 50},
          {.part = "U ", .seq = 2, .level = "1"},
          {.part = "U ", .seq = 3, .level = "2", .qqty = 1, .pric = 100},
          {.part = "U ", .seq = 4, .level = "0", .qqty = 1, .pric = 7},
          {.part = "U ", .seq = 5, .level = "1"},
          {.part = "U ", .seq = 6, .level = "2", .qqty = 1, .pric = 1000}},
         {100, 100, 100, 7, 1000, 1000},
         1207},
        {"level-0 items before a level-2 first heading",
         {{.part = "U ", .seq = 1, .level = "0", .qqty = 1, .pric = 5},
          {.part = "U ", .seq = 2, .level = "0", .qqty = 1, .pric = 6},
          {.part = "U ", .seq = 3, .level = "2"},
          {.part = "U ", .seq = 4, .level = "3", .qqty = 1, .pric = 40}},
         {5, 6, 40, 40},
         51},
    };
    // Each scenario starts from a fresh BID.DBF, index and beep count; closing first releases the
    // files so they can be removed.
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        m_table.Close();
        std::filesystem::remove(DbfPath());
        std::filesystem::remove(m_dir.file("BID.CDX"));
        m_beeps = 0;
        Build(s.lines);
        // An empty part code: the single-work project of type 1.
        const CalculationResult result = Run("");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.grandTotal, s.total);
        EXPECT_EQ(m_beeps, s.beeps);
        for (std::size_t i = 0; i < s.costs.size(); ++i)
            EXPECT_EQ(Number(i, F_COST), s.costs[i]) << "line " << i;
        for (const auto& [line, field, value] : s.fields)
            EXPECT_EQ(Number(line, field), value) << "line " << line << " " << field;
    }
}

TEST_F(CalculationTest, PassOneClearsTheUnitWhenTheHeadingQuantityRoundsToZero)
{
    using namespace store;
    // Rounded halves to even: 0.5 gives 0, 1.5 gives 2.
    Build({{.part = "U ", .seq = 1, .level = "1", .tqty = 0.5, .unit = "M3"},
           {.part = "U ", .seq = 2, .level = "2", .tqty = 1.5, .unit = "EA"},
           {.part = "U ", .seq = 3, .level = "3", .qqty = 1, .pric = 1, .unit = "KG"}});
    ASSERT_TRUE(Run("").ok);
    // The unit field reads back blank-padded to six characters.
    EXPECT_EQ(Text(0, F_QUNIT), "      ");
    EXPECT_EQ(Text(1, F_QUNIT), "EA    ");
    EXPECT_EQ(Text(2, F_QUNIT), "KG    ");
}

TEST_F(CalculationTest, ItemAmountsAreCutToWholeWon)
{
    using namespace store;
    struct Case {
        double quantity;
        double price, material, labour, expense;
        double cost, ma, la, eq;
    };
    // Amounts are cut toward zero. 0.333 × 1000 = 333, labour 3.33 gives 3 and expense 0.333 gives
    // 0. 2.5 × 801 = 2002.5 gives 2002, and 2.5 × 3 = 7.5 gives 7. −12.349 × 100 = −1234.9 gives
    // −1234, and −12.349 × 1 gives −12.
    const Case cases[] = {
        {0.333, 1000, 1000, 10, 1, 333, 333, 3, 0},
        {2.5, 801, 801, 3, 0, 2002, 2002, 7, 0},        // 2002.5 and 7.5 cut, not rounded
        {-12.349, 100, 100, 0, 1, -1234, -1234, 0, -12}, // toward zero
    };
    std::vector<BidLine> lines;
    for (const Case& c : cases)
        lines.push_back({.part = "U ", .seq = static_cast<int>(lines.size()) + 1, .level = "1", .qqty = c.quantity,
                         .pric = c.price, .ma0 = c.material, .la0 = c.labour, .eq0 = c.expense});
    Build(lines);
    const CalculationResult result = Run("");
    ASSERT_TRUE(result.ok) << result.error;
    long double total = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Number(i, F_COST), cases[i].cost);
        EXPECT_EQ(Number(i, F_MA), cases[i].ma);
        EXPECT_EQ(Number(i, F_LA), cases[i].la);
        EXPECT_EQ(Number(i, F_EQ), cases[i].eq);
        total += cases[i].cost;
    }
    // The total is the sum of the cut amounts: 333 + 2002 − 1234 = 1101.
    EXPECT_EQ(result.grandTotal, total);
}

TEST_F(CalculationTest, CompoundProjectPutsTheSubWorkTotalIntoItsSummaryLine)
{
    using namespace store;
    Build({{.part = "T1", .seq = 1, .level = "1", .cost = 100},
           {.part = "T2", .seq = 2, .level = "1", .pric = 9, .cost = 200},
           {.part = "T3", .seq = 3, .level = "1", .cost = 300},
           {.part = "U1", .seq = 1, .level = "1", .qqty = 1, .pric = 77, .cost = 5},
           {.part = "U2", .seq = 1, .level = "1"},
           {.part = "U2", .seq = 2, .level = "2", .qqty = 1, .pric = 250, .ma0 = 200, .la0 = 50},
           {.part = "U3", .seq = 1, .level = "1", .qqty = 1, .pric = 1, .cost = 300}},
          "2", "600");
    // Only sub-work U2 is calculated: its item 250 rolls into U2's heading. That result replaces
    // T2's cost of 200, which gives 100 + 250 + 300 = 650 over the T lines.
    const CalculationResult result = Run("2");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.message, "전체금액계산 완료 ( 총입찰금액: 650 )");
    EXPECT_EQ(result.totalLabel, "650");
    EXPECT_EQ(Number(1, F_COST), 250);
    // T2 becomes a pure summary line: price 0, with U2's material 200 and labour 50 copied in.
    EXPECT_EQ(Number(1, F_PRIC), 0);
    EXPECT_EQ(Number(1, F_MA), 200);
    EXPECT_EQ(Number(1, F_LA), 50);
    // Other sub-works are taken from their summary lines, not computed.
    EXPECT_EQ(Number(0, F_COST), 100);
    EXPECT_EQ(Number(2, F_COST), 300);
    EXPECT_EQ(Number(3, F_COST), 5);
    EXPECT_EQ(ReadMemVar(MemPath(), "CMN_IPMT"), "650");
    // The run ends on the sub-work.
    EXPECT_EQ(m_table.Apollo().Filter(), R"(F_PART="U2")");
}

TEST_F(CalculationTest, SingleWorkProjectTouchesNoSummaryLine)
{
    using namespace store;
    Build({{.part = "T1", .seq = 1, .level = "1", .pric = 9, .cost = 100},
           {.part = "U ", .seq = 1, .level = "1", .qqty = 1, .pric = 250}},
          "1");
    const CalculationResult result = Run("");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.message, "전체금액계산 완료 ( 총입찰금액: 250 )");
    EXPECT_EQ(Number(0, F_COST), 100);
    EXPECT_EQ(Number(0, F_PRIC), 9);
    // The part "U " appears trimmed in the filter the run leaves.
    EXPECT_EQ(m_table.Apollo().Filter(), R"(F_PART="U")");
}

TEST_F(CalculationTest, TotalGoesToTheMessageTheLabelAndTheMemoryFile)
{
    using namespace store;
    struct Case {
        double price;
        std::string message, label, ipmt;
    };
    // A zero total prints as an empty grouped text but is saved as "0"; 1234567 is grouped with
    // commas in the message and label and plain in CMN_IPMT.
    const Case cases[] = {
        {0, "전체금액계산 완료 ( 총입찰금액:  )", "", "0"},
        {1234567, "전체금액계산 완료 ( 총입찰금액: 1,234,567 )", "1,234,567", "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_table.Close();
        std::filesystem::remove(DbfPath());
        Build({{.part = "U ", .seq = 1, .level = "1", .qqty = 1, .pric = c.price}}, "1", "55");
        const CalculationResult result = Run("");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.totalLabel, c.label);
        EXPECT_EQ(ReadMemVar(MemPath(), "CMN_IPMT"), c.ipmt);
        // The rest of the project information is kept; the unused variables are reset.
        EXPECT_EQ(ReadMemVar(MemPath(), "CMN_DESC"), "Road works");
        EXPECT_EQ(ReadMemVar(MemPath(), "CMN_TYPE"), "1");
        // Before the run CMN_MAXD was "7" and CMN_WRIT "old".
        EXPECT_EQ(ReadMemVar(MemPath(), "CMN_MAXD"), "0");
        EXPECT_EQ(ReadMemVar(MemPath(), "CMN_WRIT"), "");
    }
    // The lines are committed to the file before the run reports.
    EXPECT_NE(ReadFileBytes(DbfPath()).find("     1234567"), std::string::npos);
}

TEST_F(CalculationTest, MemoryFileThatCannotBeSavedLeavesBothFilesAsTheyWere)
{
    // BID.MEM is prepared before BID.DBF changes: a missing directory, a read-only file and a
    // damaged file (one bad type byte in the third variable, which the tolerant reader would have
    // rewritten without the variables after it) all stop the run with nothing written.
    struct Case {
        const char* name;
        bool missingDirectory;
        bool readOnly;
        bool damaged;
        std::string secondLine;
    };
    const Case cases[] = {
        {"missing directory", true, false, false, ""},
        {"read-only BID.MEM", false, true, false, ""},
        {"damaged BID.MEM", false, false, true, "has unknown type byte 0xD8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.messages.clear();
        Build({{.part = "U ", .seq = 1, .level = "1", .qqty = 2, .pric = 1000}});
        const std::string memPath = c.missingDirectory ? m_dir.file("missing/BID.MEM") : MemPath();
        if (c.damaged) {
            std::string bytes = ReadFileBytes(MemPath());
            const std::size_t third = bytes.find("CMN_COMP");
            ASSERT_NE(third, std::string::npos);
            bytes[third + 11] = static_cast<char>(0xD8); // 'X' with the high bit
            WriteFileBytes(MemPath(), bytes);
        }
        // Made read-only for this case; the mode is set back to 0644 at the end of each case so
        // the next Build can write BID.MEM.
        if (c.readOnly)
            ::chmod(MemPath().c_str(), 0444);
        // Byte snapshots taken before the run, compared after it.
        const std::string memBefore = ReadFileBytes(MemPath());
        const std::string dbfBefore = ReadFileBytes(DbfPath());

        const CalculationResult result = Run("", memPath);
        EXPECT_FALSE(result.ok);
        // ok is false with an empty error: the failure went to the sink as one message, so the
        // caller must not report it again.
        EXPECT_EQ(result.error, ""); // already reported
        EXPECT_EQ(result.message, "");
        ASSERT_EQ(m_sink.messages.size(), 1u);
        const std::string first = "정보 화일(" + memPath + "를 저장할 수 없습니다.";
        if (c.secondLine.empty()) {
            EXPECT_EQ(m_sink.messages[0].text, first);
        } else {
            // A damaged file adds a carriage return and the reader's own reason after the first
            // line.
            EXPECT_EQ(m_sink.messages[0].text.rfind(first + "\r", 0), 0u) << m_sink.messages[0].text;
            EXPECT_NE(m_sink.messages[0].text.find(c.secondLine), std::string::npos) << m_sink.messages[0].text;
        }
        EXPECT_EQ(m_sink.messages[0].caption, "오류");
        // Closed before comparing, so no buffered change can reach the file afterwards.
        m_table.Close();
        EXPECT_EQ(ReadFileBytes(DbfPath()), dbfBefore);
        EXPECT_EQ(ReadFileBytes(MemPath()), memBefore);
        ::chmod(MemPath().c_str(), 0644);
    }
}

TEST_F(CalculationTest, RunThatCannotCompleteChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<BidLine> lines;
        std::string projectType;
        std::string partCode;
        std::vector<std::string> errorParts;
    };
    // The blank level is not a digit. 1000 × 999,999,999,999 exceeds twelve digits, and so does a
    // heading sum of two 600,000,000,000 items, and so does a summary sum. −100,000,000,000 is 13
    // characters, wider than the field. Each error names the part, sequence and field of the
    // offending line.
    const Case cases[] = {
        {"level not a digit",
         {{.part = "U ", .seq = 1, .level = "1", .pric = 5},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 1, .pric = 100},
          {.part = "U ", .seq = 3, .level = " ", .qqty = 1, .pric = 100}},
         "1", "", {"U 순번 3 줄의", "F_LVL"}},
        {"item amount over 12 digits",
         {{.part = "U2", .seq = 1, .level = "1", .pric = 5},
          {.part = "U2", .seq = 2, .level = "2", .qqty = 1000, .pric = 999999999999}},
         "2", "2", {"U2 순번 2 줄의", "F_COST 999,999,999,999,000"}},
        {"heading sum over 12 digits",
         {{.part = "U ", .seq = 1, .level = "1", .pric = 5},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 1, .pric = 600000000000},
          {.part = "U ", .seq = 3, .level = "2", .qqty = 1, .pric = 600000000000}},
         "1", "", {"U 순번 1 줄의", "F_COST 1,200,000,000,000"}},
        {"negative amount wider than the field",
         {{.part = "U ", .seq = 1, .level = "1", .pric = 5},
          {.part = "U ", .seq = 2, .level = "2", .qqty = -1, .pric = 100000000000}},
         "1", "", {"U 순번 2 줄의", "F_COST -100,000,000,000"}},
        {"summary line over 12 digits",
         {{.part = "T1", .seq = 1, .level = "1"},
          {.part = "U1", .seq = 1, .level = "1", .qqty = 1, .pric = 600000000000},
          {.part = "U1", .seq = 2, .level = "1", .qqty = 1, .pric = 600000000000}},
         "2", "1", {"T1 순번 1 줄의", "F_COST 1,200,000,000,000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table.Close();
        std::filesystem::remove(DbfPath());
        std::filesystem::remove(m_dir.file("BID.CDX"));
        // ipmt "42" so any rewrite of BID.MEM would show in its bytes.
        Build(c.lines, c.projectType, "42");
        const std::string dbf = ReadFileBytes(DbfPath());
        const std::string mem = ReadFileBytes(MemPath());

        const CalculationResult result = Run(c.partCode);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, "");
        for (const std::string& part : c.errorParts)
            EXPECT_NE(result.error.find(part), std::string::npos) << result.error;
        EXPECT_EQ(Number(0, store::F_PRIC), c.lines[0].pric); // pass 1 was not written either
        m_table.Close();
        EXPECT_EQ(ReadFileBytes(DbfPath()), dbf);
        EXPECT_EQ(ReadFileBytes(MemPath()), mem);
        // Reopened as Build leaves it, for the next case and for TearDown.
        ASSERT_TRUE(m_table.OpenExclusive(m_dir.str(), "BID.DBF", "CDX"));
    }
}

TEST(CalculationTextTest, GroupedWonAndGeneralNumberText)
{
    struct Case {
        long double x;
        std::string grouped, general;
    };
    // FormatGroupedWon rounds to whole won (1234.5 gives 1,235) and prints nothing when that is 0
    // (0, 0.4, 0.125). GeneralNumberText keeps the fractions and prints 0 as "0".
    const Case cases[] = {
        {0, "", "0"},
        {1234567, "1,234,567", "1234567"},
        {-1234567, "-1,234,567", "-1234567"},
        {999, "999", "999"},
        {0.4L, "", "0.4"},
        {2999999999997, "2,999,999,999,997", "2999999999997"},
        // Whole amounts keep every digit: never an exponent such as "1e+15".
        {1e15L, "1,000,000,000,000,000", "1000000000000000"},
        {12345678901234567.0L, "12,345,678,901,234,567", "12345678901234567"},
        {-1e16L, "-10,000,000,000,000,000", "-10000000000000000"},
        {1234.5L, "1,235", "1234.5"},
        {0.125L, "", "0.125"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGroupedWon(c.x), c.grouped);
        EXPECT_EQ(GeneralNumberText(c.x), c.general);
    }
}

// A level-"0" heading clears every slot, so the lines under it reach no total. The run goes on as
// before, but the completion message says which heading and how many lines.
TEST_F(CalculationTest, LevelZeroHeadingOverDeeperLinesIsNamedInTheMessage)
{
    struct Case {
        const char* name;
        std::vector<BidLine> lines;
        long double total;
        std::string warning;
    };
    const Case cases[] = {
        {"one heading over two items",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 1, .pric = 100},
          {.part = "U ", .seq = 3, .level = "0"},
          {.part = "U ", .seq = 4, .level = "2", .qqty = 1, .pric = 10},
          {.part = "U ", .seq = 5, .level = "3", .qqty = 1, .pric = 1},
          {.part = "U ", .seq = 6, .level = "1"},
          {.part = "U ", .seq = 7, .level = "2", .qqty = 1, .pric = 1000}},
         1100,
         "경고: 단계 \"0\"인 제목줄(U 순번 3) 아래 2줄의 금액이 합계에 들어가지 않았습니다."},
        {"two such headings: the first is named, the lines of both counted",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "0"},
          {.part = "U ", .seq = 3, .level = "2", .qqty = 1, .pric = 10},
          {.part = "U ", .seq = 4, .level = "0"},
          {.part = "U ", .seq = 5, .level = "2"},
          {.part = "U ", .seq = 6, .level = "3", .qqty = 1, .pric = 1}},
         0,
         "경고: 단계 \"0\"인 제목줄(U 순번 2 외 1곳) 아래 3줄의 금액이 합계에 들어가지 않았습니다."},
        {"a level-0 heading with nothing under it only beeps",
         {{.part = "U ", .seq = 1, .level = "1"},
          {.part = "U ", .seq = 2, .level = "2", .qqty = 1, .pric = 100},
          {.part = "U ", .seq = 3, .level = "0"},
          {.part = "U ", .seq = 4, .level = "1"},
          {.part = "U ", .seq = 5, .level = "2", .qqty = 1, .pric = 5}},
         105,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table.Close();
        std::filesystem::remove(DbfPath());
        std::filesystem::remove(m_dir.file("BID.CDX"));
        Build(c.lines);
        const CalculationResult result = Run("");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.grandTotal, c.total);
        EXPECT_EQ(result.warning, c.warning);
        const std::string completion = CompletionText(c.total);
        // The completion text, then a newline and the warning when there is one.
        EXPECT_EQ(result.message, c.warning.empty() ? completion : completion + "\n" + c.warning);
    }
}
