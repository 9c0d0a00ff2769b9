/*
 * Builds the work table a tabular report is drawn from: a fresh DBF file whose fields depend on
 * the report kind, filled from the bid table's selected lines. CreateWorkTable removes any old
 * files of the same base name, creates the table, and has FillWorkTable copy each selected line
 * with its F_PAGE, then pad the last page with blank records and a closing totals line.
 * BidPosition restores the bid table's filter and position when the build ends, and FieldCache
 * looks up field numbers by name constant. A failed or thrown build deletes the partial files.
 */
#include "reports/model/WorkTables.h"

#include "statement/model/Calculation.h"
#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/StoreError.h"
#include "store/TApollo.h"
#include "store/TOrvTable.h"

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace reports {
namespace {


// One column of the work table in DBF terms: type 'C' or 'N', total width and decimal places.
struct FieldDef {
    const char* name;
    char type;
    int width;
    int decimals;
};

const std::vector<FieldDef>& FieldsOf(ReportKind kind)
{
    // The amount columns (F_COST, F_MA, F_LA, F_EQ) carry the closing totals line too: 20 whole
    // digits hold the sum of a million lines of twelve-digit amounts. F_PAGE has room for a page
    // number of every line a bid table can hold (2^32 records), numbered on from page 900.
    static const std::vector<FieldDef> plain = {
        {"F_DES", 'C', 40, 0},  {"F_SIZE", 'C', 40, 0}, {"F_QQTY", 'N', 19, 7}, {"F_QUNIT", 'C', 6, 0},
        {"F_PRIC", 'N', 19, 6}, {"F_COST", 'N', 20, 0}, {"F_BIGO", 'C', 12, 0}, {"F_PAGE", 'N', 10, 0},
    };
    static const std::vector<FieldDef> split = {
        {"F_DES", 'C', 40, 0}, {"F_SIZE", 'C', 40, 0}, {"F_QQTY", 'N', 19, 7}, {"F_QUNIT", 'C', 6, 0},
        {"F_MA0", 'N', 19, 6}, {"F_MA", 'N', 20, 0},   {"F_LA0", 'N', 19, 6},  {"F_LA", 'N', 20, 0},
        {"F_EQ0", 'N', 19, 6}, {"F_EQ", 'N', 20, 0},   {"F_PRIC", 'N', 19, 6}, {"F_COST", 'N', 20, 0},
        {"F_BIGO", 'C', 12, 0}, {"F_PAGE", 'N', 10, 0},
    };
    return kind == kBidStatementSplit ? split : plain;
}

// The closing line's text of each kind, with its leading blanks.
std::string TotalsText(ReportKind kind)
{
    // Kinds without a case of their own, the split statement among them, get the last text.
    switch (kind) {
    case kSummaryLedger:
        return cp949::Literal("        입  찰   금  액   총  계");
    case kSummaryStatement:
        return cp949::Literal("       공  사  금  액  계");
    case kBidStatement:
        return cp949::Literal("                     계");
    default:
        return cp949::Literal("                 계");
    }
}

// The bid table goes back to its position, unfiltered, however the build ends.
class BidPosition {
public:
    explicit BidPosition(store::TOrvTable& bid) : m_bid(bid)
    {
        // Zero marks a table at end of file; the destructor then clears the filter but moves
        // nowhere.
        m_recno = bid.Table().Eof() ? 0 : bid.Table().RecNo();
    }
    ~BidPosition()
    {
        // A destructor must not throw, so a StoreError while restoring is swallowed and leaves the
        // bid table wherever the build left it.
        try {
            m_bid.Apollo().Query("");
            if (m_recno != 0)
                m_bid.Apollo().Go(m_recno);
        } catch (const store::StoreError&) {
        }
    }
    BidPosition(const BidPosition&) = delete;
    BidPosition& operator=(const BidPosition&) = delete;

private:
    store::TOrvTable& m_bid;
    std::uint32_t m_recno = 0;
};

int LevelNumber(const store::RecordSet& t)
{
    const std::string level = statement::TrimmedText(t.GetString(store::F_LVL));
    std::string copy = level;
    // An empty text, a non-number or any decimal point stops the whole build with a message naming
    // the line's part, sequence number and level.
    if (level.empty() || !statement::IsNumberText(copy) || level.find('.') != std::string::npos)
        throw store::StoreError("보고서를 만들 수 없습니다: " + statement::TrimmedText(t.GetString(store::F_PART)) +
                                " 순번 " + statement::GeneralNumberText(t.GetFloat(store::F_SEQ)) + " 줄의 단계 \"" + level +
                                "\"이(가) 숫자가 아닙니다");
    return static_cast<int>(statement::TextToNumber(level));
}

bool FillWorkTable(ReportKind kind, int firstPage, const ReportState& state, store::TOrvTable& bid,
                   store::TOrvTable& work);

} // namespace

std::string ReportPart(const ReportState& state)
{
    // Only project type "2" appends the sub-work number, so sub-work 3 selects part "U3"; every
    // other type selects "U".
    if (state.projectType == "2")
        return "U" + std::to_string(state.subWork);
    return "U";
}

bool CreateWorkTable(ReportKind kind, const std::string& baseName, const std::string& dataDir, int firstPage,
                     ReportState& state, store::TOrvTable& bid)
{
    // The start page is recorded before any step that can fail, so the state keeps it even when
    // the build stops.
    state.startPage = firstPage;
    std::error_code ec;
    if (!std::filesystem::exists(dataDir, ec) && !std::filesystem::create_directories(dataDir, ec))
        throw store::StoreError(dataDir + ": 디렉토리를 만들 수 없습니다 (" + ec.message() + ")");
    // Old files of this base name are removed first, so a new table never opens alongside a stale
    // index.
    statement::DeleteMatching(store::JoinPath(dataDir, baseName + ".*"));

    // Declared before the work table is filled, so the bid table is restored on every exit path,
    // thrown ones included.
    BidPosition restore(bid);
    const std::vector<FieldDef>& fields = FieldsOf(kind);
    {
        store::TApollo creator;
        // The creator lives in its own scope, so it is finished before the same file is opened
        // shared below.
        if (!creator.CreateNew(store::JoinPath(dataDir, baseName + ".DBF"), "XXXXXXXXXX", 2,
                               static_cast<int>(fields.size())))
            return false;
        for (const FieldDef& f : fields)
            creator.CreateField(f.name, std::string(1, f.type), f.width, f.decimals);
        if (!creator.CreateExec())
            return false;
    }
    // A work table whose build failed is removed, so that no report is drawn from part of it.
    bool built = false;
    store::TOrvTable work;
    try {
        // The fill runs only when the open succeeds; either one returning false leaves built
        // false.
        built = work.OpenShared(dataDir, baseName + ".DBF", "CDX") && FillWorkTable(kind, firstPage, state, bid, work);
    } catch (...) {
        // The table is closed before its files are deleted, and the exception is then rethrown
        // unchanged.
        work.Close();
        statement::DeleteMatching(store::JoinPath(dataDir, baseName + ".*"));
        throw;
    }
    work.Close();
    if (!built)
        statement::DeleteMatching(store::JoinPath(dataDir, baseName + ".*"));
    return built;
}

namespace {

// Field numbers of a table looked up once per build rather than by name on every get and set; a
// name the table lacks keeps -1 and goes through the name lookup, which reports it.
class FieldCache {
public:
    explicit FieldCache(store::RecordSet& set) : m_set(set) {}
    int operator()(const char* name)
    {
        // The names are compared by pointer, not by text, so each distinct name constant takes one
        // slot even when two constants spell the same field.
        for (const auto& [known, index] : m_known)
            if (known == name)
                return index;
        // A field the table lacks is cached as −1, so later calls skip the index path and go to
        // the name-based call every time.
        const int index = m_set.Area().FieldIndex(name);
        m_known.emplace_back(name, index);
        return index;
    }
    std::string GetString(const char* name)
    {
        const int index = (*this)(name);
        return index >= 0 ? m_set.Area().GetString(index) : m_set.GetString(name);
    }
    double GetFloat(const char* name)
    {
        const int index = (*this)(name);
        return index >= 0 ? m_set.Area().GetNumber(index) : m_set.GetFloat(name);
    }
    void SetString(const char* name, const std::string& value)
    {
        const int index = (*this)(name);
        if (index >= 0)
            m_set.Area().SetString(index, value);
        else
            m_set.SetString(name, value);
    }
    void SetFloat(const char* name, double value)
    {
        const int index = (*this)(name);
        if (index >= 0)
            m_set.Area().SetNumber(index, value);
        else
            m_set.SetFloat(name, value);
    }

private:
    store::RecordSet& m_set;
    std::vector<std::pair<const char*, int>> m_known; // by the address of the name constant
};

bool FillWorkTable(ReportKind kind, int firstPage, const ReportState& state, store::TOrvTable& bid,
                   store::TOrvTable& work)
{
    store::RecordSet& w = work.Table();
    store::RecordSet& t = bid.Table();
    FieldCache tf(t);
    FieldCache wf(w);

    const std::string part = ReportPart(state);
    const std::string fixedPrice = cp949::Literal("단가고정");
    const std::string lumpSum = cp949::Literal("식");
    int counter = 0;
    // A first page of 0 numbers the lines from page 1.
    int page = firstPage != 0 ? firstPage : 1;
    // long double sums keep whole-won totals of many lines before they are narrowed to the double
    // fields.
    std::array<long double, 4> totals{}; // amount, material, labour, expense

    for (t.First(); !t.Eof(); t.Next()) {
        const std::string rawPart = tf.GetString(store::F_PART);
        const std::string trimmedPart = statement::TrimmedText(rawPart);
        const std::string level = tf.GetString(store::F_LVL);
        bool selected = false;
        bool counted = false;
        switch (kind) {
        case kSummaryLedger:
            // The ledger takes every non-zero level whose untrimmed part starts with 'T'; only
            // level "1" lines add to the total, so deeper lines are not counted twice.
            selected = !trimmedPart.empty() && level != "0" && rawPart[0] == 'T';
            counted = level == "1";
            break;
        case kSummaryStatement:
            // The summary statement takes this part's lines marked with '*' in the remark, of any
            // level, and totals both level 0 and level 1.
            selected = trimmedPart == part && tf.GetString(store::F_REMK).find('*') != std::string::npos;
            counted = level == "0" || level == "1";
            break;
        default:
            selected = level != "0" && trimmedPart == part;
            counted = level == "1";
            break;
        }
        if (!selected)
            continue;
        if (counted) {
            totals[0] += tf.GetFloat(store::F_COST);
            if (kind == kBidStatementSplit) {
                totals[1] += tf.GetFloat(store::F_MA);
                totals[2] += tf.GetFloat(store::F_LA);
                totals[3] += tf.GetFloat(store::F_EQ);
            }
        }
        // The 19th selected line (with 18 lines a page) resets counter to 1 and starts the next
        // page, so each page receives exactly kLinesPerPage copied lines.
        if (++counter > kLinesPerPage) {
            counter = 1;
            ++page;
        }
        // The description is indented by its level, and by at least one blank; LevelNumber can
        // throw here, which ends the build.
        const int indent = std::max(1, LevelNumber(t));
        w.Append();
        wf.SetString("F_DES", std::string(static_cast<std::size_t>(indent), ' ') + tf.GetString(store::F_DES));
        wf.SetString("F_SIZE", tf.GetString(store::F_SIZE));
        wf.SetFloat("F_COST", tf.GetFloat(store::F_COST));
        // A line marked "*" in F_3SW shows the fixed-price text instead of its remark, except in
        // the ledger, which always copies the remark.
        const bool fixed = statement::TrimmedText(tf.GetString(store::F_3SW)) == "*";
        if (kind == kSummaryLedger) {
            wf.SetString("F_BIGO", tf.GetString(store::F_BIGO));
        } else {
            wf.SetString("F_BIGO", fixed ? fixedPrice : tf.GetString(store::F_BIGO));
        }
        if (kind == kSummaryStatement) {
            const double qty = tf.GetFloat(store::F_QQTY);
            const double headingQty = tf.GetFloat(store::F_TQTY);
            // Summary lines show quantity 1 unless the line has no quantity of its own and a
            // heading quantity other than 0 or 1. In that case the heading quantity and its unit
            // price are copied, e.g. F_QQTY 0 and F_TQTY 3 give quantity 3.
            if (qty != 0 || headingQty == 0 || headingQty == 1) {
                wf.SetFloat("F_QQTY", 1);
            } else {
                wf.SetFloat("F_QQTY", headingQty);
                wf.SetFloat("F_PRIC", tf.GetFloat(store::F_PRIC));
            }
            wf.SetString("F_QUNIT", lumpSum);
        } else if (kind != kSummaryLedger) {
            wf.SetFloat("F_QQTY", tf.GetFloat(store::F_QQTY));
            wf.SetString("F_QUNIT", tf.GetString(store::F_QUNIT));
            wf.SetFloat("F_PRIC", tf.GetFloat(store::F_PRIC));
            // Only the split statement has the material, labour and expense columns; the names are
            // the bid table's own field constants, which the work table shares.
            if (kind == kBidStatementSplit)
                for (const char* f : {store::F_MA0, store::F_MA, store::F_LA0, store::F_LA, store::F_EQ0, store::F_EQ})
                    wf.SetFloat(f, tf.GetFloat(f));
        }
        wf.SetFloat("F_PAGE", page);
        w.Post();
    }

    // A last page already full of copied lines gets the totals line on a page of its own, so that
    // every page holds 18 lines.
    if (counter >= kLinesPerPage) {
        // A page filled exactly by copied lines moves the totals line to a new page, starting at
        // counter 0.
        counter = 0;
        ++page;
    }
    // Blank records fill the page up to one line short, so with 5 lines used kLinesPerPage − 6
    // blanks follow and the totals line completes the page. An empty selection produces a page of
    // blanks plus the totals line.
    while (counter + 1 < kLinesPerPage) {
        w.Append();
        w.SetFloat("F_PAGE", page);
        w.Post();
        ++counter;
    }
    w.Append();
    w.SetString("F_DES", TotalsText(kind));
    // The totals are narrowed to double only when they are written.
    w.SetFloat("F_COST", static_cast<double>(totals[0]));
    if (kind == kBidStatementSplit) {
        w.SetFloat("F_MA", static_cast<double>(totals[1]));
        w.SetFloat("F_LA", static_cast<double>(totals[2]));
        w.SetFloat("F_EQ", static_cast<double>(totals[3]));
    }
    w.SetFloat("F_PAGE", page);
    w.Post();
    // The records are committed together at the end; a throw before this point leaves
    // CreateWorkTable to delete the files.
    w.Commit();
    return true;
}

} // namespace

} // namespace reports
