#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
class WorkArea;
} // namespace store

// The statement calculation (내역서계산): line amounts of one sub-work, their roll-up into the
// headings level by level, the sub-work's line in the overall summary, the total bid amount in
// BID.MEM and the completion text. No user interface: the caller shows the hourglass, the message
// and the total label, and reloads the view.
namespace statement {

struct CalculationSettings {
    // CMN_TYPE of BID.MEM: "1" single work; anything else compound works, whose sub-work total goes
    // into its summary line.
    std::string projectType;
    // The main window's current part code; the sub-work filter is set back with it at the end.
    std::string partCode;
    // BID.MEM to rewrite; empty: BID.MEM in the directory of the table.
    std::string memPath;
    // Called for every heading at level "0" the run meets (the system beeps); may be empty.
    std::function<void()> beep;
};

// Texts are UTF-8, like every message the system shows (store/MessageSink.h).
struct CalculationResult {
    bool ok = false;             // the run completed: lines, summary line and BID.MEM written
    long double grandTotal = 0;  // total bid amount (총입찰금액)
    std::string message;         // "전체금액계산 완료 ( 총입찰금액: 1,234,567 )", shown with an OK button
    std::string totalLabel;      // the total label's text after the message: "1,234,567", "" for 0
    // Set when headings at level "0" left deeper lines out of every total; also the message's
    // second line: "경고: 단계 "0"인 제목줄(U1 순번 5) 아래 3줄의 금액이 합계에 들어가지 않았습니다."
    std::string warning;
    // Why the run did not complete. Empty when the store has already reported the failure itself
    // (BID.MEM that cannot be saved: "정보 화일(...를 저장할 수 없습니다.").
    std::string error;
};

// Computes the sub-work whose lines the table's query filter selects (the caller has set the part
// code and SetViewFilter(table, "2", partCode, projectType); the table is open and ordered by
// F_PS).
//
// The whole run is computed in memory first: pass 1 forward over the lines clears the prices of
// headings, pass 2 backward prices the items and rolls the amounts up through nine level slots,
// and in a compound project the summary lines are read under the summary filter. Only when every
// line can be computed and every value fits its field is anything written: the changed lines, the
// summary line of the sub-work, a commit of the table, then BID.MEM with the new CMN_IPMT. A line
// whose level is not a digit, or an amount too wide for its field, stops the run before any write
// with an error naming the line; BID.DBF and BID.MEM then stay as they were.
//
// The run ends with the sub-work filter set and the record pointer on its first line.
CalculationResult CalculateStatement(store::TOrvTable& table, const CalculationSettings& settings);

// A field whose stored amount differs from what the calculation would store now.
struct AmountDifference {
    std::uint32_t recno = 0;
    std::string part;     // F_PART as stored
    double seq = 0;       // F_SEQ
    char level = ' ';     // F_LVL
    bool heading = false; // a line with children, whose amounts are its lines' sums
    bool summary = false; // the sub-work's line in the overall summary
    const char* field = ""; // F_COST, F_MA, ...
    double stored = 0;
    double computed = 0;
};

// A line of the run, by record, part and sequence number.
struct LinePlace {
    std::uint32_t recno = 0;
    std::string part;
    double seq = 0;
};

struct CalculationPreview {
    bool ok = false;
    std::string error; // why the run could not be computed (a level that is not a digit, ...)
    std::vector<AmountDifference> differences; // in statement order, summary lines last
    std::vector<LinePlace> levelZeroHeadings; // level-"0" lines without a quantity (the run beeps)
    long double subWorkTotal = 0; // the sub-work total the run would store
    // The amounts of every priced line of the sub-work together. More than the sub-work total when
    // lines reach no total (under a level-"0" heading, outside every first-level heading).
    long double itemTotal = 0;
    long double grandTotal = 0;   // the total bid amount the run would store in BID.MEM
};

// The run of CalculateStatement (same settings, same selection) computed and compared with the
// stored amounts, writing nothing. The filter ends as CalculateStatement leaves it.
CalculationPreview PreviewCalculation(store::TOrvTable& table, const CalculationSettings& settings);

// x with the pattern "#,###": rounded to whole won, thousands grouped with ",", zero as the empty
// text.
std::string FormatGroupedWon(long double x);

// "전체금액계산 완료 ( 총입찰금액: " + FormatGroupedWon(total) + " )".
std::string CompletionText(long double grandTotal);

// x in the general number format of CMN_IPMT: no grouping, no decimals for a whole number, whose
// digits are all written ("1234567", "0", "1000000000000000"); a fraction to 15 significant
// digits. Never an exponent: every reader of the text expects plain digits.
std::string GeneralNumberText(long double x);

// The completion message's warning line for `lines` lines under `headings` level-"0" headings,
// the first of which is the line of `part` (F_PART) and sequence number `seq`.
std::string LostLinesText(const std::string& part, double seq, std::size_t headings, std::size_t lines);

// The calculation of several sub-works computed in memory, nothing written: what the calculation
// would write when run on the sub-works in the order given, after other unit prices were entered
// on some lines. The same passes as CalculateStatement, so a result computed here is what F3
// computes afterwards. Used to find and prove unit prices before any of them is written.
class CalculationSnapshot {
public:
    // Reads the lines of each sub-work (SetViewFilter "2") and, in a compound project, the summary
    // lines. Throws store::StoreError when a selection cannot be set. The table is left on the
    // summary selection (compound) or the last sub-work; the caller sets the filter it wants.
    // `visit`, when given, is called on every line of a sub-work as it is read (the record is
    // current), so that a caller reads the fields it needs besides in the same pass.
    using LineVisitor = std::function<void(std::size_t subWork, const store::WorkArea& area)>;
    CalculationSnapshot(store::TOrvTable& table, const std::string& projectType,
                        const std::vector<std::string>& partCodes, const LineVisitor& visit = {});
    ~CalculationSnapshot();
    CalculationSnapshot(const CalculationSnapshot&) = delete;
    CalculationSnapshot& operator=(const CalculationSnapshot&) = delete;

    std::size_t SubWorkCount() const;
    // Lines of a sub-work in statement order, and their record numbers.
    std::size_t LineCount(std::size_t subWork) const;
    std::uint32_t RecNo(std::size_t subWork, std::size_t line) const;

    // Unit prices put on one line in place of those read (F_PRIC, F_MA0, F_LA0, F_EQ0).
    struct PriceOverride {
        std::size_t subWork = 0;
        std::size_t line = 0;
        long double price = 0;
        long double material = 0;
        long double labour = 0;
        long double expense = 0;
    };
    struct Outcome {
        bool ok = false;
        std::string error; // as CalculateStatement's error: the run could not complete
        std::vector<long double> subWorkTotals; // per sub-work, in order
        long double grandTotal = 0;             // CMN_IPMT after the last sub-work
    };
    // `overrides` ordered by sub-work (lines within one in any order). `checkFit` false skips the
    // check that every value fits its field (a total only looked at, never written).
    Outcome Compute(const std::vector<PriceOverride>& overrides, bool checkFit = true) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace statement
