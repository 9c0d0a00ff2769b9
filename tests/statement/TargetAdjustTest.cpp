/*
 * Tests the target-amount adjustment. Typed rates or a percentage become a target in whole won. A
 * plan of price changes is proposed that brings CMN_IPMT to that target, and the plan is then
 * applied. ProposeTargetAdjust reads the calculated statement, writes nothing, and returns either
 * an exact plan or the nearest plans below and above. ApplyTargetAdjust runs a backup callback
 * before its first write and then writes the prices and CMN_IPMT. The fixture checks results by
 * running CalculateStatement again and by comparing per-line snapshots of prices and quantities.
 */
#include "statement/model/TargetAdjust.h"
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/PriceEntry.h"

#include "BidFixture.h"

#include "store/BidTable.h"
#include "store/MemFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace statement;

namespace {

TEST(TargetFromTextTest, RatesAreExactAndRaisedToTheNextWon)
{
    struct Case {
        const char* base;
        const char* assessment;
        const char* bid;
        bool ok;
        long double target;
    };
    // The target is base × assessment % × bid %, raised to the next won. 1,000,000,000 × 0.995 ×
    // 0.87745 = 873,062,750 exactly, while 123,456,789 × 1.00123 × 0.885 gives 109,393,648.
    // Non-numbers, a negative rate, empty text and a second decimal point all fail.
    const Case cases[] = {
        {"1000000000", "99.5", "87.745", true, 873062750},      // exact: nothing to raise
        {"123456789", "100.123", "88.5", true, 109393648},      // 109393647.15... raised
        {"1,000,000", "100", "100", true, 1000000},             // separators as typed
        {"999999999999", "100", "100.001", false, 0},           // beyond one trillion won
        {"abc", "100", "100", false, 0},
        {"1000", "-5", "100", false, 0},
        {"", "100", "100", false, 0},
        {"1000", "1.2.3", "100", false, 0},
    };
    for (const Case& c : cases) {
        // It starts at -1 and is compared only when the call succeeds.
        long double target = -1;
        EXPECT_EQ(TargetFromRates(c.base, c.assessment, c.bid, target), c.ok) << c.base << " " << c.assessment;
        if (c.ok) {
            EXPECT_EQ(target, c.target) << c.base << " " << c.assessment << " " << c.bid;
        }
    }
    long double target = 0;
    EXPECT_TRUE(TargetFromPercent(85200, "33.333", target));
    EXPECT_EQ(target, 28400); // 28399.7 raised
    // 85,200 × 1.055 = 89,886 is already whole, so nothing is added.
    EXPECT_TRUE(TargetFromPercent(85200, "105.5", target));
    EXPECT_EQ(target, 89886);
    EXPECT_FALSE(TargetFromPercent(85200, "x", target));
}

class TargetAdjustTest : public BidTableTest {
protected:
    long double Ipmt()
    {
        // ReadMemVar returns the value as text; it is parsed as long double so targets can be
        // compared exactly.
        return std::stold(store::ReadMemVar(MemPath(), "CMN_IPMT"));
    }
    std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The calculation as F3 runs it on every sub-work; the values of every line afterwards.
    std::vector<std::vector<double>> CalculateAll(const std::vector<std::string>& parts)
    {
        // Each part is filtered with view 2 and calculated in turn. EXPECT rather than ASSERT lets
        // the snapshot still be taken after a failure.
        for (const std::string& p : parts) {
            EXPECT_TRUE(SetViewFilter(m_table, "2", p, m_projectType));
            EXPECT_TRUE(CalculateStatement(m_table, {m_projectType, p, {}, {}}).ok);
        }
        return Snapshot();
    }
    std::vector<std::vector<double>> Snapshot()
    {
        std::vector<std::vector<double>> all;
        // One row per line in build order, with columns 0 to 5 holding F_PRIC, F_MA0, F_LA0,
        // F_EQ0, F_COST and F_QQTY. Tests index them as after[line][column].
        for (std::size_t i = 0; i < m_count; ++i) {
            std::vector<double> v;
            for (const char* f : {store::F_PRIC, store::F_MA0, store::F_LA0, store::F_EQ0, store::F_COST,
                                  store::F_QQTY})
                v.push_back(Number(i, f));
            all.push_back(v);
        }
        return all;
    }
    // A fresh data directory each time: a table already there would be kept.
    void BuildProject(const std::vector<BidLine>& lines, const std::string& type)
    {
        // The table is closed before its files are deleted.
        m_table.Close();
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.str()))
            std::filesystem::remove_all(entry.path());
        Build(lines, type);
        // m_count bounds Snapshot to the lines just built.
        m_count = lines.size();
    }
    std::size_t m_count = 0;
};

// Compound project: U1 with a heading, single and split prices, a fixed line and a priced
// level-"0" line; U2 with one line that stays outside the scope in one case.
std::vector<BidLine> Compound()
{
    // Indices the tests use: 4 is the split price (3000 + 2000 + 1000 = 6000), 6 the fixed line, 8
    // the priced level-0 line and 9 the U2 line.
    std::vector<BidLine> lines;
    lines.push_back({.part = "T1", .seq = 1, .level = "1", .qqty = 1});
    lines.push_back({.part = "T2", .seq = 2, .level = "1", .qqty = 1});
    lines.push_back({.part = "U1", .seq = 1, .level = "1"});
    lines.push_back({.part = "U1", .seq = 2, .level = "2", .qqty = 2.5, .pric = 10000, .ma0 = 10000});
    lines.push_back({.part = "U1", .seq = 3, .level = "2", .qqty = 3, .pric = 6000, .ma0 = 3000, .la0 = 2000, .eq0 = 1000});
    lines.push_back({.part = "U1", .seq = 4, .level = "2", .qqty = 7, .pric = 1234, .ma0 = 1234});
    lines.push_back({.part = "U1", .seq = 5, .level = "2", .qqty = 4, .pric = 5000, .ma0 = 5000, .fixed = "*"});
    lines.push_back({.part = "U1", .seq = 6, .level = "2", .qqty = 1.25, .pric = 8800, .ma0 = 8800});
    lines.push_back({.part = "U1", .seq = 7, .level = "0", .qqty = 1, .pric = 3000, .ma0 = 3000});
    lines.push_back({.part = "U2", .seq = 1, .level = "1", .qqty = 9, .pric = 777, .ma0 = 777});
    return lines;
}

TEST_F(TargetAdjustTest, LandsExactlyAndTheCalculationAfterwardsChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<std::string> parts;
        bool levelZero;
        long double factor;
    };
    // Each target is the present CMN_IPMT times the factor, rounded up with ceil. Empty parts
    // covers every sub-work, and levelZero lets level-0 prices move. The third scope value is the
    // limit that the refusal test sets to 0 %.
    const Case cases[] = {
        {"every sub-work, down", {}, false, 0.9},
        {"every sub-work, up, level 0 too", {}, true, 1.1},
        {"U1 only", {"1"}, false, 1.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildProject(Compound(), "2");
        const auto before = CalculateAll({"1", "2"});
        const long double present = Ipmt();
        const long double target = std::ceil(present * c.factor);
        const AdjustScope scope{c.parts, c.levelZero, 3};
        // Before anything is applied, the proposal must report the present total, reach the target
        // and plan exactly that total.
        const AdjustProposal proposal = ProposeTargetAdjust(m_table, m_projectType, target, scope);
        ASSERT_TRUE(proposal.error.empty()) << proposal.error;
        EXPECT_EQ(proposal.presentTotal, present);
        ASSERT_TRUE(proposal.reached);
        EXPECT_EQ(proposal.plan.total, target);
        int backups = 0;
        // The backup callback is counted; it must run once for the apply.
        const AdjustResult result = ApplyTargetAdjust(m_table, MemPath(), proposal.plan, [&](std::string&) {
            ++backups;
            return true;
        });
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(backups, 1);
        EXPECT_EQ(result.total, target);
        EXPECT_EQ(Ipmt(), target);
        const auto after = Snapshot();
        // Running F3 again must leave every line and CMN_IPMT as the adjustment wrote them, so the
        // adjusted prices already agree with the calculation.
        EXPECT_EQ(CalculateAll({"1", "2"}), after) << "F3 afterwards changed a line";
        EXPECT_EQ(Ipmt(), target);
        // Column 5, the quantity, never changes; only prices may.
        for (std::size_t i = 0; i < m_count; ++i)
            EXPECT_EQ(after[i][5], before[i][5]) << "quantity of line " << i;
        EXPECT_EQ(after[6], before[6]) << "fixed price";
        if (!c.levelZero) {
            EXPECT_EQ(after[8][0], before[8][0]) << "level-0 price";
        }
        if (!c.parts.empty()) {
            EXPECT_EQ(after[9], before[9]) << "line outside the scope";
        }
        // The split line keeps three shares that add up to its price.
        EXPECT_EQ(after[4][1] + after[4][2] + after[4][3], after[4][0]);
        // The split line must really move, so the sum check above is not passed by an untouched
        // line.
        EXPECT_NE(after[4][0], before[4][0]);
    }
}

TEST_F(TargetAdjustTest, RefusalsWriteNothing)
{
    BuildProject(Compound(), "2");
    CalculateAll({"1", "2"});
    const long double present = Ipmt();
    const std::string dbf = Bytes(DbfPath());
    const std::string mem = Bytes(MemPath());

    // One trillion won is over the limit and gives kAmountOverLimitText with no plan.
    AdjustProposal p = ProposeTargetAdjust(m_table, m_projectType, 1000000000000.0L, {});
    EXPECT_EQ(p.error, kAmountOverLimitText);
    EXPECT_FALSE(p.reached);

    // A limit of 0 %: only the common ratio, which jumps over the target by more than one won.
    p = ProposeTargetAdjust(m_table, m_projectType, present + 1, {{}, false, 0});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_FALSE(p.reached);
    // Both neighbours exist, one total below present + 1 and one above it.
    ASSERT_TRUE(p.below && p.above);
    EXPECT_LT(p.below->total, present + 1);
    EXPECT_GT(p.above->total, present + 1);

    // Taking the nearest amount below lands on it exactly.
    const AdjustPlan below = *p.below;
    // The proposals so far have left both files unchanged.
    EXPECT_EQ(Bytes(DbfPath()), dbf);
    EXPECT_EQ(Bytes(MemPath()), mem);
    // An empty backup callback is passed here, and the apply still succeeds.
    const AdjustResult result = ApplyTargetAdjust(m_table, MemPath(), below, {});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(Ipmt(), below.total);

    // A backup that fails stops the adjustment before the first write.
    const std::string dbf2 = Bytes(DbfPath());
    p = ProposeTargetAdjust(m_table, m_projectType, present, {});
    ASSERT_TRUE(p.reached);
    const AdjustResult refused = ApplyTargetAdjust(m_table, MemPath(), p.plan, [](std::string& e) {
        e = "백업 실패";
        return false;
    });
    EXPECT_FALSE(refused.ok);
    // The callback's error text comes back as the result's error.
    EXPECT_EQ(refused.error, "백업 실패");
    EXPECT_EQ(Bytes(DbfPath()), dbf2);
}

TEST_F(TargetAdjustTest, EverythingFixedCannotMove)
{
    std::vector<BidLine> lines = {
        {.part = "U", .seq = 1, .level = "1", .qqty = 2, .pric = 1000, .ma0 = 1000, .fixed = "*"},
        {.part = "U", .seq = 2, .level = "1", .qqty = 0},
    };
    BuildProject(lines, "1");
    CalculateAll({""});
    const AdjustProposal p = ProposeTargetAdjust(m_table, m_projectType, 2500, {});
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.adjustableLines, 0);
    EXPECT_FALSE(p.reached);
    ASSERT_TRUE(p.below.has_value());
    // The present total of 2000 lies below the 2500 target, and nothing can reach above it.
    EXPECT_EQ(p.below->total, 2000);
    EXPECT_FALSE(p.above.has_value());
}

// A line at a level above the first line's is outside the sub-work total: its price cannot move
// the total, and the search must find that out from the calculation and leave it alone.
TEST_F(TargetAdjustTest, LineTheCalculationDoesNotCountIsLeftAlone)
{
    std::vector<BidLine> lines = {
        {.part = "U", .seq = 1, .level = "2", .qqty = 1, .pric = 1000, .ma0 = 1000},
        {.part = "U", .seq = 2, .level = "1", .qqty = 1, .pric = 500, .ma0 = 500},
    };
    BuildProject(lines, "1");
    CalculateAll({""});
    ASSERT_EQ(Ipmt(), 1000);
    const AdjustProposal p = ProposeTargetAdjust(m_table, m_projectType, 1020, {});
    ASSERT_TRUE(p.error.empty()) << p.error;
    ASSERT_TRUE(p.reached);
    ASSERT_EQ(p.plan.changes.size(), 1u);
    EXPECT_EQ(p.plan.changes[0].seq, 1);
    EXPECT_EQ(p.plan.changes[0].price, 1020);
}

} // namespace
