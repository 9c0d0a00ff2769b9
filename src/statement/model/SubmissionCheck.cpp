/*
 * Checks a bid statement before submission and gathers the results as findings in a CheckReport.
 * The present lines are read once into ScanLines in F_PS order; CheckAmounts then previews the
 * calculation for each sub-work and compares the stored line, heading, summary and bid amounts
 * with it. CheckLines looks at each line alone for missing or negative prices, amounts near the
 * limit and split costs. CompareWithOriginal reads 원본/BID.DBF and matches lines by part and
 * sequence number to report added, removed, changed and reordered lines. A StoreError raised
 * anywhere becomes one CalculationError finding, and the findings gathered before it are kept.
 */
#include "statement/model/SubmissionCheck.h"

#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceEntry.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/DecimalText.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <cmath>
#include <map>
#include <algorithm>
#include <cstring>

namespace statement {
namespace {

// One row of the finding table: a stable identifier and the Korean text shown to the user.
struct KindName {
    const char* id;
    const char* text;
};

// Indexed by the FindingKind value, so the entries must stay in the order of that enum.
constexpr KindName kKindNames[] = {
    {"stale-line", "재계산 필요"},      {"stale-heading", "제목 금액 불일치"}, {"stale-subwork", "총괄집계 불일치"},
    {"stale-bid-amount", "입찰금액 불일치"}, {"calculation-error", "계산 불가"}, {"missing-price", "단가 없음"},
    {"negative-price", "음수 단가"},     {"dropped-amount", "합계에서 빠진 금액"}, {"line-added", "줄 추가"},
    {"line-removed", "줄 삭제"},         {"line-reordered", "줄 순서 바뀜"}, {"line-changed", "원본과 다름"},
    {"original-missing", "원본 없음"},   {"original-late", "원본 늦게 보관"}, {"near-limit", "1조원 한도 근접"},
    {"cost-split", "재/노/경 합계 불일치"},
};

// Amounts this close to the limit of one trillion won are reported.
constexpr long double kNearLimit = kAmountLimit * 0.99L;

// F_MA, F_LA and F_EQ are each cut to whole won and F_COST once: together they may lose up to
// 2 won against F_COST.
constexpr double kSplitTolerance = 2;

// For "AB" followed by 10 blanks, one block of eight brings the end to 4 and the single-byte loop
// to 2; trailing NUL bytes are also cut.
std::string TrimRight(std::string_view s)
{
    std::size_t end = s.size();
    // Text fields are padded with long runs of blanks, cut eight at a time.
    while (end >= 8 && std::memcmp(s.data() + end - 8, "        ", 8) == 0)
        end -= 8;
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\0'))
        --end;
    return std::string(s.substr(0, end));
}

// A field of blanks only comes back empty.
std::string Trim(std::string_view s)
{
    std::string t = TrimRight(s);
    const std::size_t at = t.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : t.substr(at);
}

// One line as the checks read it.
struct ScanLine {
    std::uint32_t recno = 0;
    std::string part; // trimmed
    long seq = 0;
    char level = ' ';
    char nextLevel = ' ';
    double quantity = 0;
    double price = 0, ma0 = 0, la0 = 0, eq0 = 0;
    double cost = 0, ma = 0, la = 0, eq = 0;
    bool fixed = false;
    bool deleted = false;
    std::string des, size, unit; // CP949, trailing blanks cut

    // Part (up to two bytes) and sequence number as one number, for matching lines.
    std::uint64_t Key() const
    {
        const std::uint64_t a = part.size() > 0 ? static_cast<unsigned char>(part[0]) : 0;
        const std::uint64_t b = part.size() > 1 ? static_cast<unsigned char>(part[1]) : 0;
        // The first two bytes of the part take the top 16 bits and the sequence the low 48, so
        // sorting by key orders by part and then by sequence: part "U1", sequence 12 gives
        // ('U'<<56)|('1'<<48)|12.
        return (a << 56) | (b << 48) | (static_cast<std::uint64_t>(seq) & 0xFFFFFFFFFFFFull);
    }
    // A level "0" line is never a heading, whatever follows it.
    bool Heading() const { return level != '0' && HasChildren(level, nextLevel); }
};

// Field numbers by name; -1 for a field the table lacks (an older layout).
struct Fields {
    // Names match without regard to letter case, and the first field with the name wins.
    explicit Fields(const std::vector<store::DbfField>& fields)
    {
        auto find = [&fields](const char* name) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (store::EqualsNoCase(fields[i].name, name))
                    return static_cast<int>(i);
            return -1;
        };
        part = find(store::F_PART);
        seq = find(store::F_SEQ);
        level = find(store::F_LVL);
        nextLevel = find(store::F_NLVL);
        quantity = find(store::F_QQTY);
        price = find(store::F_PRIC);
        ma0 = find(store::F_MA0);
        la0 = find(store::F_LA0);
        eq0 = find(store::F_EQ0);
        cost = find(store::F_COST);
        ma = find(store::F_MA);
        la = find(store::F_LA);
        eq = find(store::F_EQ);
        fixed = find(store::F_3SW);
        des = find(store::F_DES);
        size = find(store::F_SIZE);
        unit = find(store::F_QUNIT);
    }
    int part, seq, level, nextLevel, quantity, price, ma0, la0, eq0, cost, ma, la, eq, fixed, des, size, unit;
};

// Reads a line from a record's bytes.
ScanLine ReadLine(const char* record, std::uint32_t recno, const std::vector<store::DbfField>& layout,
                  const Fields& f, const std::string& path)
{
    // A field the layout lacks reads as empty text.
    auto bytes = [&](int field) -> std::string_view {
        if (field < 0)
            return {};
        const store::DbfField& d = layout[static_cast<std::size_t>(field)];
        return {record + d.offset, static_cast<std::size_t>(d.width)};
    };
    // A missing field reads as 0; a present field that does not parse throws a StoreError naming
    // the file, the record, the field and its bytes.
    auto number = [&](int field) -> double {
        double value = 0;
        if (field >= 0 && !store::ParseNumericField(bytes(field), value))
            throw store::StoreError(path + ": 레코드 " + std::to_string(recno) + "의 필드 " +
                                    layout[static_cast<std::size_t>(field)].name + " 값 \"" + std::string(bytes(field)) +
                                    "\"은(는) 숫자가 아닙니다");
        return value;
    };
    ScanLine line;
    line.recno = recno;
    // The first byte of a dBASE record is its deletion flag.
    line.deleted = record[0] == '*';
    line.part = Trim(bytes(f.part));
    // The sequence is stored as a number and rounded to the nearest whole one.
    line.seq = std::lround(number(f.seq));
    const std::string_view level = bytes(f.level);
    const std::string_view next = bytes(f.nextLevel);
    line.level = level.empty() ? ' ' : level.front();
    line.nextLevel = next.empty() ? ' ' : next.front();
    line.quantity = number(f.quantity);
    line.price = number(f.price);
    line.ma0 = number(f.ma0);
    line.la0 = number(f.la0);
    line.eq0 = number(f.eq0);
    line.cost = number(f.cost);
    line.ma = number(f.ma);
    line.la = number(f.la);
    line.eq = number(f.eq);
    // Only a field holding "*" after trimming marks the price as fixed.
    line.fixed = Trim(bytes(f.fixed)) == "*";
    line.des = TrimRight(bytes(f.des));
    line.size = TrimRight(bytes(f.size));
    line.unit = TrimRight(bytes(f.unit));
    return line;
}

// Three decimals with trailing zeros removed: 2.5 gives "2.500" and then "2.5", 3 gives "3"; text
// without a point keeps its zeros, so 100 stays "100".
std::string NumberText(double x)
{
    std::string t = store::FixedDecimal(x, 3);
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
    }
    return t;
}

std::string LineText(const ScanLine& line)
{
    return cp949::ToUtf8Lossy(Trim(line.des));
}

// Fills the line's part, sequence and record number; the caller adds the figures.
Finding LineFinding(FindingKind kind, const ScanLine& line, std::string description)
{
    Finding f;
    f.kind = kind;
    f.part = line.part;
    f.seq = line.seq;
    f.recno = line.recno;
    f.description = std::move(description);
    return f;
}

// The present lines in statement order (F_PS), deleted lines left out.
std::vector<ScanLine> ReadPresent(store::TOrvTable& table, const std::string& projectType)
{
    // View "*" with no part code gives every line in F_PS order; the ScanLines read here are what
    // the later checks use, since CheckAmounts changes the table's filter afterwards.
    if (!SetViewFilter(table, "*", std::string(), projectType))
        throw store::StoreError(table.Table().Path() + ": 내역을 F_PS 순서로 읽을 수 없습니다");
    store::WorkArea& area = table.Table().Area();
    const Fields fields(area.Fields());
    std::vector<ScanLine> lines;
    lines.reserve(area.RecCount());
    for (area.GoTop(); !area.Eof(); area.Skip(1))
        lines.push_back(ReadLine(area.CurrentRecord(), area.RecNo(), area.Fields(), fields, area.Path()));
    return lines;
}

// Sub-work part codes ("U1", "U") in statement order.
std::vector<std::string> SubWorks(const std::vector<ScanLine>& lines)
{
    // Only adjacent repeats are merged, so a part that comes back after another part is listed
    // again.
    std::vector<std::string> parts;
    for (const ScanLine& line : lines)
        if (!line.part.empty() && line.part.front() == 'U' && (parts.empty() || parts.back() != line.part))
            parts.push_back(line.part);
    return parts;
}

// Runs the calculation preview for each sub-work, reports amounts that differ from it, then
// compares CMN_IPMT in BID.MEM with the bid amount.
void CheckAmounts(store::TOrvTable& table, const CheckSettings& settings, const std::vector<ScanLine>& lines,
                  CheckReport& report)
{
    const bool single = IsSingleWork(settings.projectType);
    long double singleTotal = 0;
    std::map<std::string, long double> computedTotals; // sub-work ("U1") to the total F3 would store
    for (const std::string& part : SubWorks(lines)) {
        CalculationSettings run;
        run.projectType = settings.projectType;
        // "U1" gives part code "1" and "U" gives an empty code; a single work previews with no
        // part code.
        run.partCode = single ? std::string() : part.substr(1, 1);
        run.memPath = settings.memPath;
        // This leaves the table filtered to the last sub-work's view 2, not the order ReadPresent
        // set.
        if (!SetViewFilter(table, "2", run.partCode, settings.projectType))
            throw store::StoreError(table.Table().Path() + ": " + part + " 내역을 고를 수 없습니다");
        const CalculationPreview preview = PreviewCalculation(table, run);
        // A failed preview marks the part stale and records no computed total, so the bid amount
        // below falls back to the stored summary amount for it.
        if (!preview.ok) {
            Finding f;
            f.kind = FindingKind::CalculationError;
            f.part = part;
            f.description = preview.error;
            report.findings.push_back(std::move(f));
            report.staleParts.insert(part);
            continue;
        }
        // For a single work the bid amount is the total of the last sub-work previewed.
        singleTotal = preview.subWorkTotal;
        computedTotals[part] = preview.subWorkTotal;
        // One finding per line, with every field that differs.
        for (std::size_t i = 0; i < preview.differences.size();) {
            // Differences of one line are expected to follow each other: they are merged into a
            // single finding until the record number changes.
            const AmountDifference& first = preview.differences[i];
            Finding f;
            // The kind comes from the group's first difference: a summary line, then a heading,
            // then an ordinary line.
            f.kind = first.summary ? FindingKind::StaleSubWork
                                   : first.heading ? FindingKind::StaleHeading : FindingKind::StaleLine;
            f.part = Trim(first.part);
            f.seq = std::lround(first.seq);
            f.recno = first.recno;
            f.description = first.summary ? "총괄집계 줄의 금액이 세부공사 " + part + "의 합계와 다릅니다 (내역서계산 필요)"
                            : first.heading ? std::string("제목 줄의 금액이 그 아래 줄들의 합계와 다릅니다 (내역서계산 필요)")
                                            : std::string("저장된 금액이 수량과 단가로 계산한 금액과 다릅니다 (내역서계산 필요)");
            for (; i < preview.differences.size() && preview.differences[i].recno == first.recno; ++i) {
                const AmountDifference& d = preview.differences[i];
                f.figures.push_back({std::string(d.field) + " 저장", WonText(d.stored)});
                f.figures.push_back({std::string(d.field) + " 계산", WonText(d.computed)});
            }
            report.findings.push_back(std::move(f));
            report.staleParts.insert(part);
        }
        // An item total of 1,000,300 against a sub-work total of 1,000,000 leaves 300 won that no
        // total counts; half a won or more is reported.
        const long double dropped = preview.itemTotal - preview.subWorkTotal;
        if (std::fabs(static_cast<double>(dropped)) >= 0.5) {
            Finding f;
            f.kind = FindingKind::DroppedAmount;
            f.part = part;
            // The first level-0 heading is named as the place; without one the finding has no
            // line.
            if (!preview.levelZeroHeadings.empty()) {
                const LinePlace& at = preview.levelZeroHeadings.front();
                f.seq = std::lround(at.seq);
                f.recno = at.recno;
                f.description = "단계 \"0\"의 제목 줄 아래 줄들의 금액이 어느 합계에도 들어가지 않습니다";
            } else {
                f.description = "어느 합계에도 들어가지 않는 줄이 있습니다";
            }
            f.figures.push_back({"줄 금액의 합", WonText(preview.itemTotal)});
            f.figures.push_back({"공사 합계", WonText(preview.subWorkTotal)});
            f.figures.push_back({"빠진 금액", WonText(dropped)});
            report.findings.push_back(std::move(f));
        }
    }

    // The bid amount: the sum of the 총괄집계 lines (compound works) or the work's total.
    // The bid amount F3 would store: every summary line with its sub-work's total as computed now.
    long double bidAmount = 0;
    long double computedAmount = 0;
    // A single work has no summary lines, so its total is both the stored and the computed bid
    // amount.
    if (single) {
        bidAmount = computedAmount = singleTotal;
    } else {
        for (const ScanLine& line : lines) {
            if (line.part.empty() || line.part.front() != 'T')
                continue;
            bidAmount += line.cost;
            // Summary line "T1" takes the computed total of sub-work "U1"; without one its stored
            // F_COST is used.
            const auto computed = computedTotals.find("U" + line.part.substr(1));
            computedAmount += computed != computedTotals.end() ? computed->second : line.cost;
        }
    }
    const std::string stored = store::ReadMemVar(settings.memPath, store::kMemVarNames[store::CMN_IPMT].name);
    // A missing variable counts as 0.
    const long double ipmt = stored.empty() ? 0 : TextToNumber(stored);
    // Reported when CMN_IPMT is half a won or more off either the stored summary total or the
    // computed amount.
    if (std::fabs(static_cast<double>(ipmt - bidAmount)) >= 0.5 ||
        std::fabs(static_cast<double>(ipmt - computedAmount)) >= 0.5) {
        Finding f;
        f.kind = FindingKind::StaleBidAmount;
        f.description = "BID.MEM의 입찰금액(CMN_IPMT)이 내역서계산으로 나올 금액과 다릅니다 (내역서계산 필요)";
        f.figures.push_back({"CMN_IPMT", WonText(ipmt)});
        if (!single)
            f.figures.push_back({"총괄집계 합계", WonText(bidAmount)});
        f.figures.push_back({"계산한 입찰금액", WonText(computedAmount)});
        report.findings.push_back(std::move(f));
        report.bidAmountStale = true;
    }
    // The limit test uses the stored CMN_IPMT, not the computed amount.
    if (std::fabs(static_cast<double>(ipmt)) >= static_cast<double>(kNearLimit)) {
        Finding f;
        f.kind = FindingKind::NearLimit;
        f.description = "입찰금액이 1조원 한도의 1 % 안에 있습니다";
        f.figures.push_back({"CMN_IPMT", WonText(ipmt)});
        report.findings.push_back(std::move(f));
    }
}

// Checks each line alone, with no reference to the table or the original.
void CheckLines(const std::vector<ScanLine>& lines, CheckReport& report)
{
    for (const ScanLine& line : lines) {
        const LineKind kind = ClassifyLine(line.level, line.nextLevel, line.quantity, line.fixed ? '*' : ' ');
        const bool summaryLine = !line.part.empty() && line.part.front() == 'T';
        // Only items outside the 'T' summary part with an unfixed price are checked: a quantity
        // with a zero unit price is reported.
        if (kind == LineKind::Item && !summaryLine && !line.fixed && line.quantity != 0 && line.price == 0) {
            Finding f = LineFinding(FindingKind::MissingPrice, line, "수량이 있는데 단가가 없습니다: " + LineText(line));
            f.figures.push_back({"수량", NumberText(line.quantity)});
            report.findings.push_back(std::move(f));
        }
        const std::pair<const char*, double> prices[] = {
            {"단가", line.price}, {"재료비", line.ma0}, {"노무비", line.la0}, {"경비", line.eq0}};
        for (const auto& [name, value] : prices) {
            if (value < 0) {
                Finding f = LineFinding(FindingKind::NegativePrice, line, std::string(name) + "가 0보다 작습니다: " + LineText(line));
                f.figures.push_back({name, WonText(value)});
                report.findings.push_back(std::move(f));
                // One negative-price finding per line: the first negative among the unit price and
                // the three shares.
                break;
            }
        }
        if (std::fabs(line.cost) >= static_cast<double>(kNearLimit)) {
            Finding f = LineFinding(FindingKind::NearLimit, line, "금액이 1조원 한도의 1 % 안에 있습니다: " + LineText(line));
            f.figures.push_back({"F_COST", WonText(line.cost)});
            report.findings.push_back(std::move(f));
        }
        // Items only: a heading sums the cut shares of many lines.
        const bool split = line.ma0 != 0 || line.la0 != 0 || line.eq0 != 0 || line.ma != 0 || line.la != 0 || line.eq != 0;
        // A line with F_COST 1000 and shares summing to 997 is 3 won off and reported; 2 won is
        // within the rounding tolerance.
        if (kind == LineKind::Item && !summaryLine && split &&
            std::fabs(line.cost - (line.ma + line.la + line.eq)) > kSplitTolerance) {
            Finding f = LineFinding(FindingKind::CostSplit, line,
                                    "금액(F_COST)이 재료비·노무비·경비 금액의 합과 다릅니다: " + LineText(line));
            f.figures.push_back({"F_COST", WonText(line.cost)});
            f.figures.push_back({"F_MA+F_LA+F_EQ", WonText(static_cast<long double>(line.ma) + line.la + line.eq)});
            report.findings.push_back(std::move(f));
        }
    }
}

// The original's lines in record order, deleted ones left out.
std::vector<ScanLine> ReadOriginal(const std::string& path)
{
    // The original file is opened read-only and read in record order, not F_PS order.
    store::OpenFault fault = store::OpenFault::None;
    std::string error;
    const std::unique_ptr<store::DbfFile> file = store::DbfFile::Open(path, store::OpenMode::ReadOnly, fault, error);
    if (!file)
        throw store::StoreError(error);
    const Fields fields(file->Fields());
    std::vector<ScanLine> lines;
    lines.reserve(file->RecordCount());
    for (std::uint32_t recno = 1; recno <= file->RecordCount(); ++recno) {
        if (file->IsDeleted(recno))
            continue;
        lines.push_back(ReadLine(file->Record(recno), recno, file->Fields(), fields, path));
    }
    return lines;
}

// A figure is added only when the texts differ; both sides are shown trimmed and converted to
// UTF-8.
void CompareText(Finding& f, const char* name, const std::string& was, const std::string& now)
{
    if (was != now)
        f.figures.push_back({std::string(name) + " 원본 → 현재",
                             cp949::ToUtf8Lossy(Trim(was)) + " → " + cp949::ToUtf8Lossy(Trim(now))});
}

void CompareNumber(Finding& f, const char* name, double was, double now)
{
    if (was != now)
        f.figures.push_back({std::string(name) + " 원본 → 현재", NumberText(was) + " → " + NumberText(now)});
}

void CompareWithOriginal(const CheckSettings& settings, const std::vector<ScanLine>& present, CheckReport& report)
{
    // With no original directory set, the comparison is skipped and nothing is reported.
    if (settings.originalDir.empty())
        return;
    const std::string originalDbf = store::ResolvePath(settings.originalDir, "BID.DBF");
    const std::string originalMem = store::ResolvePath(settings.originalDir, "BID.MEM");
    // A missing original gives one finding and ends the comparison.
    if (!store::FileExistsIn(settings.originalDir, "BID.DBF")) {
        Finding f;
        f.kind = FindingKind::OriginalMissing;
        f.description = "발주처 원본(원본/BID.DBF)이 없어 수량과 내역의 변경을 확인할 수 없습니다";
        report.findings.push_back(std::move(f));
        return;
    }
    const std::vector<ScanLine> original = ReadOriginal(originalDbf);

    // An original that already holds prices was taken after work had begun: it is this program's
    // first sight of the files, not necessarily what the authority handed out.
    bool priced = false;
    // Prices on fixed lines are not counted, since a fixed price can come with the statement.
    for (const ScanLine& line : original)
        if (!line.fixed && (line.price != 0 || line.ma0 != 0 || line.la0 != 0 || line.eq0 != 0))
            priced = true;
    const std::string ipmt = store::ReadMemVar(originalMem, store::kMemVarNames[store::CMN_IPMT].name);
    // A nonzero CMN_IPMT in the original's BID.MEM also marks it as taken late.
    if (priced || (!ipmt.empty() && TextToNumber(ipmt) != 0)) {
        Finding f;
        f.kind = FindingKind::OriginalLate;
        f.description = "원본은 이 프로그램이 처음 열었을 때의 사본이며 그때 이미 단가가 들어 있었습니다: "
                        "발주처가 준 화일과 다를 수 있습니다";
        report.findings.push_back(std::move(f));
    }

    // Lines matched by part and sequence number through two sorted lists of keys.
    using Keyed = std::pair<std::uint64_t, const ScanLine*>;
    // Keys point into the vectors passed in, so those vectors must outlive the lists.
    auto sorted = [](const std::vector<ScanLine>& lines) {
        std::vector<Keyed> keys;
        keys.reserve(lines.size());
        for (const ScanLine& line : lines)
            keys.emplace_back(line.Key(), &line);
        // Lines in statement order are sorted already; a stable sort would leave them as they are.
        const auto byKey = [](const Keyed& x, const Keyed& y) { return x.first < y.first; };
        if (!std::is_sorted(keys.begin(), keys.end(), byKey))
            std::stable_sort(keys.begin(), keys.end(), byKey);
        return keys;
    };
    const std::vector<Keyed> was = sorted(original);
    const std::vector<Keyed> now = sorted(present);
    // With duplicate keys the stable sort keeps file order and the first of them is found.
    auto find = [](const std::vector<Keyed>& keys, std::uint64_t key) -> const ScanLine* {
        const auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                         [](const Keyed& x, std::uint64_t k) { return x.first < k; });
        return it != keys.end() && it->first == key ? it->second : nullptr;
    };

    for (const ScanLine& line : present) {
        const ScanLine* before = find(was, line.Key());
        if (!before) {
            report.findings.push_back(
                LineFinding(FindingKind::LineAdded, line, "원본에 없는 줄입니다: " + LineText(line)));
            continue;
        }
        const ScanLine& old = *before;
        // A line counts as unchanged when its description, size and level match; for a non-heading
        // the quantity, unit and fixed flag must match too, and the price as well when it is
        // fixed.
        if (old.des == line.des && old.size == line.size && old.level == line.level &&
            (line.Heading() || (old.quantity == line.quantity && old.unit == line.unit && old.fixed == line.fixed &&
                                (!old.fixed || old.price == line.price))))
            continue;
        Finding f = LineFinding(FindingKind::LineChanged, line, "원본과 다른 줄입니다: " + LineText(line));
        CompareText(f, "명칭", old.des, line.des);
        CompareText(f, "규격", old.size, line.size);
        CompareText(f, "단계", std::string(1, old.level), std::string(1, line.level));
        // A heading's quantity and unit are the program's to set (start-up and calculation).
        if (!line.Heading()) {
            // Quantity, unit and fixed price are compared for non-headings only.
            CompareNumber(f, "수량", old.quantity, line.quantity);
            CompareText(f, "단위", old.unit, line.unit);
            if (old.fixed != line.fixed)
                f.figures.push_back({"단가고정 원본 → 현재", std::string(old.fixed ? "*" : "") + " → " + (line.fixed ? "*" : "")});
            else if (old.fixed)
                CompareNumber(f, "고정단가", old.price, line.price);
        }
        // The finding is kept only when at least one figure was recorded.
        if (!f.figures.empty())
            report.findings.push_back(std::move(f));
    }
    for (const ScanLine& line : original) {
        if (!find(now, line.Key())) {
            Finding f = LineFinding(FindingKind::LineRemoved, line, "원본의 줄이 없어졌습니다: " + LineText(line));
            // The record number was the original file's, which points to nothing in the present
            // file.
            f.recno = 0;
            report.findings.push_back(std::move(f));
        }
    }

    // The order of the lines both have, as they stand in the files.
    std::vector<const ScanLine*> presentOrder;
    presentOrder.reserve(present.size());
    // The matched present lines are put in record order so they can be walked beside the
    // original's record order.
    for (const ScanLine& line : present)
        if (find(was, line.Key()))
            presentOrder.push_back(&line);
    std::sort(presentOrder.begin(), presentOrder.end(),
              [](const ScanLine* a, const ScanLine* b) { return a->recno < b->recno; });
    // The two orders are walked in step over lines both files have, and only the first place where
    // they part is reported.
    std::size_t p = 0;
    for (const ScanLine& line : original) {
        if (!find(now, line.Key()))
            continue;
        // Original A, B, C against present file order A, C, B: at the second place B is expected
        // and C is found, so C is reported with B as the original's line at that place.
        if (p < presentOrder.size() && presentOrder[p]->Key() != line.Key()) {
            Finding f = LineFinding(FindingKind::LineReordered, *presentOrder[p],
                                    "줄의 순서가 원본과 다릅니다: " + LineText(*presentOrder[p]));
            f.figures.push_back({"원본의 이 자리", line.part + " 순번 " + std::to_string(line.seq)});
            report.findings.push_back(std::move(f));
            break;
        }
        ++p;
    }
}

} // namespace

const char* FindingKindId(FindingKind kind)
{
    // Relies on kKindNames having one entry for each FindingKind.
    return kKindNames[static_cast<int>(kind)].id;
}

const char* FindingKindText(FindingKind kind)
{
    return kKindNames[static_cast<int>(kind)].text;
}

std::string WonText(long double x)
{
    // The amount is written with no decimals and grouped by thousands.
    return store::GroupThousands(store::FixedDecimal(x, 0));
}

// Runs the amount checks only, with no line checks and no comparison with the original.
CheckReport CheckStaleAmounts(store::TOrvTable& table, const CheckSettings& settings)
{
    CheckReport report;
    try {
        const std::vector<ScanLine> lines = ReadPresent(table, settings.projectType);
        report.lineCount = static_cast<std::uint32_t>(lines.size());
        CheckAmounts(table, settings, lines, report);
    } catch (const store::StoreError& e) {
        Finding f;
        f.kind = FindingKind::CalculationError;
        f.description = e.what();
        report.findings.push_back(std::move(f));
    }
    return report;
}

// ReadPresent must come first, because CheckAmounts changes the table's filter and the later
// checks read only the ScanLines it returned.
CheckReport CheckSubmission(store::TOrvTable& table, const CheckSettings& settings)
{
    CheckReport report;
    try {
        const std::vector<ScanLine> lines = ReadPresent(table, settings.projectType);
        report.lineCount = static_cast<std::uint32_t>(lines.size());
        CheckAmounts(table, settings, lines, report);
        CheckLines(lines, report);
        CompareWithOriginal(settings, lines, report);
    } catch (const store::StoreError& e) {
        Finding f;
        f.kind = FindingKind::CalculationError;
        f.description = e.what();
        report.findings.push_back(std::move(f));
    }
    return report;
}

} // namespace statement
