#pragma once

#include "store/MessageSink.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {
class TOrvTable;
}

// Taking prices from outside the statement (a workbook, the company price library): the match key
// of a line, the review list the user sees before anything is written, and applying the ticked
// proposals the way the price dialog does.
//
// How a source of prices uses it:
//  1. Read the statement's lines once: ReadStatementLines(table).
//  2. Turn each offer of the source into a SourceRow: either the line it names (part + sequence,
//     as an exported workbook does) or its 명칭/규격/단위 texts (UTF-8), and one or more
//     PriceValue alternatives (a workbook row gives one; the price library may give "최근" and
//     "중앙값" as two, each with its label).
//  3. BuildReview(lines, rows) matches rows to lines by MatchKey, exactly, and gives the review
//     list: matched lines, source rows that matched nothing, lines matched by rows with different
//     prices (conflicts: the prices become the alternatives, nothing ticked), and matched lines
//     that cannot take a price (headings, 단가고정: never changed).
//  4. Show the list (statement/ui/PriceReviewDialog, or print it); the user ticks proposals and
//     chooses an alternative per line (PriceProposal::chosen).
//  5. ApplyProposals(table, list) writes the ticked proposals as one batch: every line is checked
//     first (the ±1조 limit and the field widths, with the price dialog's messages), and nothing is
//     written unless all pass. The caller wraps the call as one undo step and marks the statement
//     stale until the next calculation, as any price entry does.
namespace statement {

// The key of a line: 명칭, 규격 and 단위, each with every blank removed (space, tab, line breaks,
// no-break space, ideographic space) and the full-width forms folded to their ASCII and symbol
// counterparts (Ａ→A, １→1, （→(, ￦→₩), joined by a separator that no text holds, so that "AB"+"C"
// and "A"+"BC" differ. Texts are UTF-8; an invalid byte is kept as it is.
std::string MatchKey(std::string_view name, std::string_view size, std::string_view unit);
// The same from the statement's CP949 fields (F_DES, F_SIZE, F_QUNIT, blank padded). nullopt when
// a field is not valid CP949.
std::optional<std::string> MatchKeyCp949(std::string_view des, std::string_view size, std::string_view unit);

// One price: a single unit price, or 재료비/노무비/경비 unit prices (their sum is the unit price).
struct PriceValue {
    bool split = false;
    long double unit = 0;     // the unit price when not split
    long double material = 0; // the three shares when split
    long double labour = 0;
    long double expense = 0;
    std::string label; // what the alternative is, shown beside it ("최근", "중앙값", "단가"); may be empty

    long double Total() const { return split ? material + labour + expense : unit; }
    bool SamePrice(const PriceValue& other) const;
};

// The price as a short UTF-8 text: "12,300" or "재 1,000 / 노 2,000 / 경 300".
std::string PriceText(const PriceValue& value);

// One line of the statement as the matching needs it (texts UTF-8, trimmed).
struct StatementLine {
    std::uint32_t recno = 0;
    std::string part; // F_PART, e.g. "U1" ("U " in a single work)
    long seq = 0;     // F_SEQ
    std::string name, size, unit;
    std::string key; // MatchKey of the three
    PriceValue present; // split when any of F_LA0, F_EQ0 is not 0
    bool canPrice = true;  // a line whose price may be entered in 공사내역
    std::string whyNot;    // when not: "제목" or "단가고정"
};

// Every line of the sub-works (F_PART beginning with "U") in table order, read through the table's
// F_PS order without its filter; the filter and the record pointer are restored afterwards. A
// field that is not valid CP949 gives false with the error naming the line.
bool ReadStatementLines(store::TOrvTable& table, std::vector<StatementLine>& lines, std::string& error);

// One offer of the source.
struct SourceRow {
    // The line the row names directly (an exported workbook's key column); empty part: match by
    // the texts.
    std::string part;
    long seq = 0;
    std::string name, size, unit; // UTF-8
    std::vector<PriceValue> alternatives; // at least one
    std::string source; // where it came from: "공사1 시트 12행", a project name
};

enum class ProposalStatus {
    Matched,     // one price (or the source's own alternatives) for a line that can take it
    Unmatched,   // a source row that matched no line
    Conflict,    // a line matched by rows with different prices: the user chooses
    CannotPrice, // a heading or a 단가고정 line: shown, never changed
};

// The status as the review list shows it: "일치", "일치 없음", "충돌", "입력 불가".
const char* StatusText(ProposalStatus status);

struct PriceProposal {
    ProposalStatus status = ProposalStatus::Matched;
    // The line (Unmatched: none, recno 0).
    std::uint32_t recno = 0;
    std::string part;
    long seq = 0;
    std::string name, size, unit; // the line's texts; the source row's when unmatched
    PriceValue present;
    std::vector<PriceValue> alternatives; // the proposed price(s)
    std::size_t chosen = 0;               // index into alternatives
    std::string source;                   // the source row(s), "; " between them
    std::string whyNot;                   // CannotPrice: "제목" or "단가고정"
    bool ticked = false;

    bool Tickable() const { return (status == ProposalStatus::Matched || status == ProposalStatus::Conflict) && !alternatives.empty(); }
    const PriceValue* Chosen() const { return chosen < alternatives.size() ? &alternatives[chosen] : nullptr; }
};

struct ReviewList {
    std::vector<PriceProposal> proposals; // statement order, then the unmatched rows in source order
    std::size_t Count(ProposalStatus status) const;
    std::size_t TickedCount() const;
};

// Matches the rows to the lines. A row that names a line (part + sequence) matches that line only;
// the others match every line with the same MatchKey. Matched proposals whose price differs from
// the present one are ticked; conflicts, unmatched rows and lines that cannot take a price never.
ReviewList BuildReview(const std::vector<StatementLine>& lines, const std::vector<SourceRow>& rows);

struct ApplyResult {
    bool ok = false;        // every ticked proposal was written
    std::size_t written = 0; // lines written
    // Why nothing was written: the price dialog's messages (limits: caption "경고"), each prefixed
    // in `lineErrors` with the line it concerns.
    std::vector<store::Message> messages;
    std::vector<std::string> lineErrors; // "U1 12행 …: message", UTF-8
};

// Enters the chosen price of every ticked proposal on its line, as the price dialog does (a split
// price through ApplySplitPrice, a single one through ApplyUnitPrice). All lines are checked before
// the first is written; when any fails (a limit, a field width, a line that is no longer there or
// can no longer take a price) nothing is written. Table filter and record pointer are restored.
ApplyResult ApplyProposals(store::TOrvTable& table, const ReviewList& list);

} // namespace statement
