#include "statement/model/Calculation.h"

#include "statement/model/FieldFit.h"
#include "statement/model/LineKind.h"
#include "statement/model/WholeWon.h"

#include "store/BidTable.h"
#include "store/DecimalText.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace statement {

namespace {

// The numeric fields the run reads and may write.
enum Num : std::size_t { Pric, Ma0, La0, Eq0, Tqty, Cost, Ma, La, Eq, kNumCount };

constexpr std::array<const char*, kNumCount> kNumNames = {store::F_PRIC, store::F_MA0, store::F_LA0,
                                                         store::F_EQ0,  store::F_TQTY, store::F_COST,
                                                         store::F_MA,   store::F_LA,   store::F_EQ};

// Field numbers of the bid table, looked up once per run.
struct FieldMap {
    explicit FieldMap(const store::WorkArea& area)
        : part(RequireField(area, store::F_PART)), seq(RequireField(area, store::F_SEQ)),
          level(RequireField(area, store::F_LVL)), nextLevel(RequireField(area, store::F_NLVL)),
          quantity(RequireField(area, store::F_QQTY)), unit(RequireField(area, store::F_QUNIT))
    {
        for (std::size_t f = 0; f < kNumCount; ++f)
            num[f] = RequireField(area, kNumNames[f]);
    }
    int part, seq, level, nextLevel, quantity, unit;
    std::array<int, kNumCount> num{};
};

// The value of a numeric field from the bytes of the current record. Amounts, prices and
// quantities hold plain digits with at most one point (at most 15 digits: exact as an integer, and
// one division by an exact power of ten gives the correctly rounded value, as the engine's
// conversion does); any other text (a "+", stars, more digits) goes through the engine, which also
// rejects what is not a number.
// `blank` is set when the field holds only blanks (its value is then 0).
double ReadNumber(const store::WorkArea& area, const char* record, const store::DbfField& layout, int field,
                  bool& blank)
{
    const std::string_view text(record + layout.offset, static_cast<std::size_t>(layout.width));
    // Numbers stand right-aligned behind a run of blanks, skipped eight at a time.
    std::size_t i = 0;
    while (i + 8 <= text.size() && std::memcmp(text.data() + i, "        ", 8) == 0)
        i += 8;
    while (i < text.size() && text[i] == ' ')
        ++i;
    blank = i == text.size();
    if (blank)
        return 0;
    const bool negative = text[i] == '-';
    if (negative)
        ++i;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            fraction += point ? 1 : 0;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] != ' ')
            return area.GetNumber(field);
    if (digits == 0 || digits > 15)
        return area.GetNumber(field);
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double number = static_cast<double>(mantissa) / kPowers[fraction];
    return negative ? -number : number;
}

// Four extended sums: amount (F_COST), material (F_MA), labour (F_LA), expense (F_EQ).
struct Sums {
    long double amount = 0;
    long double material = 0;
    long double labour = 0;
    long double expense = 0;
};

// The value a field without decimals holds once x has been written to it as a double: the engine
// writes the text rounded half away from zero. Every amount of the run is whole won already.
double StoredValue(long double x)
{
    return std::round(static_cast<double>(x));
}

// One line as read, and what the run assigns to it.
struct Line {
    std::uint32_t recno = 0;
    std::string part; // F_PART as stored, two characters
    double seq = 0;
    char level = ' ';
    char nextLevel = ' ';
    double quantity = 0;
    bool unitFilled = false; // F_QUNIT holds more than blanks
    bool clearUnit = false;
    std::uint16_t blank = 0;    // bit per Num: the field was all blanks
    std::uint16_t assigned = 0; // bit per Num: the run assigns the field
    std::array<double, kNumCount> stored{}; // as read
    std::array<double, kNumCount> value{};  // as read, then as assigned
    bool item = false;       // priced by its quantity in pass 2
    bool levelZero = false;  // a level-"0" heading (the run beeps)

    void Set(Num f, long double x)
    {
        value[f] = StoredValue(x);
        assigned = static_cast<std::uint16_t>(assigned | (1u << f));
    }
    bool Assigned(Num f) const { return (assigned >> f) & 1u; }
    // Assigned and different from the field's content. A blank field is written even with 0, as
    // assigning 0 makes it read "0".
    bool Changed(Num f) const { return Assigned(f) && (((blank >> f) & 1u) || stored[f] != value[f]); }
    bool NeedsWrite() const
    {
        if (clearUnit && unitFilled)
            return true;
        for (std::size_t f = 0; f < kNumCount; ++f)
            if (Changed(static_cast<Num>(f)))
                return true;
        return false;
    }
    // The four amounts as the fields hold them.
    Sums Amounts() const { return {value[Cost], value[Ma], value[La], value[Eq]}; }
};

// A line that stops the run before anything is written.
class CalculationStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string LineName(const Line& line)
{
    std::string part = line.part;
    while (!part.empty() && part.back() == ' ')
        part.pop_back();
    return part + " 순번 " + store::FixedDecimal(line.seq, 0) + " 줄의 ";
}

const char* const kNothingChanged = ". BID.DBF와 BID.MEM은 바뀌지 않았습니다.";

int LevelNumber(const Line& line)
{
    if (line.level < '0' || line.level > '9')
        throw CalculationStop("계산을 마칠 수 없습니다: " + LineName(line) + "단계(F_LVL) \"" +
                              std::string(1, line.level) + "\"이(가) 숫자가 아닙니다" + kNothingChanged);
    return line.level - '0';
}

Line ReadLine(const store::WorkArea& area, const FieldMap& fields)
{
    const char* record = area.CurrentRecord();
    const std::vector<store::DbfField>& layout = area.Fields();
    auto bytes = [&](int field) {
        const store::DbfField& f = layout[static_cast<std::size_t>(field)];
        return std::string_view(record + f.offset, static_cast<std::size_t>(f.width));
    };
    bool blank = false;
    auto number = [&](int field) {
        return ReadNumber(area, record, layout[static_cast<std::size_t>(field)], field, blank);
    };
    Line line;
    line.recno = area.RecNo();
    line.part = std::string(bytes(fields.part));
    line.seq = number(fields.seq);
    const std::string_view level = bytes(fields.level);
    const std::string_view nextLevel = bytes(fields.nextLevel);
    line.level = level.empty() ? ' ' : level.front();
    line.nextLevel = nextLevel.empty() ? ' ' : nextLevel.front();
    line.quantity = number(fields.quantity);
    line.unitFilled = bytes(fields.unit).find_first_not_of(' ') != std::string_view::npos;
    for (std::size_t f = 0; f < kNumCount; ++f) {
        line.stored[f] = number(fields.num[f]);
        if (blank)
            line.blank = static_cast<std::uint16_t>(line.blank | (1u << f));
    }
    line.value = line.stored;
    return line;
}

// The lines the current filter selects, in the current order.
std::vector<Line> ReadSelection(store::WorkArea& area, const FieldMap& fields)
{
    std::vector<Line> lines;
    lines.reserve(area.Count());
    for (area.GoTop(); !area.Eof(); area.Skip(1))
        lines.push_back(ReadLine(area, fields));
    return lines;
}

// Pass 1, forward: every line with children, other than summary and level-"0" lines, becomes a
// pure heading. Its unit prices go; its heading quantity goes too, and with it the unit when that
// quantity rounds (halves to even) to 0.
void ClearHeadingPrices(std::vector<Line>& lines)
{
    for (Line& line : lines) {
        if (line.part.starts_with('T') || line.level == '0' || !HasChildren(line.level, line.nextLevel))
            continue;
        line.Set(Pric, 0);
        line.Set(Ma0, 0);
        line.Set(La0, 0);
        line.Set(Eq0, 0);
        if (std::nearbyint(line.value[Tqty]) == 0)
            line.clearUnit = true;
        line.Set(Tqty, 0);
    }
}

char FirstNonBlank(const std::string& text)
{
    const auto at = text.find_first_not_of(' ');
    return at == std::string::npos ? ' ' : text[at];
}

void Add(Sums& to, const Sums& amounts)
{
    to.amount += amounts.amount;
    to.material += amounts.material;
    to.labour += amounts.labour;
    to.expense += amounts.expense;
}

struct RollUp {
    Sums part;               // the part totals
    std::string handledPart; // F_PART of the last line handled (the first in order), "" for none
    // Headings at level "0" with deeper lines under them clear every slot, so those lines reach
    // no total: the first such heading in statement order and how many lines were lost.
    const Line* lostUnder = nullptr;
    std::size_t lostHeadings = 0;
    std::size_t lostLines = 0;
};

// The level that carries the sub-work total: that of the first line not at level "0". Level-"0"
// lines are added to the part totals on their own and never head the sub-work; a sub-work opening
// with one would otherwise total only its level-"0" lines. "0" when every line is at level "0".
char TopLevel(const std::vector<Line>& lines)
{
    for (const Line& line : lines)
        if (line.level != '0')
            return line.level;
    return lines.empty() ? ' ' : '0';
}

// Pass 2, backward: item amounts and the roll-up into the headings.
//
// Slot k holds the sums of the lines deeper than level k met since the last line at level k or
// above (walking backward: below it in the statement). An item adds itself to the slots of the
// levels above it; a heading takes the sums of its own slot (multiplied by F_TQTY when it carries
// one) and clears the slots from its level down.
// The slots by level number: slots[1] .. slots[9] (slot 0 is not used).
struct LevelSlots {
    std::array<Sums, 10> sums{};
    Sums& operator[](int level) { return sums[static_cast<std::size_t>(level)]; }
    void fill(const Sums& value) { sums.fill(value); }
};

RollUp PriceAndRollUp(std::vector<Line>& lines, const std::function<void()>& beep)
{
    LevelSlots slots;
    RollUp result;
    const char firstLevel = TopLevel(lines);
    bool first = true;
    std::string previousPart;
    // Lines met (walking backward) since the last line at the top level or above: lines whose
    // amounts sit in the slots and reach the part totals only through a heading before them.
    std::size_t pending = 0;

    for (std::size_t i = lines.size(); i-- > 0;) {
        Line& line = lines[i];
        if (FirstNonBlank(line.part) == 'T')
            break;
        if (first || line.part != previousPart) {
            slots.fill(Sums{});
            pending = 0;
        }
        first = false;
        previousPart = line.part;

        bool inPartTotals = false;
        // A line with children is a heading whatever its F_QQTY (the quantity pass at start-up
        // copies the heading quantity into it); priced as an item it would drop its whole subtree
        // from the sub-work total. Level-"0" lines go by their quantity alone.
        const bool heading =
            line.quantity == 0 || (line.level != '0' && HasChildren(line.level, line.nextLevel));
        if (!heading) {
            line.item = true;
            const long double q = line.quantity;
            line.Set(Cost, CutToWholeWon(q * line.value[Pric]));
            line.Set(Ma, CutToWholeWon(q * line.value[Ma0]));
            line.Set(La, CutToWholeWon(q * line.value[La0]));
            line.Set(Eq, CutToWholeWon(q * line.value[Eq0]));
            if (line.level == '0') {
                Add(result.part, line.Amounts());
                inPartTotals = true;
            } else {
                const int v = LevelNumber(line);
                for (int k = 1; k <= 9; ++k) {
                    if (v > k)
                        Add(slots[k], line.Amounts());
                    else
                        slots[k] = Sums{};
                }
            }
        } else {
            const int v = LevelNumber(line);
            if (v == 0) {
                if (beep)
                    beep();
                line.levelZero = true;
                if (pending > 0) {
                    result.lostUnder = &line;
                    ++result.lostHeadings;
                    result.lostLines += pending;
                }
                pending = 0;
                line.Set(Cost, 0);
                line.Set(Ma, 0);
                line.Set(La, 0);
                line.Set(Eq, 0);
                if (line.value[Tqty] != 0)
                    line.Set(Pric, 0);
                slots.fill(Sums{});
            } else {
                Sums& own = slots[v];
                const long double t = line.value[Tqty];
                if (t == 0) {
                    line.Set(Cost, own.amount);
                    line.Set(Ma, own.material);
                    line.Set(La, own.labour);
                    line.Set(Eq, own.expense);
                } else {
                    const Sums multiplied{CutToWholeWon(t * own.amount), CutToWholeWon(t * own.material),
                                          CutToWholeWon(t * own.labour), CutToWholeWon(t * own.expense)};
                    line.Set(Cost, multiplied.amount);
                    line.Set(Pric, multiplied.material + multiplied.labour + multiplied.expense);
                    line.Set(Ma, multiplied.material);
                    line.Set(La, multiplied.labour);
                    line.Set(Eq, multiplied.expense);
                    // The ancestors hold the children's per-unit sums; they take the multiplied
                    // amounts instead.
                    for (int k = 1; k < v; ++k) {
                        slots[k].amount = slots[k].amount - own.amount + multiplied.amount;
                        slots[k].material = slots[k].material - own.material + multiplied.material;
                        slots[k].labour = slots[k].labour - own.labour + multiplied.labour;
                        slots[k].expense = slots[k].expense - own.expense + multiplied.expense;
                    }
                }
                for (int k = v; k <= 9; ++k)
                    slots[k] = Sums{};
            }
        }
        if (line.level != '0') {
            if (line.level <= firstLevel)
                pending = 0;
            else
                ++pending;
        }
        // Lines at the first level carry the sub-work total. A level-"0" item already went into
        // the part totals above; when the first level is "0" it must not count twice.
        if (line.level == firstLevel && !inPartTotals)
            Add(result.part, line.Amounts());
        result.handledPart = line.part;
    }
    return result;
}

// Every value the run assigns must fit its field before the first write.
// Checked in the order pass 2 meets the lines (backward), so that the line named is where the
// amount arose rather than the heading it rolled up into.
void CheckFit(const std::vector<Line>& lines, const store::WorkArea& area, const FieldMap& fields)
{
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const Line& line = *it;
        for (std::size_t f = 0; f < kNumCount; ++f) {
            if (!line.Assigned(static_cast<Num>(f)))
                continue;
            const store::DbfField& field = area.Fields()[static_cast<std::size_t>(fields.num[f])];
            if (!FitsNumericField(field, line.value[f]))
                throw CalculationStop("계산을 마칠 수 없습니다: " + LineName(line) +
                                      DoesNotFitText(field, line.value[f]) + kNothingChanged);
        }
    }
}

void WriteLines(const std::vector<Line>& lines, store::WorkArea& area, const FieldMap& fields)
{
    for (const Line& line : lines) {
        if (!line.NeedsWrite())
            continue;
        area.Go(line.recno);
        for (std::size_t f = 0; f < kNumCount; ++f)
            if (line.Changed(static_cast<Num>(f)))
                area.SetNumber(fields.num[f], line.value[f]);
        if (line.clearUnit && line.unitFilled)
            area.SetString(fields.unit, "");
        area.Post();
    }
}

// Switches the table to the summary lines and back to the sub-work, whatever happens between.
class SummaryFilter {
public:
    SummaryFilter(store::TOrvTable& table, const CalculationSettings& settings) : m_table(table), m_settings(settings)
    {
        if (!SetViewFilter(m_table, "1", m_settings.partCode, m_settings.projectType)) {
            Restore();
            throw store::StoreError(m_table.Table().Path() + ": 총괄집계 줄을 고를 수 없습니다");
        }
    }
    ~SummaryFilter() { Restore(); }
    SummaryFilter(const SummaryFilter&) = delete;
    SummaryFilter& operator=(const SummaryFilter&) = delete;

private:
    void Restore() noexcept
    {
        try {
            SetViewFilter(m_table, "2", m_settings.partCode, m_settings.projectType);
        } catch (const store::StoreError&) {
            // The table went away; there is no filter left to restore.
        }
    }

    store::TOrvTable& m_table;
    const CalculationSettings& m_settings;
};

// The sub-work's totals go into its summary line ("T" + the part's second character); returns the
// sum of the other summary lines, which the total bid amount adds to the sub-work's total.
long double AssignSummary(std::vector<Line>& summary, const RollUp& rollUp)
{
    long double others = 0;
    const std::string summaryPart =
        rollUp.handledPart.size() >= 2 ? "T" + rollUp.handledPart.substr(1, 1) : std::string();
    for (Line& line : summary) {
        std::string part = line.part;
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        if (!summaryPart.empty() && part == summaryPart) {
            line.Set(Pric, 0);
            line.Set(Cost, rollUp.part.amount);
            line.Set(Ma, rollUp.part.material);
            line.Set(La, rollUp.part.labour);
            line.Set(Eq, rollUp.part.expense);
        } else {
            others += line.value[Cost];
        }
    }
    return others;
}

} // namespace

std::string FormatGroupedWon(long double x)
{
    const std::string text = store::FixedDecimal(x, 0);
    return text == "0" ? std::string() : store::GroupThousands(text);
}

std::string CompletionText(long double grandTotal)
{
    return "전체금액계산 완료 ( 총입찰금액: " + FormatGroupedWon(grandTotal) + " )";
}

std::string GeneralNumberText(long double x)
{
    if (x == 0)
        return "0";
    if (!std::isfinite(x) || x == std::trunc(x))
        return store::FixedDecimal(x, 0); // every digit of a whole number, never an exponent
    // A fraction: 15 significant digits, written out in full, without trailing zeros.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(x))));
    std::string text = store::FixedDecimal(x, std::max(0, 14 - exponent));
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

std::string LostLinesText(const std::string& part, double seq, std::size_t headings, std::size_t lines)
{
    std::string where = part;
    while (!where.empty() && where.back() == ' ')
        where.pop_back();
    where += " 순번 " + store::FixedDecimal(seq, 0);
    if (headings > 1)
        where += " 외 " + std::to_string(headings - 1) + "곳";
    return "경고: 단계 \"0\"인 제목줄(" + where + ") 아래 " + std::to_string(lines) +
           "줄의 금액이 합계에 들어가지 않았습니다.";
}

namespace {

// What a run assigns, computed from the table without writing anything.
struct Run {
    std::vector<Line> lines;
    std::vector<Line> summary;
    RollUp rollUp;
    long double grandTotal = 0;
};

Run ComputeRun(store::TOrvTable& table, const CalculationSettings& settings, const FieldMap& fields)
{
    store::WorkArea& area = table.Table().Area();
    Run run;
    run.lines = ReadSelection(area, fields);
    ClearHeadingPrices(run.lines);
    run.rollUp = PriceAndRollUp(run.lines, settings.beep);
    run.grandTotal = run.rollUp.part.amount;

    if (!IsSingleWork(settings.projectType)) {
        const SummaryFilter summaryFilter(table, settings);
        run.summary = ReadSelection(area, fields);
    }
    run.grandTotal += AssignSummary(run.summary, run.rollUp);
    return run;
}

} // namespace

CalculationPreview PreviewCalculation(store::TOrvTable& table, const CalculationSettings& settings)
{
    CalculationPreview preview;
    try {
        const FieldMap fields(table.Table().Area());
        const Run run = ComputeRun(table, settings, fields);
        auto collect = [&preview](const Line& line, bool summaryLine) {
            const bool heading = !summaryLine && line.level != '0' && HasChildren(line.level, line.nextLevel);
            for (std::size_t f = 0; f < kNumCount; ++f) {
                // A blank field that would be written as 0 holds the same amount.
                if (!line.Assigned(static_cast<Num>(f)) || line.stored[f] == line.value[f])
                    continue;
                preview.differences.push_back({line.recno, line.part, line.seq, line.level, heading, summaryLine,
                                               kNumNames[f], line.stored[f], line.value[f]});
            }
            if (line.levelZero)
                preview.levelZeroHeadings.push_back({line.recno, line.part, line.seq});
        };
        for (const Line& line : run.lines) {
            collect(line, false);
            if (line.item)
                preview.itemTotal += line.value[Cost];
        }
        for (const Line& line : run.summary)
            collect(line, true);
        preview.subWorkTotal = run.rollUp.part.amount;
        preview.grandTotal = run.grandTotal;
        preview.ok = true;
    } catch (const CalculationStop& stop) {
        preview.error = stop.what();
    } catch (const store::StoreError& error) {
        preview.error = error.what();
    }
    return preview;
}

CalculationResult CalculateStatement(store::TOrvTable& table, const CalculationSettings& settings)
{
    CalculationResult result;
    try {
        store::WorkArea& area = table.Table().Area();
        const FieldMap fields(area);

        // Everything is computed before the first write.
        const Run run = ComputeRun(table, settings, fields);
        const std::vector<Line>& lines = run.lines;
        const std::vector<Line>& summary = run.summary;
        const long double grandTotal = run.grandTotal;
        CheckFit(lines, area, fields);
        CheckFit(summary, area, fields);

        // The new BID.MEM is written and flushed under a temporary name before BID.DBF changes, and
        // takes its name only once BID.DBF is on disk: a BID.MEM that cannot be saved leaves both
        // files as they were.
        const std::string memPath =
            settings.memPath.empty() ? store::ResolvePath(table.Directory(), store::kMemFileName) : settings.memPath;
        store::MemValues values = store::MemValuesForRewrite(memPath);
        values[store::CMN_IPMT] = GeneralNumberText(grandTotal);
        result.grandTotal = grandTotal;
        store::SaveFile mem(memPath);
        std::string memError;
        if (!store::PrepareMemFile(mem, values, &memError)) {
            store::ReportMemFileNotSaved(memPath, memError);
            return result;
        }

        WriteLines(lines, area, fields);
        WriteLines(summary, area, fields);
        area.Sync();
        area.GoTop();

        if (!mem.Commit()) {
            store::ReportMemFileNotSaved(memPath, mem.Error());
            return result;
        }
        result.ok = true;
        result.message = CompletionText(grandTotal);
        if (run.rollUp.lostUnder != nullptr) {
            const RollUp& rollUp = run.rollUp;
            result.warning = LostLinesText(rollUp.lostUnder->part, rollUp.lostUnder->seq, rollUp.lostHeadings, rollUp.lostLines);
            result.message += "\n" + result.warning;
        }
        result.totalLabel = FormatGroupedWon(grandTotal);
    } catch (const CalculationStop& stop) {
        result.error = stop.what();
    } catch (const store::StoreError& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace statement

namespace statement {

struct CalculationSnapshot::Impl {
    const store::WorkArea* area = nullptr;
    std::unique_ptr<FieldMap> fields;
    bool single = true;
    std::vector<std::vector<Line>> subWorks;
    std::vector<Line> summary;
    std::vector<std::size_t> firstLine; // index of each sub-work's first line among all
};

CalculationSnapshot::CalculationSnapshot(store::TOrvTable& table, const std::string& projectType,
                                         const std::vector<std::string>& partCodes, const LineVisitor& visit)
    : m_impl(std::make_unique<Impl>())
{
    store::WorkArea& area = table.Table().Area();
    m_impl->area = &area;
    m_impl->fields = std::make_unique<FieldMap>(area);
    m_impl->single = IsSingleWork(projectType);
    std::size_t count = 0;
    for (const std::string& code : partCodes) {
        if (!SetViewFilter(table, "2", code, projectType))
            throw store::StoreError(table.Table().Path() + ": 세부공사 " + code + "의 줄을 고를 수 없습니다");
        m_impl->firstLine.push_back(count);
        std::vector<Line>& lines = m_impl->subWorks.emplace_back();
        lines.reserve(area.Count());
        for (area.GoTop(); !area.Eof(); area.Skip(1)) {
            lines.push_back(ReadLine(area, *m_impl->fields));
            if (visit)
                visit(m_impl->subWorks.size() - 1, area);
        }
        count += lines.size();
    }
    if (!m_impl->single) {
        if (!SetViewFilter(table, "1", partCodes.empty() ? std::string() : partCodes.front(), projectType))
            throw store::StoreError(table.Table().Path() + ": 총괄집계 줄을 고를 수 없습니다");
        m_impl->summary = ReadSelection(area, *m_impl->fields);
    }
}

CalculationSnapshot::~CalculationSnapshot() = default;

std::size_t CalculationSnapshot::SubWorkCount() const
{
    return m_impl->subWorks.size();
}

std::size_t CalculationSnapshot::LineCount(std::size_t subWork) const
{
    return m_impl->subWorks[subWork].size();
}

std::uint32_t CalculationSnapshot::RecNo(std::size_t subWork, std::size_t line) const
{
    return m_impl->subWorks[subWork][line].recno;
}

CalculationSnapshot::Outcome CalculationSnapshot::Compute(const std::vector<PriceOverride>& overrides,
                                                          bool checkFit) const
{
    Outcome outcome;
    try {
        std::vector<Line> summary = m_impl->summary;
        std::size_t next = 0;
        for (std::size_t s = 0; s < m_impl->subWorks.size(); ++s) {
            std::vector<Line> lines = m_impl->subWorks[s];
            for (; next < overrides.size() && overrides[next].subWork == s; ++next) {
                const PriceOverride& o = overrides[next];
                Line& line = lines.at(o.line);
                line.value[Pric] = static_cast<double>(o.price);
                line.value[Ma0] = static_cast<double>(o.material);
                line.value[La0] = static_cast<double>(o.labour);
                line.value[Eq0] = static_cast<double>(o.expense);
            }
            ClearHeadingPrices(lines);
            const RollUp rollUp = PriceAndRollUp(lines, {});
            long double grandTotal = rollUp.part.amount;
            if (!m_impl->single)
                grandTotal += AssignSummary(summary, rollUp);
            if (checkFit) {
                CheckFit(lines, *m_impl->area, *m_impl->fields);
                CheckFit(summary, *m_impl->area, *m_impl->fields);
            }
            outcome.subWorkTotals.push_back(rollUp.part.amount);
            outcome.grandTotal = grandTotal;
        }
        if (next != overrides.size())
            throw CalculationStop("계산을 마칠 수 없습니다: 바꿀 단가가 세부공사 순서대로 있지 않습니다");
        outcome.ok = true;
    } catch (const CalculationStop& stop) {
        outcome.error = stop.what();
    } catch (const std::out_of_range&) {
        outcome.error = "계산을 마칠 수 없습니다: 바꿀 단가의 줄이 세부공사에 없습니다";
    }
    return outcome;
}

} // namespace statement
