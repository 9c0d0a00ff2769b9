#pragma once

#include "library/PriceLibrary.h"
#include "statement/model/PriceMatch.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// Between a bid statement (BID.DBF and BID.MEM, CP949) and the price library (UTF-8): the lines
// a statement gives to the library, the lines it may take prices for, and the fill itself.
namespace library {

// 공사명, 관리번호 and 수요기관 of BID.MEM.
LibraryProject ReadLibraryProject(const std::string& memPath);

// Every priced line of the statement (sub-work lines of kinds 3 and 7 with a unit price), in
// statement order; lines with F_3SW "*" are marked fixed. The table's filter is cleared and its
// order set to F_PS. False with `error` when a field cannot be read.
bool CollectPricedLines(store::TOrvTable& table, std::vector<LibraryEntry>& out, std::string& error);

// The lines that can take a price and have none yet (no unit price and no shares), as the review
// list reads them.
using FillLine = statement::StatementLine;
bool CollectUnpricedLines(store::TOrvTable& table, std::vector<FillLine>& out, std::string& error);

// A price the library offers, with the project it comes from.
struct PriceOffer {
    std::int64_t price = 0;
    std::int64_t material = 0;
    std::int64_t labour = 0;
    std::int64_t expense = 0;
    std::string project;
    std::string recorded;
};

enum class FillChoice { Latest, Median, Skip };

// What the library offers for one line: the price of the newest project, the median of the last
// projects (with an even number the lower of the two middle prices, so that it is always a price
// that was actually given, shares and all), and their range.
struct FillProposal {
    FillLine line;
    PriceOffer latest;
    PriceOffer median;
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::vector<std::string> projects; // the projects considered, newest first
    FillChoice choice = FillChoice::Latest;

    const PriceOffer* Chosen() const;
};

// The proposals for the lines whose key the library knows, in the order of `lines`.
std::vector<FillProposal> ProposeFill(const std::vector<FillLine>& lines,
                                      const std::map<std::string, std::vector<HistoryEntry>>& recent);

// Collects the unpriced lines and asks the library for the last `lastProjects` prices of their
// keys. False with `error` when the statement or the library cannot be read.
bool ProposeFill(store::TOrvTable& table, PriceLibrary& priceLibrary, int lastProjects,
                 std::vector<FillProposal>& out, std::string& error);

// The review list of a fill: each proposal becomes a row naming its line (the proposals carry the
// lines as read, so the statement is not read again), with the alternatives
// "최근" (first) and "중앙값"; `choice` picks the one chosen on every line, Skip leaves every line
// unticked. Applying it is statement::ApplyProposals.
inline constexpr const char* kLatestLabel = "최근";
inline constexpr const char* kMedianLabel = "중앙값";
statement::ReviewList FillReview(const std::vector<FillProposal>& proposals, FillChoice choice);

} // namespace library
