#pragma once

#include <string>
#include <string_view>

namespace store {
class TOrvTable;
}

// The kind of a statement line, and the table filters of the statement views.
namespace statement {

// Line kinds by level (F_LVL), next level (F_NLVL), quantity (F_QQTY) and fixed-price mark
// (F_3SW). The numbers are the system's own: prices may be entered on kinds 3 and 7, and the panel
// marks lines of kinds 7, 8 and 9.
enum class LineKind : int {
    Heading = 1,     // level not "0" and below F_NLVL: the line has children, whatever its quantity
    Item = 3,        // a quantity: level "0", or a line without children
    LevelZero = 7,   // level "0" without a quantity
    FixedHeading = 8, // a heading (kind 1) whose F_3SW is "*"
    Empty = 9,       // level not "0", no children, no quantity
};

// A line has children when its level text is below the level text of the line that follows it
// (F_NLVL). Both are one-character fields; a blank next level (the last line of a part before the
// level-link pass set it) gives no children.
bool HasChildren(char level, char nextLevel);

// The kind of a line from its field values.
//
// The conditions of kinds 1 and 8 overlap (kind 8 is kind 1 with F_3SW "*"), so they are tested
// in this order: level "0" (kind 7 without a quantity, else 3); then a line with children (kind 8
// when fixed, else 1); then a line without children (kind 3 with a quantity, else 9). Every line
// is thus of exactly one kind, and a fixed heading is kind 8, never 1.
LineKind ClassifyLine(char level, char nextLevel, double quantity, char fixedMark);

// The kind of the table's current record. An unknown field or a quantity that is not a number
// throws store::StoreError.
LineKind ClassifyLine(const store::TOrvTable& table);

// True for the kinds the panel marks ("Y"): 7, 8 and 9.
bool IsMarkedKind(LineKind kind);

// View kinds: "1" overall summary (총괄집계), "2" work aggregation (공사집계), "3" work details
// (공사내역). Project type: CMN_TYPE of BID.MEM, "1" single work, anything else compound works.
bool IsSingleWork(const std::string& projectType);

// The filter of the lines of one sub-work: F_PART="U2" for part code 2 of a compound project,
// F_PART="U" in a single-work project (whose lines read "U " and match under the Exact rule).
std::string SubWorkFilterText(const std::string& partCode, const std::string& projectType);

// The filter a view shows (for part code 2 of a compound project):
//   "1" SubStr(F_PART,1,1)="T"
//   "2" SubStr(F_REMK,12,1)="*" .and. F_PART="U2"
//   "3" F_PART="U2"
// Any other kind: the empty text (no filter).
std::string ViewFilterText(const std::string& viewKind, const std::string& partCode,
                           const std::string& projectType);

// The filter that SetViewFilter sets: "1" the summary lines as in view 1; "2" the lines of the
// sub-work (SubWorkFilterText), the selection of the calculation; any other kind none.
std::string SelectionFilterText(const std::string& viewKind, const std::string& partCode,
                                const std::string& projectType);

// Clears the table's query filter, makes the tag F_PS the table order and sets the filter of
// SelectionFilterText. Nothing else changes (the record pointer goes to the first selected line,
// as every filter assignment does). False when the table is not open, has no tag F_PS or the
// filter is refused.
bool SetViewFilter(store::TOrvTable& table, const std::string& viewKind, const std::string& partCode,
                   const std::string& projectType);

} // namespace statement
