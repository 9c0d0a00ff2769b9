/*
 * Checks the price-entry rules on a table of bid lines: which lines may take a price in which
 * view, how a single unit price or a material, labour and expense split is written into the price
 * and amount fields, and when an entry is refused. Each writing case rebuilds the table with one
 * priced line, goes to it, and applies an Entry through Apply. It then reads back the eight fields
 * in kNumbers, in the order the expected arrays follow. A refused entry must leave every field at
 * the start value PricedLine gave it.
 */
#include "statement/model/PriceEntry.h"

#include "BidFixture.h"

#include "store/BidTable.h"

#include <optional>

using namespace statement;

namespace {

using PriceEntryTest = BidTableTest;

// The single price P, or the shares M, L, E.
struct Entry {
    // When set, the entry is a single price and the three shares are ignored; a case written as
    // {1000} fills only this member.
    std::optional<double> price;
    double material = 0, labour = 0, expense = 0;
};

// Dispatches on whether a single price is present, so one case table can hold both kinds of entry.
PriceResult Apply(store::TOrvTable& table, const Entry& entry)
{
    return entry.price ? ApplyUnitPrice(table, *entry.price)
                       : ApplySplitPrice(table, entry.material, entry.labour, entry.expense);
}

// A priced line with every price and amount field set, so that untouched fields show.
BidLine PricedLine(double quantity)
{
    // Every field starts at a different number, so a field the entry should leave alone is told
    // apart from one it rewrote; quantity is the only input a case varies.
    return {.part = "U ", .seq = 1, .level = "2", .qqty = quantity, .pric = 5, .ma0 = 6, .la0 = 7, .eq0 = 8,
            .cost = 9, .ma = 10, .la = 11, .eq = 12};
}

// The order matches the expected arrays in both writing tests; reordering one without the other
// compares the wrong fields.
const char* const kNumbers[] = {store::F_PRIC, store::F_MA0, store::F_LA0, store::F_EQ0,
                                store::F_MA,   store::F_LA,  store::F_EQ,  store::F_COST};

} // namespace

TEST_F(PriceEntryTest, OnlyItemsAndUnfixedPricesAreEntered)
{
    // The rows reach kinds 1, 3, 9, 8 and 7 through level, next level, quantity and the fixed
    // marker, as the trailing notes give.
    Build({{.part = "U ", .seq = 1, .level = "1"},                             // kind 1
           {.part = "U ", .seq = 2, .level = "2", .qqty = 1},                  // kind 3
           {.part = "U ", .seq = 3, .level = "2", .qqty = 1, .fixed = "*"},   // kind 3, fixed
           {.part = "U ", .seq = 4, .level = "2"},                             // kind 9
           {.part = "U ", .seq = 5, .level = "1", .nextLevel = "2", .fixed = "*"}, // kind 8
           {.part = "U ", .seq = 6, .level = "0", .fixed = "*"}});            // kind 7, fixed
    struct Case {
        std::size_t line;
        std::string view;
        EntryCheck expected;
    };
    const Case cases[] = {
        {0, "3", EntryCheck::NotPriceable}, {1, "3", EntryCheck::Allowed},      {2, "3", EntryCheck::FixedPrice},
        {2, "2", EntryCheck::FixedPrice},   {2, "1", EntryCheck::Allowed},      {3, "3", EntryCheck::NotPriceable},
        {4, "3", EntryCheck::NotPriceable}, {5, "3", EntryCheck::FixedPrice},   {5, "1", EntryCheck::Allowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " in view " + c.view);
        GoLine(c.line);
        EXPECT_EQ(CanEnterPrice(m_table, c.view), c.expected);
    }
    // Going to the bottom and skipping once leaves the cursor past the last record, where there is
    // no line to price.
    m_table.Apollo().GoBottom();
    m_table.Apollo().Skip(1);
    EXPECT_EQ(CanEnterPrice(m_table, "3"), EntryCheck::NoLine);
}

TEST_F(PriceEntryTest, WritesPricesAndAmountsByTheLineRules)
{
    struct Case {
        const char* name;
        double quantity;
        Entry entry;
        // F_PRIC, F_MA0, F_LA0, F_EQ0, F_MA, F_LA, F_EQ, F_COST afterwards
        std::array<double, 8> expected;
    };
    // Amounts are quantity times price, cut toward zero: 2.5 × 801 = 2002.5 gives 2002, and -0.5 ×
    // 3 = -1.5 gives -1. A single price rewrites only the price, the material share and its
    // amount, and the cost. A split price becomes the share sum, 100 + 200 + 300 = 600. The cost
    // is quantity times that sum, cut once: 0.5 × 3 = 1.5 gives 1 while each 0.5 share amount
    // gives 0, and -0.5 × 9 = -4.5 gives -4.
    const Case cases[] = {
        {"single price keeps the other shares", 2.5, {1000}, {1000, 1000, 7, 8, 2500, 11, 12, 2500}},
        {"single price cut", 2.5, {801}, {801, 801, 7, 8, 2002, 11, 12, 2002}},
        {"split", 0.5, {std::nullopt, 100, 200, 300}, {600, 100, 200, 300, 50, 100, 150, 300}},
        {"split amount cut once", 0.5, {std::nullopt, 1, 1, 1}, {3, 1, 1, 1, 0, 0, 0, 1}},
        {"split toward zero", -0.5, {std::nullopt, 3, 3, 3}, {9, 3, 3, 3, -1, -1, -1, -4}},
        {"at the limit", 1, {999999999999}, {999999999999, 999999999999, 7, 8, 999999999999, 11, 12, 999999999999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is closed before its file is removed, so each case builds a fresh one-line
        // table.
        m_table.Close();
        std::filesystem::remove(DbfPath());
        Build({PricedLine(c.quantity)});
        GoLine(0);
        const PriceResult result = Apply(m_table, c.entry);
        EXPECT_TRUE(result.written);
        EXPECT_TRUE(result.messages.empty());
        for (std::size_t f = 0; f < std::size(kNumbers); ++f)
            EXPECT_EQ(Number(0, kNumbers[f]), c.expected[f]) << kNumbers[f];
    }
}

TEST_F(PriceEntryTest, AmountsOutsideTheLimitsAreRefused)
{
    const std::string over = "금액이 1조원을 초과했습니다.\n\r금액은 1조원억을 초과할 수없습니다";
    const std::string under = "금액이 -1조원보다 적습니다.\n\r금액은 -1조원이상이어야 합니다.";
    struct Case {
        const char* name;
        double quantity;
        Entry entry;
        std::vector<std::string> messages;
    };
    // A single price of 1e9 at quantity 1000 makes an amount of exactly 1e12, which is refused,
    // while the writing test accepts 999999999999. In the split-sum cases 3 × 4e11 = 1.2e12 is
    // over, and -4e10 - 4.8e11 - 4.8e11 = -1e12 is under. With one share amount at 1.2e12 and
    // another at -1.2e12, both warnings come, over before under.
    const Case cases[] = {
        {"single over", 1000, {1000000000}, {over}},
        {"single under", -1000, {1000000000}, {under}},
        {"one share over", 2, {std::nullopt, 600000000000, 1, 1}, {over}},
        {"one share over, one under", 2, {std::nullopt, 600000000000, -600000000000, 0}, {over, under}},
        // Each share within the limits, their sum in F_COST not.
        {"split sum over", 1, {std::nullopt, 400000000000, 400000000000, 400000000000}, {over}},
        {"split sum under", 1, {std::nullopt, -40000000000, -480000000000, -480000000000}, {under}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table.Close();
        std::filesystem::remove(DbfPath());
        Build({PricedLine(c.quantity)});
        GoLine(0);
        const PriceResult result = Apply(m_table, c.entry);
        EXPECT_FALSE(result.written);
        ASSERT_EQ(result.messages.size(), c.messages.size());
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            EXPECT_EQ(result.messages[i].text, c.messages[i]);
            EXPECT_EQ(result.messages[i].caption, "경고");
            EXPECT_EQ(result.messages[i].icon, store::MessageIcon::Warning);
        }
        // With a single message, front and back are the same message, so each flag follows whether
        // its own warning was given.
        EXPECT_EQ(result.overLimit, c.messages.front() == over);
        EXPECT_EQ(result.underLimit, c.messages.back() == under);
        // These are PricedLine's start values in kNumbers order, so a refused entry must have
        // written no field at all.
        for (std::size_t f = 0; f < std::size(kNumbers); ++f)
            EXPECT_EQ(Number(0, kNumbers[f]), (std::array<double, 8>{5, 6, 7, 8, 10, 11, 12, 9}[f])) << kNumbers[f];
    }
}

TEST_F(PriceEntryTest, ValuesWithinTheLimitsThatDoNotFitTheirFieldAreRefused)
{
    struct Case {
        const char* name;
        double quantity;
        Entry entry;
        std::string field;
    };
    // Both values pass the amount limits but not the field width. -500,000,000,000 needs a
    // thirteenth place for its sign. The split unit price, 3 × 9e11 = 2.7e12, has thirteen digits,
    // while its cost, 0.1 × 2.7e12 = 2.7e11, stays within the limit.
    const Case cases[] = {
        // The sign takes one of the twelve places.
        {"negative amount", 1, {-500000000000}, "F_PRIC -500,000,000,000"},
        // The unit price is the sum of the three shares.
        {"split unit price", 0.1, {std::nullopt, 900000000000, 900000000000, 900000000000},
         "F_PRIC 2,700,000,000,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_table.Close();
        std::filesystem::remove(DbfPath());
        Build({PricedLine(c.quantity)});
        GoLine(0);
        const PriceResult result = Apply(m_table, c.entry);
        EXPECT_FALSE(result.written);
        EXPECT_FALSE(result.overLimit || result.underLimit);
        // The error names the field and gives the value with thousands separators, and the same
        // text is the one message shown.
        EXPECT_NE(result.error.find(c.field), std::string::npos) << result.error;
        ASSERT_EQ(result.messages.size(), 1u);
        EXPECT_EQ(result.messages[0].text, result.error);
        EXPECT_EQ(Number(0, store::F_PRIC), 5);
        EXPECT_EQ(Number(0, store::F_COST), 9);
    }
}
