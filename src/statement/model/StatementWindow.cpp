/*
 * Keeps one screen of the statement panel without the widget: rows 1..N each hold a RowRecord and
 * its RowCells, read from the bid table's work area at its current position. LoadRows fills the
 * rows from the current line onward, and the page and position moves place the work area before
 * calling it. LineDown and LineUp instead shift the stored rows by one and read a single line with
 * the oneRow cell rules. GoToRow moves the table back to a row's line through the record number
 * kept in its RowRecord, so every scrolling step starts from what is on screen.
 */
#include "statement/model/StatementWindow.h"

#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include <algorithm>

namespace statement {
namespace {

std::string Field(const store::TOrvTable& table, const char* name)
{
    return table.Table().GetString(name);
}

long double Number(const store::TOrvTable& table, const char* name)
{
    return table.Table().GetFloat(name);
}

// "1" … "9999": the sequence number as the record set gives it as text.
std::string SequenceText(const store::TOrvTable& table)
{
    return GeneralNumberText(Number(table, store::F_SEQ));
}

// Views "2" and "3" are the detailed ones: they get the kind mark, the remark byte after the level
// and the indented description.
bool DetailView(const std::string& view)
{
    return view == "2" || view == "3";
}

store::WorkArea& Area(store::TOrvTable& table)
{
    return table.Table().Area();
}

} // namespace

// Only a single digit 2 to 9 after trimming counts: "4" gives 2*(4-2)+1 = 5 blanks, "9" gives 15,
// and "1", "10" or "A" give 0.
int IndentOfLevel(const std::string& level)
{
    const std::string t = TrimmedText(level);
    if (t.size() != 1 || t[0] < '2' || t[0] > '9')
        return 0;
    return 2 * (t[0] - '2') + 1;
}

// Examples: " 12* " reads as 12, "-3" as -3, "+3" as 3, "*" and "1a" as 0.
int LevelOfCell(const std::string& text)
{
    std::string t = TrimmedText(text);
    if (!t.empty() && t.back() == '*')
        t.pop_back();
    // At most nine characters keeps the value within nine digits, which an int holds without
    // overflow.
    if (t.empty() || t.size() > 9)
        return 0;
    int value = 0;
    std::size_t i = 0;
    // A leading sign is skipped here; only '-' makes the result negative at the end.
    const bool negative = t[0] == '-' || t[0] == '+';
    if (negative)
        i = 1;
    if (i == t.size())
        return 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return 0;
        value = value * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -value : value;
}

// Reads every value from the table's current line, so the caller must position the table first.
RowRecord RecordOfLine(const store::TOrvTable& table, const std::string& view)
{
    RowRecord r;
    r.part = Field(table, store::F_PART);
    r.sequence = SequenceText(table);
    // For part "A1" and sequence "12" the key is "A1" followed by "12" right-aligned in six.
    r.key = r.part + PadLeftTo(r.sequence, 6);
    r.level = Field(table, store::F_LVL);
    if (DetailView(view) && IsMarkedKind(ClassifyLine(table)))
        r.kindMark = "Y";
    r.quantity = Number(table, store::F_QQTY);
    r.headingQuantity = Number(table, store::F_TQTY);
    r.fixedMark = Field(table, store::F_3SW);
    r.unitPrice = Number(table, store::F_PRIC);
    r.amount = Number(table, store::F_COST);
    // This mark is what HoldsLine tests, so GoToRow and the scrolling steps treat the row as
    // holding a line.
    r.source = "BID";
    // The record number lets GoToRow and ReloadRows return to this line later.
    r.recno = table.Table().RecNo();
    return r;
}

RowCells CellsOfLine(const store::TOrvTable& table, const std::string& view, bool oneRow)
{
    RowCells cells;
    const std::string level = Field(table, store::F_LVL);
    const std::string remark = Field(table, store::F_REMK);
    auto& c = cells;
    // In views 2 and 3 the level cell also gets the remark's 12th byte, but only when the remark
    // is at least 12 bytes long.
    c[static_cast<int>(Item::Lvl)] = level;
    if (DetailView(view))
        c[static_cast<int>(Item::Lvl)] += remark.size() >= 12 ? remark.substr(11, 1) : std::string();

    // Detailed views replace the stored leading blanks with the indent of the line's level: level
    // "3" gives 3 blanks.
    std::string name = Field(table, store::F_DES);
    if (DetailView(view))
        name = std::string(static_cast<std::size_t>(IndentOfLevel(level)), ' ') + TrimmedText(name);
    c[static_cast<int>(Item::Name)] = name;
    c[static_cast<int>(Item::Size)] = Field(table, store::F_SIZE);
    c[static_cast<int>(Item::Price)] = GeneralNumberText(Number(table, store::F_PRIC));
    c[static_cast<int>(Item::Amount)] = GeneralNumberText(Number(table, store::F_COST));
    c[static_cast<int>(Item::Remark)] = Field(table, store::F_BIGO);

    const std::string unit = Field(table, store::F_QUNIT);
    const long double quantity = Number(table, store::F_QQTY);
    std::string& unitCell = c[static_cast<int>(Item::Unit)];
    std::string& qtyCell = c[static_cast<int>(Item::Qty)];
    if (oneRow) {
        // A line read while scrolling by one line: the unit as read; no quantity in the summary;
        // in the aggregation "1" for a line without quantity, else the grouped quantity.
        unitCell = unit;
        if (view == "1")
            qtyCell.clear();
        else if (view == "2")
            qtyCell = quantity == 0 ? "1" : FormatNumber(0, 0, quantity);
        else
            qtyCell = FormatNumber(0, 1, quantity);
    } else {
        // A full load blanks a unit that reads "0"; a line read while scrolling by one shows it as
        // read.
        unitCell = TrimmedText(unit) == "0" ? std::string() : unit;
        if (view == "1" || view == "2")
            qtyCell = "1";
        else
            qtyCell = FormatNumber(0, 1, quantity);
        if (view == "2") {
            // Every aggregation line reads as one lump sum.
            const std::string trimmed = TrimmedText(unit);
            unitCell = trimmed.empty() ? std::string("\xBD\xC4") : trimmed; // "식"
        }
    }
    return cells;
}

// Both vectors get N + 2 entries; index 0 is the header row and is never filled.
StatementWindow::StatementWindow(store::TOrvTable& table, int rows)
    : m_table(table), m_rows(rows), m_records(static_cast<std::size_t>(rows) + 2), m_cells(static_cast<std::size_t>(rows) + 2)
{
}

void StatementWindow::SetRows(int rows)
{
    // N is at least 1, so the edge rows 1 and N always exist.
    m_rows = std::max(1, rows);
    m_records.resize(static_cast<std::size_t>(m_rows) + 2);
    m_cells.resize(static_cast<std::size_t>(m_rows) + 2);
}

void StatementWindow::BlankRow(int row)
{
    m_records[static_cast<std::size_t>(row)] = RowRecord{};
    m_cells[static_cast<std::size_t>(row)] = RowCells{};
}

void StatementWindow::Fill(int row, bool oneRow)
{
    m_records[static_cast<std::size_t>(row)] = RecordOfLine(m_table, m_view);
    m_cells[static_cast<std::size_t>(row)] = CellsOfLine(m_table, m_view, oneRow);
}

// Starts at the work area's current record; rows before firstRow are left as they were.
void StatementWindow::LoadRows(int firstRow)
{
    store::WorkArea& area = Area(m_table);
    m_lineCount = area.Count();
    // With no line in the view every row is blanked at once.
    if (m_lineCount < 1)
        for (int row = 1; row <= m_rows; ++row)
            BlankRow(row);
    int row = firstRow;
    while (!area.Eof() && row <= m_rows) {
        Fill(row, false);
        ++row;
        area.Skip(1);
    }
    for (; row <= m_rows; ++row)
        BlankRow(row);
}

bool StatementWindow::GoToRow(int row)
{
    if (!HoldsLine(row))
        return false;
    Area(m_table).Go(Record(row).recno);
    return true;
}

void StatementWindow::ShiftUp()
{
    for (int row = 1; row < m_rows; ++row) {
        m_records[static_cast<std::size_t>(row)] = std::move(m_records[static_cast<std::size_t>(row + 1)]);
        m_cells[static_cast<std::size_t>(row)] = std::move(m_cells[static_cast<std::size_t>(row + 1)]);
    }
}

void StatementWindow::ShiftDown()
{
    for (int row = m_rows; row > 1; --row) {
        m_records[static_cast<std::size_t>(row)] = std::move(m_records[static_cast<std::size_t>(row - 1)]);
        m_cells[static_cast<std::size_t>(row)] = std::move(m_cells[static_cast<std::size_t>(row - 1)]);
    }
}

bool StatementWindow::LineDown()
{
    // Starts from row N's line; when row N is blank, or that line is the last, the rows stay as
    // they are and false is returned.
    if (!GoToRow(m_rows))
        return false;
    store::WorkArea& area = Area(m_table);
    area.Skip(1);
    if (area.Eof())
        return false;
    ShiftUp();
    // Only the new bottom row is read, with the one-line cell rules.
    Fill(m_rows, true);
    return true;
}

bool StatementWindow::LineUp()
{
    if (!GoToRow(1))
        return false;
    store::WorkArea& area = Area(m_table);
    area.Skip(-1);
    if (area.Bof())
        return false;
    ShiftDown();
    Fill(1, true);
    return true;
}

bool StatementWindow::PageDown()
{
    if (!GoToRow(m_rows))
        return false;
    store::WorkArea& area = Area(m_table);
    area.Skip(m_rows);
    if (area.Eof())
        area.GoBottom();
    LoadRows(1);
    return true;
}

bool StatementWindow::PageUp()
{
    if (!GoToRow(1))
        return false;
    // Starts from row 1's line, so a blank row 1 leaves the screen unchanged.
    Area(m_table).Skip(-m_rows);
    LoadRows(1);
    return true;
}

bool StatementWindow::First()
{
    Area(m_table).GoTop();
    LoadRows(1);
    return true;
}

bool StatementWindow::Last()
{
    Area(m_table).GoBottom();
    LoadRows(1);
    return true;
}

// 0 for a blank row; otherwise the table is left on that row's line.
std::uint32_t StatementWindow::PositionOfRow(int row)
{
    if (!GoToRow(row))
        return 0;
    return Area(m_table).VisiblePosition();
}

void StatementWindow::LoadFromPosition(std::int64_t position)
{
    // Positions above UINT32_MAX are clamped to it; a position past the last line loads from the
    // last line.
    store::WorkArea& area = Area(m_table);
    if (position <= 0)
        area.GoTop();
    else
        area.GoVisible(static_cast<std::uint32_t>(std::min<std::int64_t>(position, UINT32_MAX)));
    if (area.Eof())
        area.GoBottom();
    LoadRows(1);
}

void StatementWindow::ReloadRows()
{
    // A blank row 1 has recno 0, which LoadFromRecord takes as the first line.
    LoadFromRecord(Record(1).recno);
}

void StatementWindow::LoadFromRecord(std::uint32_t recno)
{
    store::WorkArea& area = Area(m_table);
    // Record number 0 means no line and loads from the top; a record that leaves the area at Eof
    // also falls back to the top.
    if (recno == 0) {
        area.GoTop();
    } else {
        area.Go(recno);
        if (area.Eof())
            area.GoTop();
    }
    LoadRows(1);
}

} // namespace statement
