#include "library/StatementPrices.h"

#include "library/MatchKey.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceEntry.h"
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
    return statement::TrimmedText(cp949::ToUtf8Lossy(t.GetString(field)));
}

std::int64_t Won(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

// Whole table, statement order (part, then sequence number).
void AllLines(store::TOrvTable& table)
{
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
    const std::string part = table.Table().GetString(store::F_PART);
    if (!part.empty() && part[0] == 'T')
        return false;
    const statement::LineKind kind = statement::ClassifyLine(table);
    return kind == statement::LineKind::Item || kind == statement::LineKind::LevelZero;
}

bool Fixed(const store::RecordSet& t)
{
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
            e.key = MatchKey(e.name, e.size, e.unit);
            e.price = Won(price);
            e.material = Won(t.GetFloat(store::F_MA0));
            e.labour = Won(t.GetFloat(store::F_LA0));
            e.expense = Won(t.GetFloat(store::F_EQ0));
            e.fixed = Fixed(t);
            out.push_back(std::move(e));
        }
    } catch (const store::StoreError& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool CollectUnpricedLines(store::TOrvTable& table, std::vector<FillLine>& out, std::string& error)
{
    out.clear();
    try {
        AllLines(table);
        store::RecordSet& t = table.Table();
        for (; !t.Eof(); t.Next()) {
            if (!PriceableLine(table) || Fixed(t))
                continue;
            if (t.GetFloat(store::F_PRIC) != 0 || t.GetFloat(store::F_MA0) != 0 || t.GetFloat(store::F_LA0) != 0 ||
                t.GetFloat(store::F_EQ0) != 0)
                continue;
            FillLine line;
            line.recno = t.RecNo();
            line.part = statement::TrimmedText(t.GetString(store::F_PART));
            line.seq = static_cast<int>(t.GetFloat(store::F_SEQ));
            line.name = Text(t, store::F_DES);
            line.size = Text(t, store::F_SIZE);
            line.unit = Text(t, store::F_QUNIT);
            line.key = MatchKey(line.name, line.size, line.unit);
            out.push_back(std::move(line));
        }
    } catch (const store::StoreError& e) {
        error = e.what();
        return false;
    }
    return true;
}

const PriceOffer* FillProposal::Chosen() const
{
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
        if (found == recent.end() || found->second.empty())
            continue;
        const std::vector<HistoryEntry>& history = found->second; // newest first
        FillProposal p;
        p.line = line;
        p.latest = Offer(history.front());
        std::vector<const HistoryEntry*> byPrice;
        for (const HistoryEntry& h : history) {
            byPrice.push_back(&h);
            p.projects.push_back(h.project);
        }
        // Stable: among equal prices the newer project stays first.
        std::stable_sort(byPrice.begin(), byPrice.end(),
                         [](const HistoryEntry* a, const HistoryEntry* b) { return a->price < b->price; });
        p.median = Offer(*byPrice[(byPrice.size() - 1) / 2]);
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
    if (!priceLibrary.RecentPrices(keys, std::max(1, lastProjects), recent)) {
        error = priceLibrary.ErrorString();
        return false;
    }
    out = ProposeFill(lines, recent);
    return true;
}

FillResult ApplyFill(store::TOrvTable& table, const std::vector<FillProposal>& proposals)
{
    FillResult result;
    store::RecordSet& t = table.Table();
    for (const FillProposal& p : proposals) {
        const PriceOffer* offer = p.Chosen();
        if (!offer)
            continue;
        const std::string where = p.line.part + " " + std::to_string(p.line.seq) + ": ";
        t.Area().Go(p.line.recno);
        if (t.Eof() || statement::CanEnterPrice(table, "3") != statement::EntryCheck::Allowed ||
            t.GetFloat(store::F_PRIC) != 0) {
            result.skipped.push_back(where + "단가를 넣을 수 없는 줄입니다");
            continue;
        }
        const bool split = offer->labour != 0 || offer->expense != 0;
        const statement::PriceResult written =
            split ? statement::ApplySplitPrice(table, offer->material, offer->labour, offer->expense)
                  : statement::ApplyUnitPrice(table, offer->price);
        if (written.written) {
            ++result.written;
        } else {
            std::string text = written.error;
            if (text.empty() && !written.messages.empty())
                text = written.messages.front().text;
            result.skipped.push_back(where + text);
        }
    }
    return result;
}

} // namespace library
