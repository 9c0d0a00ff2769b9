#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// Landing on the bid amount (목표금액 맞추기): new unit prices in whole won so that, once the
// calculation of every sub-work in scope has run, the total bid amount (CMN_IPMT) is exactly the
// target. No user interface: the dialog and bidctl show the proposal and decide whether to apply.
//
// The search: one common ratio on every adjustable unit price first (the largest total not above
// the target and the smallest not below it), then the remaining gap closed by small changes of
// single unit prices, spread over the lines, each within the limit of its price before adjusting.
// Every total shown is computed by the calculation's own passes (CalculationSnapshot), never
// estimated.
namespace statement {

// A sub-work of the project: its part code ("1", ...; "" in a single-work project) and the
// description of its summary line (CP949 bytes as stored; "" in a single-work project).
struct SubWorkInfo {
    std::string code;
    std::string name;
};

// The sub-works in statement order: one per summary line ("T1", "T2", ...) of a compound project,
// the one work of a single-work project. Throws store::StoreError when the lines cannot be read.
std::vector<SubWorkInfo> ListSubWorks(store::TOrvTable& table, const std::string& projectType);

// Targets from text, exactly (decimal arithmetic, no binary fractions), raised to the next whole
// won so that the bid never falls below the rate. False for a text that is not a non-negative
// decimal number or a result beyond one trillion won.
//   base × assessment % × bid %   (기초금액 × 사정률 × 투찰률)
bool TargetFromRates(const std::string& baseWon, const std::string& assessmentPercent,
                     const std::string& bidPercent, long double& target);
//   present × percent %
bool TargetFromPercent(long double present, const std::string& percent, long double& target);

struct AdjustScope {
    std::vector<std::string> parts; // part codes; empty: every sub-work
    bool levelZero = false;         // level-"0" lines may change
    long double limitPercent = 3;   // largest change per line after the common ratio
};

// A unit price the adjustment writes. Split lines (재/노/경) get three shares whose sum is the
// price; a line priced as one takes F_PRIC and F_MA0 as price entry writes them.
struct PriceChange {
    std::size_t subWork = 0; // index into AdjustPlan::subWorks
    std::size_t line = 0;    // line of the sub-work in statement order
    std::uint32_t recno = 0;
    double seq = 0;
    double quantity = 0;
    bool split = false;
    long double oldPrice = 0;
    long double price = 0;
    long double material = 0;
    long double labour = 0;
    long double expense = 0;
};

struct SubWorkAdjust {
    SubWorkInfo info;
    long double present = 0;  // the sub-work's total as the calculation computes it now
    long double adjusted = 0; // after the adjustment
    int linesChanged = 0;
    long double largestPercent = 0; // largest change of a unit price, in % of its old price
    long double largestWon = 0;     // largest change of a unit price in won
};

// The change of a sub-work's total in % of its present total (0 when the present total is 0).
long double ChangePercent(const SubWorkAdjust& row);

// One set of new prices and what the calculation makes of it.
struct AdjustPlan {
    std::string projectType;
    long double total = 0; // CMN_IPMT after the calculation of every sub-work in scope
    std::vector<SubWorkAdjust> subWorks;
    std::vector<PriceChange> changes; // ordered by sub-work, then line
};

struct AdjustProposal {
    // Why nothing can be proposed (a target beyond the limits, no sub-work, a line that stops the
    // calculation); empty otherwise.
    std::string error;
    long double presentTotal = 0;
    long double target = 0;
    int adjustableLines = 0;
    bool reached = false;
    AdjustPlan plan; // when reached: the prices that land on the target
    // When not reached: the nearest totals the limits allow, below and above the target.
    std::optional<AdjustPlan> below;
    std::optional<AdjustPlan> above;
};

// The total bid amount the calculation of the sub-works in scope gives with the present prices
// (what a rate target is taken of). Throws store::StoreError; a calculation that cannot complete
// gives false with `error` set.
bool PresentTotal(store::TOrvTable& table, const std::string& projectType, const AdjustScope& scope,
                  long double& total, std::string& error);

// Computes the proposal. Reads the table only; its filter is changed (the caller sets it back).
AdjustProposal ProposeTargetAdjust(store::TOrvTable& table, const std::string& projectType, long double target,
                                   const AdjustScope& scope);

struct AdjustResult {
    bool ok = false;
    long double total = 0; // CMN_IPMT the last calculation wrote
    std::string error;     // UTF-8; empty when ok
};

// Called once before the first write (the backup); false with `error` set stops the adjustment
// before anything is written.
using BeforeFirstWrite = std::function<bool(std::string& error)>;

// Writes the plan's prices, then runs the calculation of every sub-work in scope, in order. One
// call, so that an undo step can wrap it whole. `memPath` is BID.MEM. Ends with the filter on the
// last sub-work's lines.
AdjustResult ApplyTargetAdjust(store::TOrvTable& table, const std::string& memPath, const AdjustPlan& plan,
                               const BeforeFirstWrite& beforeFirstWrite);

} // namespace statement
