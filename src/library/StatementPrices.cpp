/*
 * Connects a bid statement table to the price library in both directions, changing text from CP949
 * to trimmed UTF-8 and amounts to whole won. CollectPricedLines walks the whole table in statement
 * order and turns each priceable line with a nonzero unit price into a LibraryEntry keyed by
 * MatchKey. A fill runs in this order: CollectUnpricedLines, then PriceLibrary::RecentPrices for
 * those lines' keys, then ProposeFill builds latest, median and range from each key's history, and
 * FillReview turns the proposals into a review list with one alternative per label.
 */
#include "library/StatementPrices.h"

#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/PriceMatch.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/MemFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <cmath>

namespace library {

namespace {

std::string Text(const store::RecordSet& t, const char* field)
{
    // The trimmed texts are stored and also feed MatchKey, so the key and the shown texts always
    // agree.
    return statement::TrimmedText(cp949::ToUtf8Lossy(t.GetString(field)));
}

std::int64_t Won(double value)
{
    // llround rounds halves away from zero: 1234.5 becomes 1235 and -0.5 becomes -1.
    return static_cast<std::int64_t>(std::llround(value));
}

// Whole table, statement order (part, then sequence number).
void AllLines(store::TOrvTable& table)
{
    // The empty query clears any filter so that every line is visited; the loop then picks the tag
    // named kTagPS as the order (tags count from 1), and leaves the order as it was if no tag has
    // that name.
    table.Apollo().Query("");
    for (int order = 1; order <= table.Table().Area().TagCount(); ++order)
        if (table.Table().Area().TagName(order) == store::kTagPS)
            table.Apollo().SetOrder(order);
    table.Table().First();
}

// A line of a sub-work (the summary lines of a compound project, "T1", ..., are not statement
// lines) of a kind that takes a price.
bool PriceableLine(const store::TOrvTable& table)
{
    // An empty part passes; only parts starting with 'T' are dropped, whatever their line kind.
    const std::string part = table.Table().GetString(store::F_PART);
    if (!part.empty() && part[0] == 'T')
        return false;
    const statement::LineKind kind = statement::ClassifyLine(table);
    return kind == statement::LineKind::Item || kind == statement::LineKind::LevelZero;
}

bool Fixed(const store::RecordSet& t)
{
    // A '*' anywhere in the field marks the line fixed, not only a field equal to "*".
    return t.GetString(store::F_3SW).find('*') != std::string::npos;
}

} // namespace

LibraryProject ReadLibraryProject(const std::string& memPath)
{
    LibraryProject project;
    project.name = statement::TrimmedText(cp949::ToUtf8Lossy(store::ReadMemVar(memPath, "CMN_DESC")));
    project.mtno = statement::TrimmedText(cp949::ToUtf8Lossy(store::ReadMemVar(memPath, "CMN_MTNO")));
    project.auth = statement::TrimmedText(cp949::ToUtf8Lossy(store::ReadMemVar(memPath, "CMN_AUTH")));
    return project;
}

bool CollectPricedLines(store::TOrvTable& table, std::vector<LibraryEntry>& out, std::string& error)
{
    out.clear();
    try {
        AllLines(table);
        store::RecordSet& t = table.Table();
        // Lines sharing a key are all kept, in statement order; a line whose unit price is exactly
        // 0 is skipped even if it has shares.
        for (; !t.Eof(); t.Next()) {
            if (!PriceableLine(table))
                continue;
            const double price = t.GetFloat(store::F_PRIC);
            if (price == 0)
                continue;
            LibraryEntry e;
            e.name = Text(t, store::F_DES);
            e.size = Text(t, store::F_SIZE);
            e.unit = Text(t, store::F_QUNIT);
            e.key = statement::MatchKey(e.name, e.size, e.unit);
            e.price = Won(price);
            e.material = Won(t.GetFloat(store::F_MA0));
            e.labour = Won(t.GetFloat(store::F_LA0));
            e.expense = Won(t.GetFloat(store::F_EQ0));
            e.fixed = Fixed(t);
            out.push_back(std::move(e));
        }
    } catch (const store::StoreError& e) {
        // Only StoreError is caught; `out` may still hold the lines gathered before the failure.
        error = e.what();
        return false;
    }
    return true;
}

bool CollectUnpricedLines(store::TOrvTable& table, std::vector<FillLine>& out, std::string& error)
{
    out.clear();
    std::vector<statement::StatementLine> lines;
    if (!statement::ReadStatementLines(table, lines, error))
        return false;
    // A split line is left out even when all its shares are zero; only unsplit lines with unit 0
    // count as unpriced.
    for (statement::StatementLine& line : lines)
        if (line.canPrice && !line.present.split && line.present.unit == 0)
            out.push_back(std::move(line));
    return true;
}

const PriceOffer* FillProposal::Chosen() const
{
    // Skip yields null; the pointers returned point into this proposal and live only as long as it
    // does.
    switch (choice) {
    case FillChoice::Latest:
        return &latest;
    case FillChoice::Median:
        return &median;
    case FillChoice::Skip:
        break;
    }
    return nullptr;
}

namespace {

PriceOffer Offer(const HistoryEntry& h)
{
    PriceOffer o;
    o.price = h.price;
    o.material = h.material;
    o.labour = h.labour;
    o.expense = h.expense;
    o.project = h.project;
    o.recorded = h.recorded;
    return o;
}

} // namespace

std::vector<FillProposal> ProposeFill(const std::vector<FillLine>& lines,
                                      const std::map<std::string, std::vector<HistoryEntry>>& recent)
{
    std::vector<FillProposal> out;
    for (const FillLine& line : lines) {
        const auto found = recent.find(line.key);
        // Lines whose key is missing or has an empty history get no proposal, so `out` can be
        // shorter than `lines`.
        if (found == recent.end() || found->second.empty())
            continue;
        const std::vector<HistoryEntry>& history = found->second; // newest first
        FillProposal p;
        p.line = line;
        // The history is newest first, so its front entry is the latest project.
        p.latest = Offer(history.front());
        std::vector<const HistoryEntry*> byPrice;
        for (const HistoryEntry& h : history) {
            byPrice.push_back(&h);
            p.projects.push_back(h.project);
        }
        // Stable: among equal prices the newer project stays first.
        std::stable_sort(byPrice.begin(), byPrice.end(),
                         [](const HistoryEntry* a, const HistoryEntry* b) { return a->price < b->price; });
        // Index (n-1)/2 picks the lower middle: prices 100, 200, 300, 400 give index 1, so 200;
        // with three prices it is the true middle. The offer takes the shares of that same entry.
        p.median = Offer(*byPrice[(byPrice.size() - 1) / 2]);
        // Low and high are unit prices only; their shares are not kept.
        p.low = byPrice.front()->price;
        p.high = byPrice.back()->price;
        out.push_back(std::move(p));
    }
    return out;
}

bool ProposeFill(store::TOrvTable& table, PriceLibrary& priceLibrary, int lastProjects,
                 std::vector<FillProposal>& out, std::string& error)
{
    out.clear();
    std::vector<FillLine> lines;
    if (!CollectUnpricedLines(table, lines, error))
        return false;
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const FillLine& line : lines)
        keys.push_back(line.key);
    std::map<std::string, std::vector<HistoryEntry>> recent;
    // A `lastProjects` below 1 is raised to 1, so at least the newest project is asked for.
    if (!priceLibrary.RecentPrices(keys, std::max(1, lastProjects), recent)) {
        error = priceLibrary.ErrorString();
        return false;
    }
    out = ProposeFill(lines, recent);
    return true;
}

namespace {

statement::PriceValue Alternative(const PriceOffer& offer, const char* label)
{
    statement::PriceValue v;
    // An offer counts as split only when labour or expense is nonzero; a material-only offer
    // becomes a unit price taken from `price`, not from `material`.
    v.split = offer.labour != 0 || offer.expense != 0;
    if (v.split) {
        v.material = offer.material;
        v.labour = offer.labour;
        v.expense = offer.expense;
    } else {
        v.unit = offer.price;
    }
    v.label = label;
    return v;
}

std::string Won(std::int64_t value)
{
    // Groups from the right: 1234567 gives "1234567", then a comma at 4 gives "1234,567", and a
    // comma at 1 gives "1,234,567"; 0 gives "0".
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

} // namespace

statement::ReviewList FillReview(const std::vector<FillProposal>& proposals, FillChoice choice)
{
    std::vector<statement::StatementLine> lines;
    lines.reserve(proposals.size());
    std::vector<statement::SourceRow> rows;
    rows.reserve(proposals.size());
    for (const FillProposal& p : proposals) {
        lines.push_back(p.line);
        statement::SourceRow row;
        row.part = p.line.part;
        row.seq = p.line.seq;
        row.name = p.line.name;
        row.size = p.line.size;
        row.unit = p.line.unit;
        // Latest comes first and median second; FillReview later finds the chosen one by label,
        // not by position.
        row.alternatives = {Alternative(p.latest, kLatestLabel), Alternative(p.median, kMedianLabel)};
        // For example "최근 A, 중앙값 B, 범위 1,000~2,000 (공사 3개)".
        row.source = std::string(kLatestLabel) + " " + p.latest.project + ", " + kMedianLabel + " " +
                     p.median.project + ", 범위 " + Won(p.low) + "~" + Won(p.high) + " (공사 " +
                     std::to_string(p.projects.size()) + "개)";
        rows.push_back(std::move(row));
    }
    statement::ReviewList review = statement::BuildReview(lines, rows);
    for (statement::PriceProposal& p : review.proposals) {
        // Skip only unticks and leaves `chosen` as BuildReview set it; for the other choices, a
        // proposal with no alternative carrying the wanted label keeps its `chosen` as well.
        if (choice == FillChoice::Skip)
            p.ticked = false;
        else
            for (std::size_t i = 0; i < p.alternatives.size(); ++i)
                if (p.alternatives[i].label == (choice == FillChoice::Median ? kMedianLabel : kLatestLabel))
                    p.chosen = i;
    }
    return review;
}

} // namespace library
