#pragma once

#include "store/MessageSink.h"

#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// Unit price entry without the dialogs: which lines take a price, the limit of one trillion won,
// and the line-amount rules that write the prices and amounts of one line. Roll-ups and totals
// wait for the calculation.
namespace statement {

// An amount may lie between -999999999999 and 999999999999 won.
inline constexpr long double kAmountLimit = 999999999999.0L;

// The limit messages, with a line feed followed by a carriage return between their two lines.
inline constexpr const char* kAmountOverLimitText = "금액이 1조원을 초과했습니다.\n\r금액은 1조원억을 초과할 수없습니다";
inline constexpr const char* kAmountUnderLimitText = "금액이 -1조원보다 적습니다.\n\r금액은 -1조원이상이어야 합니다.";
inline constexpr const char* kAmountLimitCaption = "경고";

enum class EntryCheck {
    Allowed,      // a line of kind 3 or 7: open the dialog
    NoLine,       // the table is at its end: nothing happens
    NotPriceable, // a heading or a line without a quantity (kinds 1, 8, 9): move on
    FixedPrice,   // F_3SW "*" in views 2 and 3: the authority fixed the price; move on
};

// Whether the price of the table's current line may be entered in view `viewKind`. The kind is
// tested first, then the fixed-price mark.
EntryCheck CanEnterPrice(const store::TOrvTable& table, const std::string& viewKind);

struct PriceResult {
    bool written = false;    // the line took the prices and amounts and was saved
    bool overLimit = false;  // an amount above 999999999999: kAmountOverLimitText
    bool underLimit = false; // an amount below -999999999999: kAmountUnderLimitText
    // A value inside the limits that still does not fit its field (the sign takes one of the 12
    // places, and a split unit price is the sum of three shares), or a field that cannot be read.
    std::string error;
    // What to show, in order, each once: the limit messages (caption "경고", warning icon), then
    // the error. Empty when the line was written.
    std::vector<store::Message> messages;
};

// Single unit price P on the current line, quantity Q = F_QQTY: when Q × P lies within the limits,
// the line gets F_PRIC = P, F_MA0 = P, F_MA = cut(Q × P) and F_COST = cut(Q × P); F_LA0, F_EQ0,
// F_LA and F_EQ are not touched. P is taken in whole won (cut toward zero). The line is posted and
// committed; `commit` false leaves the posted line for the caller's one Commit() after many lines.
PriceResult ApplyUnitPrice(store::TOrvTable& table, long double price, bool commit = true);

// Split unit prices M, L, E on the current line, quantity Q: when each of Q × M, Q × L, Q × E and
// their sum lie within the limits, the line gets F_MA0 = M, F_LA0 = L, F_EQ0 = E, F_PRIC = M + L + E,
// F_MA = cut(Q × M), F_LA = cut(Q × L), F_EQ = cut(Q × E) and F_COST = cut(Q × M + Q × L + Q × E),
// the sum of the uncut products cut once (it may differ from F_MA + F_LA + F_EQ by up to 2 won).
// The shares are taken in whole won. The line is posted and committed.
PriceResult ApplySplitPrice(store::TOrvTable& table, long double material, long double labour, long double expense,
                            bool commit = true);

// The same checks (limits, then field fit) and messages without writing anything: `written` is
// false and `messages` is empty when the line would take the prices.
PriceResult CheckUnitPrice(store::TOrvTable& table, long double price);
PriceResult CheckSplitPrice(store::TOrvTable& table, long double material, long double labour, long double expense);

} // namespace statement
