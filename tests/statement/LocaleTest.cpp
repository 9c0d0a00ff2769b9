/*
 * Runs the same price entry and statement calculation twice, under the "C" locale and then under a
 * locale with a decimal comma. It requires equal DBF and MEM bytes, message, shown cells and line
 * cost. PriceAndCalculate rebuilds the table from nothing each time, so both runs start from the
 * same files.
 */
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/StatementWindow.h"

#include "BidFixture.h"
#include "ScopedLocale.h"

#include "store/BidTable.h"
#include "store/MemFile.h"

#include <filesystem>

using namespace statement;

namespace {

// Everything a user sees or the files keep after prices are entered and the statement computed.
struct Outcome {
    // Raw bytes of the table file and the memory-variable file, read after the table is closed.
    std::string dbf;
    std::string mem;
    std::string message;
    // Shown cells of each of the four lines, taken in view "3".
    std::vector<RowCells> cells;
    double smallCost = 0;

    bool operator==(const Outcome&) const = default;
};

class LocaleTest : public BidTableTest {
protected:
    Outcome PriceAndCalculate()
    {
        // The files are closed and removed before Build, so the second run cannot reuse anything
        // the first run left behind.
        m_table.Close();
        std::filesystem::remove(DbfPath());
        std::filesystem::remove(MemPath());
        Outcome outcome;
        Build({{.part = "U ", .seq = 1, .level = "1", .tqty = 2.5},
               {.part = "U ", .seq = 2, .level = "2", .qqty = 0.525, .pric = 38},
               {.part = "U ", .seq = 3, .level = "2", .qqty = 833142.319},
               {.part = "U ", .seq = 4, .level = "0", .qqty = 1.5}});
        GoLine(2);
        EXPECT_TRUE(ApplyUnitPrice(m_table, 51).written);
        GoLine(3);
        EXPECT_TRUE(ApplySplitPrice(m_table, 100, 201, 333).written);
        EXPECT_TRUE(SetViewFilter(m_table, "2", "", "1"));
        const CalculationResult result = CalculateStatement(m_table, {"1", "", "", {}});
        EXPECT_TRUE(result.ok) << result.error;
        outcome.message = result.message;
        for (std::size_t i = 0; i < 4; ++i) {
            GoLine(i);
            outcome.cells.push_back(CellsOfLine(m_table, "3", false));
        }
        outcome.smallCost = Number(1, store::F_COST);
        // Closed before the files are read, so the bytes compared are those left once the table is
        // shut.
        m_table.Close();
        outcome.dbf = ReadFileBytes(DbfPath());
        outcome.mem = ReadFileBytes(MemPath());
        return outcome;
    }
};

} // namespace

// QApplication takes the C library's locale from the environment; a decimal comma there must not
// change a number written, read or shown.
TEST_F(LocaleTest, PriceEntryCalculationAndViewCellsGiveTheSameBytesUnderACommaDecimalLocale)
{
    Outcome plain;
    {
        ScopedLocale c("C");
        ASSERT_TRUE(c.Ok());
        plain = PriceAndCalculate();
    }
    // 0.525 × 38 = 19.95, cut to 19; 833142.319 × 51 = 42490258.269; 1.5 × 634 = 951.
    EXPECT_EQ(plain.smallCost, 19);
    // 19 + 42490258 + 951 = 42491228: each line cost is cut to a whole number before summing.
    EXPECT_EQ(plain.message, "전체금액계산 완료 ( 총입찰금액: 42,491,228 )");
    EXPECT_EQ(store::ReadMemVar(MemPath(), "CMN_IPMT"), "42491228");
    ASSERT_EQ(plain.cells.size(), 4u);
    // Under "C" the quantity cell shows comma grouping and a decimal point. The second run must
    // give the same text.
    EXPECT_NE(plain.cells[2][static_cast<std::size_t>(Item::Qty)].find("833,142.319"), std::string::npos)
        << plain.cells[2][static_cast<std::size_t>(Item::Qty)];

    Outcome comma;
    {
        ScopedLocale de(kCommaDecimalLocale);
        ASSERT_TRUE(de.Ok()) << kCommaDecimalLocale << " is not installed (scripts/setup installs locales-all)";
        comma = PriceAndCalculate();
    }
    EXPECT_EQ(comma.smallCost, plain.smallCost);
    EXPECT_EQ(comma.message, plain.message);
    EXPECT_EQ(comma.cells, plain.cells);
    // Equality is tested as a bool, so a failure does not print both whole files.
    EXPECT_TRUE(comma.mem == plain.mem);
    EXPECT_TRUE(comma.dbf == plain.dbf);
}
