#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// The pre-submission check (제출 전 검사): everything that would make a bid void or that the
// contractor would not hand in knowingly, found by reading the statement, never by writing it.
// Stale amounts are found by running the calculation itself without its writes
// (PreviewCalculation), so the check and F3 cannot disagree.
namespace statement {

enum class FindingKind {
    StaleLine,        // an item's stored amounts differ from its quantity and prices
    StaleHeading,     // a heading's amounts differ from its lines
    StaleSubWork,     // a 총괄집계 line differs from its sub-work's total
    StaleBidAmount,   // CMN_IPMT differs from the bid amount
    CalculationError, // the sub-work cannot be calculated at all
    MissingPrice,     // an item with a quantity and no unit price
    NegativePrice,    // a unit price below zero
    DroppedAmount,    // lines under a level-"0" heading reach no total
    LineAdded,        // a line the original does not have
    LineRemoved,      // a line of the original that is gone
    LineReordered,    // lines in another order than in the original
    LineChanged,      // quantity, 명칭, 규격, unit, level or fixed price differs from the original
    OriginalMissing,  // no 원본/ to compare with
    OriginalLate,     // the original was taken after prices had been entered
    NearLimit,        // an amount within 1 % of the limit of one trillion won
    CostSplit,        // F_COST and F_MA + F_LA + F_EQ differ by more than the cutting explains
};

// Stable name for machine output ("stale-line", ...).
const char* FindingKindId(FindingKind kind);
// What the list shows ("재계산 필요", ...), UTF-8.
const char* FindingKindText(FindingKind kind);

// One figure of a finding: its name and its value as text ("저장된 금액", "1,234,000").
struct Figure {
    std::string name;
    std::string value;
};

struct Finding {
    FindingKind kind = FindingKind::StaleLine;
    std::string part;        // "U1", "T2", "U" (trimmed); empty for the whole statement
    long seq = 0;            // F_SEQ; 0 when the finding is not about one line
    std::uint32_t recno = 0; // the line in the present table; 0 when it has none (removed, BID.MEM)
    std::string description; // UTF-8
    std::vector<Figure> figures;
};

struct CheckSettings {
    std::string projectType; // CMN_TYPE
    std::string memPath;     // BID.MEM
    std::string originalDir; // 원본/; empty: no comparison with an original
};

struct CheckReport {
    std::vector<Finding> findings;
    // Sub-works ("U1", "U") whose amounts need 내역서계산, and whether CMN_IPMT is stale.
    std::set<std::string> staleParts;
    bool bidAmountStale = false;
    std::uint32_t lineCount = 0;
};

// Runs every check on the open table (shared, exclusive or read-only). The table's filter and
// order are changed: the caller shows its view again afterwards.
CheckReport CheckSubmission(store::TOrvTable& table, const CheckSettings& settings);

// Only the stale amounts (what the status line and the red total label say), without the line
// checks and the comparison with the original.
CheckReport CheckStaleAmounts(store::TOrvTable& table, const CheckSettings& settings);

// Amounts as the findings show them: grouped whole won, "0" for zero.
std::string WonText(long double x);

} // namespace statement
