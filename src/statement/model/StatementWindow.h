#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// The statement panel's rows without the widget: one screen of N lines read from the bid table
// (filtered to the view and ordered by F_PS), the row records behind them, and the scrolling
// steps that shift rows and read one line instead of reloading the screen.
namespace statement {

// The column items of the statement grid, in the order of its layout.
enum class Item { Lvl, Name, Size, Qty, Unit, Price, Amount, Remark };
inline constexpr int kItemCount = 8;

// Cell texts of one row by item, CP949 bytes as the table holds them.
using RowCells = std::array<std::string, kItemCount>;

// What the panel keeps of the line shown in one row.
struct RowRecord {
    std::string key;       // F_PART + F_SEQ right-aligned in six: the index key
    std::string level;     // F_LVL as read
    std::string sequence;  // F_SEQ as text
    std::string part;      // F_PART as read
    std::string kindMark;  // "Y" for kinds 7, 8, 9 in views 2 and 3
    long double quantity = 0;
    long double headingQuantity = 0;
    std::string fixedMark; // F_3SW
    long double unitPrice = 0;
    long double amount = 0;
    std::string source;    // "BID" when the row holds a line
    std::uint32_t recno = 0;

    bool HoldsLine() const { return source == "BID"; }
};

// Indentation of a description in views 2 and 3: levels 2 to 9 get 1, 3, ... 15 blanks; levels 0
// and 1 and a level that is not a digit none.
int IndentOfLevel(const std::string& level);

// Level of a row as the cell drawing reads it from grid column 0: blanks cut, one trailing "*"
// removed, read as an integer; 0 when empty or not a number.
int LevelOfCell(const std::string& text);

// The row record and the cells of the table's current line in a view ("1", "2", "3"). `oneRow`
// gives the cells of a line read while scrolling by one line, which differ in the unit and
// quantity cells.
RowRecord RecordOfLine(const store::TOrvTable& table, const std::string& view);
RowCells CellsOfLine(const store::TOrvTable& table, const std::string& view, bool oneRow);

class StatementWindow {
public:
    // `rows` is N, the number of data rows (rows 1..N; row 0 is the grid's header).
    StatementWindow(store::TOrvTable& table, int rows);

    int Rows() const { return m_rows; }
    // A new N, for a window that now shows more or fewer rows; the rows are reloaded by the
    // caller (ReloadRows, LoadFromRecord).
    void SetRows(int rows);
    void SetView(const std::string& view) { m_view = view; }
    const std::string& View() const { return m_view; }

    const RowRecord& Record(int row) const { return m_records[static_cast<std::size_t>(row)]; }
    const RowCells& Cells(int row) const { return m_cells[static_cast<std::size_t>(row)]; }
    bool HoldsLine(int row) const { return row >= 1 && row <= m_rows && Record(row).HoldsLine(); }

    // Lines that pass the view's filter: the scroll bar's maximum.
    std::uint32_t LineCount() const { return m_lineCount; }

    // Fills rows from `firstRow` with the table's current line and those after it; rows left over
    // are blanked. The line count is asked once.
    void LoadRows(int firstRow = 1);
    void BlankRow(int row);

    // Scrolling at the edge rows. Each returns true when the rows changed.
    bool LineDown();  // one line below row N
    bool LineUp();    // one line above row 1
    bool PageDown();  // N lines on from row N, or the last line
    bool PageUp();    // N lines back from row 1, or the first line
    bool First();     // the first line in row 1
    bool Last();      // the last line in row 1

    // Positions through the scroll bar: the 1-based position of a row's line among the lines of
    // the view, and loading from the line at such a position (the first line for 0 or less).
    std::uint32_t PositionOfRow(int row);
    void LoadFromPosition(std::int64_t position);

    // Reloads the rows from the line of row 1 (from the first line when row 1 was blank or its line
    // is gone).
    void ReloadRows();
    // Loads from the line with this record number in row 1.
    void LoadFromRecord(std::uint32_t recno);

    // Puts the table on the line of a row; false for a blank row.
    bool GoToRow(int row);

private:
    void Fill(int row, bool oneRow);
    void ShiftUp();
    void ShiftDown();

    store::TOrvTable& m_table;
    int m_rows;
    std::string m_view = "3";
    std::uint32_t m_lineCount = 0;
    // N + 2 records, as the panel always kept them; rows 1..N are used.
    std::vector<RowRecord> m_records;
    std::vector<RowCells> m_cells;
};

} // namespace statement
