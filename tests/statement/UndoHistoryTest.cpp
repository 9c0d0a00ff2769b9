/*
 * Tests UndoHistory, which wraps each editing step in Record with the table and MEM path and can
 * later Undo or Redo it. The tests compare byte snapshots of BID.DBF and the MEM file taken after
 * each step. They also check that steps changing nothing are dropped and that a new step clears
 * redo. Undo must be refused when a field was written outside the history.
 */
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/UndoHistory.h"

#include "BidFixture.h"

#include "store/BidTable.h"

using namespace statement;

namespace {

class UndoHistoryTest : public BidTableTest {
protected:
    void SetUp() override
    {
        BidTableTest::SetUp();
        // Three unpriced lines of one work, with project type "1" and CMN_IPMT "0".
        Build({{.part = "U ", .seq = 1, .level = "1"},
               {.part = "U ", .seq = 2, .level = "2", .qqty = 2.5, .unit = "M3"},
               {.part = "U ", .seq = 3, .level = "2", .qqty = 3, .unit = "M3"}},
              "1", "0");
    }
    // BID.DBF without its last-update date (bytes 1 to 3), which every write sets to today.
    std::string Dbf()
    {
        // Commit so pending writes reach the file before it is read.
        m_table.Table().Commit();
        std::string bytes = ReadFileBytes(DbfPath());
        return bytes.substr(0, 1) + bytes.substr(4);
    }
    void Price(std::size_t line, double m, double l, double e)
    {
        // The label given here is what UndoLabel later reports.
        m_history.Record(m_table, MemPath(), "재/노/경 단가 입력", [&] {
            GoLine(line);
            ASSERT_TRUE(ApplySplitPrice(m_table, m, l, e).written);
        });
    }
    void Calculate()
    {
        m_history.Record(m_table, MemPath(), "내역서계산", [&] {
            ASSERT_TRUE(SetViewFilter(m_table, "2", "", "1"));
            ASSERT_TRUE(CalculateStatement(m_table, {"1", "", MemPath(), {}}).ok);
        });
    }

    UndoHistory m_history;
};

} // namespace

// Undo puts back the exact bytes of BID.DBF and BID.MEM step by step, redo those after each step.
TEST_F(UndoHistoryTest, UndoAndRedoRestoreExactBytesOfEveryStep)
{
    // states[0] is before any step and states[i] after step i. Undoing step i must give states[i -
    // 1], and redoing it must give states[i].
    std::vector<std::pair<std::string, std::string>> states{{Dbf(), ReadFileBytes(MemPath())}};
    Price(1, 1000, 333, 77);
    states.emplace_back(Dbf(), ReadFileBytes(MemPath()));
    Calculate();
    states.emplace_back(Dbf(), ReadFileBytes(MemPath()));
    Price(2, 10, 0, 0);
    states.emplace_back(Dbf(), ReadFileBytes(MemPath()));
    ASSERT_EQ(m_history.UndoCount(), 3u);
    EXPECT_EQ(m_history.UndoLabel(), "재/노/경 단가 입력");
    EXPECT_NE(states[1].second, states[2].second); // the calculation wrote CMN_IPMT

    std::string error;
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(m_history.Undo(m_table, MemPath(), error)) << error;
        EXPECT_EQ(Dbf(), states[i - 1].first) << "after undoing step " << i;
        EXPECT_EQ(ReadFileBytes(MemPath()), states[i - 1].second) << "after undoing step " << i;
    }
    EXPECT_FALSE(m_history.CanUndo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(m_history.Redo(m_table, MemPath(), error)) << error;
        EXPECT_EQ(Dbf(), states[i].first) << "after redoing step " << i;
        EXPECT_EQ(ReadFileBytes(MemPath()), states[i].second) << "after redoing step " << i;
    }
    EXPECT_FALSE(m_history.CanRedo());
}

TEST_F(UndoHistoryTest, KeepsOnlyStepsThatChangedSomethingAndANewStepDropsRedo)
{
    // A step that writes nothing is not kept, so there is nothing to undo.
    m_history.Record(m_table, MemPath(), "nothing", [] {});
    EXPECT_FALSE(m_history.CanUndo());
    Price(1, 1000, 0, 0);
    Price(2, 500, 0, 0);
    std::string error;
    ASSERT_TRUE(m_history.Undo(m_table, MemPath(), error));
    EXPECT_TRUE(m_history.CanRedo());
    // A new step after an undo drops the redo entry, leaving two steps: the first price and this
    // one.
    Price(2, 700, 0, 0);
    EXPECT_FALSE(m_history.CanRedo());
    EXPECT_EQ(m_history.UndoCount(), 2u);
    // LastRecord is 3, the record GoLine(2) reaches in the last step.
    EXPECT_EQ(m_history.LastRecord(), 3u);
}

// A field written outside the history since the step: undo would overwrite it, so it is refused and
// nothing is written.
TEST_F(UndoHistoryTest, RefusesWhenTheDataChangedSince)
{
    Price(1, 1000, 0, 0);
    GoLine(1);
    // F_COST of the priced line is written outside the history, after the step that set its price.
    m_table.Table().SetFloat(store::F_COST, 1);
    m_table.Table().Post();
    const std::string before = Dbf();
    std::string error;
    EXPECT_FALSE(m_history.Undo(m_table, MemPath(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Dbf(), before);
    // The refused step is dropped as well, so CanUndo turns false.
    EXPECT_FALSE(m_history.CanUndo());
}
