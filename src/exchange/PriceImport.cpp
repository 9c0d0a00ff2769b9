/*
 * Reads unit prices from a workbook. Each sheet is searched near its top for a header row that
 * names a name column and at least one price column. Every later row is turned into source rows,
 * one for each distinct price it offers. A cell in a price column that holds other text is
 * collected as an error naming the sheet, row and column, and that row is skipped. A workbook with
 * no usable header gets one error, and JoinErrors shortens the error list for a message.
 */
#include "exchange/PriceImport.h"

#include "exchange/XlsxExport.h"
#include "statement/model/NumberFunctions.h"

#include <optional>

namespace exchange {

namespace {

// How many rows from the top of a sheet are searched for the header (title rows come first).
constexpr int kHeaderSearchRows = 30;

enum Role { RoleName, RoleSize, RoleUnit, RolePrice, RoleMaterial, RoleLabour, RoleExpense, RoleKey, RoleCount };

// Header texts without blanks, full-width forms folded.
std::string Folded(const std::string& text)
{
    std::string key = statement::MatchKey(text, "", "");
    return key.substr(0, key.size() - 2);
}

// Returns the role of a header text after folding, or -1 for no role; several spellings map to one
// role, such as 명칭, 공종명 and 품명 to RoleName.
int RoleOf(const std::string& header)
{
    struct Name {
        const char* text;
        Role role;
    };
    static const Name kNames[] = {
        {"명칭", RoleName},           {"공종명", RoleName},       {"품명", RoleName},
        {"규격", RoleSize},           {"단위", RoleUnit},         {"단가", RolePrice},
        {"재료비단가", RoleMaterial}, {"재료단가", RoleMaterial}, {"노무비단가", RoleLabour},
        {"노무단가", RoleLabour},     {"경비단가", RoleExpense},  {"내역키", RoleKey},
    };
    const std::string folded = Folded(header);
    for (const Name& n : kNames)
        if (folded == n.text)
            return n.role;
    return -1;
}

struct Layout {
    int headerRow = -1; // index into the sheet's rows
    // The column number for each role, or -1 where the header has none.
    int column[RoleCount];
    Layout() { std::fill(std::begin(column), std::end(column), -1); }
    bool HasPrice() const
    {
        return column[RolePrice] >= 0 || column[RoleMaterial] >= 0 || column[RoleLabour] >= 0 || column[RoleExpense] >= 0;
    }
};

Layout FindHeader(const XlsxSheet& sheet)
{
    // The search is bounded by each row's own number, not by its index in rows.
    for (std::size_t i = 0; i < sheet.rows.size() && sheet.rows[i].number <= kHeaderSearchRows; ++i) {
        Layout layout;
        for (const XlsxCell& cell : sheet.rows[i].cells) {
            if (cell.kind != XlsxCell::Kind::Text)
                continue;
            const int role = RoleOf(cell.text);
            // The first cell of a role wins; a later column with the same header is ignored.
            if (role >= 0 && layout.column[role] < 0)
                layout.column[role] = cell.column;
        }
        // A row counts as the header only when it has a name column and some price column; the
        // first such row is taken.
        if (layout.column[RoleName] >= 0 && layout.HasPrice()) {
            layout.headerRow = static_cast<int>(i);
            return layout;
        }
    }
    return {};
}

// Column letters from a 0-based index: 0 gives A, 25 gives Z, 27 gives AB, taking (n - 1) % 26 as
// each letter from the right.
std::string ColumnName(int column)
{
    std::string name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

std::string TextOf(const XlsxRow& row, int column)
{
    if (column < 0)
        return {};
    const XlsxCell* cell = row.Cell(column);
    return cell ? statement::TrimmedText(cell->text) : std::string();
}

} // namespace

PriceRowsResult ReadPriceRows(const XlsxWorkbook& book)
{
    PriceRowsResult result;
    for (const XlsxSheet& sheet : book.sheets) {
        const Layout layout = FindHeader(sheet);
        if (layout.headerRow < 0)
            continue;
        ++result.sheetsRead;
        for (std::size_t i = static_cast<std::size_t>(layout.headerRow) + 1; i < sheet.rows.size(); ++i) {
            const XlsxRow& row = sheet.rows[i];
            const std::string where = "시트 '" + sheet.name + "' " + std::to_string(row.number) + "행";
            // A price cell: empty, "-" or blanks offer nothing; a number is the price; anything
            // else refuses the workbook.
            bool faulty = false;
            // Captures the row and the error list, so each call may add an error and mark the
            // whole row faulty.
            const auto price = [&](Role role) -> std::optional<long double> {
                if (layout.column[role] < 0)
                    return std::nullopt;
                const XlsxCell* cell = row.Cell(layout.column[role]);
                if (!cell)
                    return std::nullopt;
                if (cell->kind == XlsxCell::Kind::Number)
                    return static_cast<long double>(cell->number);
                const std::string text = statement::TrimmedText(cell->text);
                if (cell->kind == XlsxCell::Kind::Text && (text.empty() || text == "-"))
                    return std::nullopt;
                // Any cell other than a number, or a text that is blank or "-", lands here,
                // quoting at most 40 bytes of its text.
                result.errors.push_back(where + " " + ColumnName(layout.column[role]) + "열: 단가 칸에 숫자가 아닌 값 '" +
                                        text.substr(0, 40) + "'이(가) 있습니다");
                faulty = true;
                return std::nullopt;
            };
            // All four cells are read before the check, so every bad price cell of the row is
            // reported, not just the first.
            const std::optional<long double> unit = price(RolePrice);
            const std::optional<long double> material = price(RoleMaterial);
            const std::optional<long double> labour = price(RoleLabour);
            const std::optional<long double> expense = price(RoleExpense);
            if (faulty || (!unit && !material && !labour && !expense))
                continue;

            statement::SourceRow base;
            base.name = TextOf(row, layout.column[RoleName]);
            base.size = TextOf(row, layout.column[RoleSize]);
            base.unit = TextOf(row, layout.column[RoleUnit]);
            const std::string key = TextOf(row, layout.column[RoleKey]);
            if (!key.empty() && ParseLineKey(key, base.part, base.seq) && base.part[0] == 'T')
                continue; // a summary line of 총괄집계: it takes no price
            // A row with neither a parsed key nor a name has nothing to match against and is
            // dropped.
            if (base.part.empty() && base.name.empty())
                continue;

            // The offers of the row: the unit price, and the 재/노/경 prices (a split price when
            // 노무비 or 경비 is not 0, else the 재료비 as a unit price). Two different offers of one
            // row go to the review as a conflict.
            std::vector<std::pair<statement::PriceValue, std::string>> offers;
            if (unit) {
                statement::PriceValue v;
                v.unit = *unit;
                offers.push_back({v, "단가"});
            }
            if (material || labour || expense) {
                statement::PriceValue v;
                const long double m = material.value_or(0), l = labour.value_or(0), e = expense.value_or(0);
                // Example: 재료 1000 with 노무 0 and 경비 0 is a plain unit price of 1000; 재료 600 with
                // 노무 400 is a split price.
                if (l != 0 || e != 0) {
                    v.split = true;
                    v.material = m;
                    v.labour = l;
                    v.expense = e;
                } else {
                    v.unit = m;
                }
                // Example: 단가 1000 beside 재료 600 and 노무 400 has equal totals, so a single row
                // keeps the split shares in place of the unit offer; 단가 1000 beside 재료 1200 gives
                // two rows.
                if (offers.empty() || offers.front().first.Total() != v.Total())
                    offers.push_back({v, "재/노/경"});
                else
                    offers.front() = {v, "재/노/경"}; // the same price, entered as its shares
            }
            for (const auto& [value, label] : offers) {
                statement::SourceRow r = base;
                r.alternatives = {value};
                // The label is added only when one sheet row yields two rows, so the review can
                // tell them apart.
                r.source = offers.size() > 1 ? where + " " + label : where;
                result.rows.push_back(std::move(r));
            }
        }
    }
    if (result.sheetsRead == 0)
        result.errors.push_back("단가를 읽을 시트가 없습니다: 명칭(공종명, 품명)과 단가(재료비 단가, 노무비 단가, 경비 단가) "
                                "열 제목이 있는 행을 찾지 못했습니다");
    return result;
}

std::string JoinErrors(const std::vector<std::string>& errors)
{
    std::string text;
    // At most ten errors are listed: 13 errors give ten lines followed by "… 외 3건".
    for (std::size_t i = 0; i < errors.size() && i < 10; ++i)
        text += (i ? "\n" : "") + errors[i];
    if (errors.size() > 10)
        text += "\n… 외 " + std::to_string(errors.size() - 10) + "건";
    return text;
}

} // namespace exchange
