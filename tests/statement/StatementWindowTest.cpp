/*
 * Drives StatementWindow, a panel of fixed-height rows over the filtered bid table, and the free
 * functions that turn the current table line into cells and a row record. Each fixture test builds
 * a table through BidTableTest, applies a view filter with Show, and then checks what the rows
 * hold after scrolling, reloading or jumping to a position. Row contents are read in two ways:
 * Record gives the sequence and record number, and Cells gives the shown text. This lets a
 * scrolled window be compared with a freshly loaded one.
 */
#include "BidFixture.h"

#include "statement/model/LineKind.h"
#include "statement/model/StatementWindow.h"

#include <functional>

using namespace statement;

namespace {

// Adds to BidTableTest a panel-style load and a builder for a compound project; every window here
// is built with eight rows.
class StatementWindowTest : public BidTableTest {
protected:
    // Shows a view of part `part` the way the panel loads it: filter, first line, rows.
    void Show(StatementWindow& window, const std::string& view, const std::string& part)
    {
        // The steps follow the panel's order: filter the table, name the view, move to the top,
        // then load. Row 1 therefore starts at the first line the filter passes.
        ASSERT_TRUE(m_table.Apollo().Query(ViewFilterText(view, part, m_projectType)));
        window.SetView(view);
        m_table.Apollo().GoTop();
        window.LoadRows();
    }

    // Gathers the sequence text of rows 1 to Rows(); blank rows give an empty string, as the
    // expected vectors show.
    static std::vector<std::string> Sequences(const StatementWindow& w)
    {
        std::vector<std::string> s;
        for (int row = 1; row <= w.Rows(); ++row)
            s.push_back(w.Record(row).sequence);
        return s;
    }

    // A compound project: summary lines T1, T2 and `count` lines in each of U1 and U2.
    void BuildCompound(int count)
    {
        std::vector<BidLine> lines{{.part = "T1", .seq = 1, .level = "1"}, {.part = "T2", .seq = 2, .level = "1"}};
        // Every third line from 1 (1, 4, 7, ...) is a level-1 line with no quantity; the others
        // are level 2 with quantity 1.
        for (const char* part : {"U1", "U2"})
            for (int i = 1; i <= count; ++i)
                lines.push_back({.part = part, .seq = i, .level = i % 3 == 1 ? "1" : "2", .qqty = i % 3 == 1 ? 0.0 : 1.0});
        Build(lines, "2");
    }
};

} // namespace

TEST(StatementWindowText, LevelsOfCellsAndIndentation)
{
    // LevelOfCell reads the number in the cell, ignoring surrounding blanks and a trailing mark.
    // Empty, mark-only or non-numeric text gives 0.
    const std::pair<const char*, int> levels[] = {{"2*", 2}, {" 4 ", 4}, {"", 0}, {"*", 0}, {"a", 0}, {"0", 0}, {"12", 12}};
    for (auto [text, level] : levels)
        EXPECT_EQ(LevelOfCell(text), level) << text;
    // IndentOfLevel gives the blanks put before a name: levels 0 and 1 get none, 2 gets 1, 4 gets
    // 5 and 9 gets 15, and non-numeric text gets 0. Level 4's five blanks reappear before the
    // names in CellsOfEachView.
    const std::pair<const char*, int> indents[] = {{"0", 0}, {"1", 0}, {"2", 1}, {"4", 5}, {"9", 15}, {" ", 0}, {"x", 0}};
    for (auto [level, blanks] : indents)
        EXPECT_EQ(IndentOfLevel(level), blanks) << level;
}

TEST_F(StatementWindowTest, CellsOfEachView)
{
    // 철근 in CP949; unit "0" shows empty; unit blank in view 2 reads 식.
    const std::string rebar = "\xC3\xB6\xB1\xD9";
    // Three U1 lines: a level-3 line, a priced level-4 line whose remark ends in "*", and a
    // level-4 line with no quantity and unit M3. GoLine(1) and GoLine(2) below reach the second
    // and third lines.
    Build({{.part = "U1", .seq = 1, .level = "3"},
           {.part = "U1", .seq = 2, .level = "4", .qqty = 1234.5, .pric = 1000, .cost = 1234500, .unit = "0",
            .des = rebar, .remk = "           *"},
           {.part = "U1", .seq = 3, .level = "4", .qqty = 0, .unit = "M3"}},
          "2");
    struct Case {
        const char* view;
        bool oneRow;
        int line;
        RowCells cells;
    };
    // In view 1 a name is padded on the right to 40 bytes, the four-byte rebar text plus 36
    // blanks. Views 2 and 3 instead indent it by IndentOfLevel(4) = 5 blanks.
    const std::string pad36(36, ' ');
    const std::string blank40(40, ' ');
    // One case per view, line and one-row mode. The remark mark shows as "4*" in views 2 and 3 but
    // not in view 1. One-row mode pads the unit to six characters, so "M3" becomes "M3    ".
    const Case cases[] = {
        {"3", false, 1, {"4*", "     " + rebar, blank40, "1,234.5", "", "1000", "1234500", "        "}},
        {"3", true, 1, {"4*", "     " + rebar, blank40, "1,234.5", "0     ", "1000", "1234500", "        "}},
        {"2", false, 1, {"4*", "     " + rebar, blank40, "1", "0", "1000", "1234500", "        "}},
        {"2", true, 1, {"4*", "     " + rebar, blank40, "1,234.5", "0     ", "1000", "1234500", "        "}},
        {"2", false, 2, {"4 ", "     U1:3", blank40, "1", "M3", "0", "0", "        "}},
        {"2", true, 2, {"4 ", "     U1:3", blank40, "1", "M3    ", "0", "0", "        "}},
        {"1", false, 1, {"4", rebar + pad36, blank40, "1", "", "1000", "1234500", "        "}},
        {"1", true, 1, {"4", rebar + pad36, blank40, "", "0     ", "1000", "1234500", "        "}},
        {"3", false, 2, {"4 ", "     U1:3", blank40, "", "M3    ", "0", "0", "        "}},
    };
    for (const Case& c : cases) {
        GoLine(static_cast<std::size_t>(c.line));
        const RowCells cells = CellsOfLine(m_table, c.view, c.oneRow);
        // Each of the kItemCount items is compared on its own, so a failure names the item.
        for (int item = 0; item < kItemCount; ++item)
            EXPECT_EQ(cells[static_cast<std::size_t>(item)], c.cells[static_cast<std::size_t>(item)])
                << "view " << c.view << (c.oneRow ? " one row" : "") << " line " << c.line << " item " << item;
    }

    // The record: key, kind mark of a line without quantity in views 2 and 3 only.
    GoLine(2);
    // The third line has quantity 0. Its key puts the part first and the sequence right-aligned
    // after blanks.
    const RowRecord empty = RecordOfLine(m_table, "3");
    EXPECT_EQ(empty.key, "U1     3");
    EXPECT_EQ(empty.kindMark, "Y");
    EXPECT_EQ(RecordOfLine(m_table, "1").kindMark, "");
    GoLine(1);
    const RowRecord item = RecordOfLine(m_table, "3");
    EXPECT_EQ(item.kindMark, "");
    // The priced line is record 2 and holds a line; it has a quantity, so it gets no kind mark.
    EXPECT_EQ(item.recno, 2u);
    EXPECT_TRUE(item.HoldsLine());
}

TEST_F(StatementWindowTest, ShortStatementFillsTheFirstRowsAndBlanksTheRest)
{
    // Part "2" in view 3 shows the five lines of one sub-work and leaves rows 6 to 8 blank.
    BuildCompound(5);
    StatementWindow window(m_table, 8);
    Show(window, "3", "2");
    EXPECT_EQ(window.LineCount(), 5u);
    EXPECT_EQ(Sequences(window), (std::vector<std::string>{"1", "2", "3", "4", "5", "", "", ""}));
    EXPECT_FALSE(window.LineDown()); // row N is blank
    EXPECT_FALSE(window.LineUp());   // nothing before the first line
    // PageDown also returns false when every line already fits in the rows.
    EXPECT_FALSE(window.PageDown());

    // View 1 shows only two lines here, sequences 1 and 2. The window keeps its eight rows and
    // blanks the other six.
    Show(window, "1", "1");
    EXPECT_EQ(Sequences(window), (std::vector<std::string>{"1", "2", "", "", "", "", "", ""}));
    // A part with no lines: the filter is swapped without calling SetView, and LoadRows finds
    // nothing. LineCount is then 0 and row 1 holds no line.
    ASSERT_TRUE(m_table.Apollo().Query(ViewFilterText("3", "7", m_projectType)));
    window.LoadRows();
    EXPECT_EQ(window.LineCount(), 0u);
    EXPECT_FALSE(window.HoldsLine(1));
}

TEST_F(StatementWindowTest, ScrollingALongStatement)
{
    // Thirty lines in each U part, so eight rows cover only part of the view.
    BuildCompound(30);
    StatementWindow window(m_table, 8);
    Show(window, "3", "2");
    EXPECT_EQ(window.LineCount(), 30u);

    struct Step {
        const char* what;
        std::function<bool()> act;
        bool changed;
        const char* first; // sequence in row 1 afterwards
        const char* last;  // sequence in row N afterwards
    };
    const Step steps[] = {
        {"line up at the top", [&] { return window.LineUp(); }, false, "1", "8"},
        {"line down", [&] { return window.LineDown(); }, true, "2", "9"},
        {"line down", [&] { return window.LineDown(); }, true, "3", "10"},
        {"page down", [&] { return window.PageDown(); }, true, "18", "25"},
        {"page down past the end", [&] { return window.PageDown(); }, true, "30", ""},
        {"page up", [&] { return window.PageUp(); }, true, "22", "29"},
        {"line down to the end", [&] { return window.LineDown(); }, true, "23", "30"},
        {"line down at the end", [&] { return window.LineDown(); }, false, "23", "30"},
        {"line up", [&] { return window.LineUp(); }, true, "22", "29"},
        {"first", [&] { return window.First(); }, true, "1", "8"},
        {"page up at the top", [&] { return window.PageUp(); }, true, "1", "8"},
        {"last", [&] { return window.Last(); }, true, "30", ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.act(), s.changed) << s.what;
        EXPECT_EQ(window.Record(1).sequence, s.first) << s.what;
        EXPECT_EQ(window.Record(8).sequence, s.last) << s.what;
        // Rows shifted by one line match a fresh load from the same first line.
        if (window.HoldsLine(1)) {
            // Row 2 is saved before the reload so the shifted contents can be set against freshly
            // loaded ones; only the Name item is compared.
            const RowCells row2 = window.Cells(2);
            window.ReloadRows();
            EXPECT_EQ(window.Cells(2)[static_cast<int>(Item::Name)], row2[static_cast<int>(Item::Name)]) << s.what;
        }
    }
}

TEST_F(StatementWindowTest, ReloadKeepsTheFirstRowAndPositionsFollowTheView)
{
    BuildCompound(30);
    StatementWindow window(m_table, 8);
    Show(window, "3", "2");
    window.PageDown();
    const std::uint32_t first = window.Record(1).recno;

    // A price written elsewhere shows after the reload, in the same place.
    m_table.Table().Area().Go(window.Record(3).recno);
    // The price is written straight through the table, not through the window, and posted before
    // the reload.
    m_table.Table().SetFloat("F_PRIC", 777);
    m_table.Table().Post();
    window.ReloadRows();
    EXPECT_EQ(window.Record(1).recno, first);
    EXPECT_EQ(window.Cells(3)[static_cast<int>(Item::Price)], "777");

    // Positions count the lines of the view, not of the table.
    EXPECT_EQ(window.PositionOfRow(1), 16u);
    window.LoadFromPosition(20);
    EXPECT_EQ(window.Record(1).sequence, "20");
    window.LoadFromPosition(0);
    EXPECT_EQ(window.Record(1).sequence, "1");
    window.LoadFromPosition(99);
    EXPECT_EQ(window.Record(1).sequence, "30");

    // The aggregation view counts only its own lines.
    for (int seq : {4, 10}) {
        m_table.Table().Area().Go(static_cast<std::uint32_t>(2 + 30 + seq));
        m_table.Table().SetString("F_REMK", "           *");
        m_table.Table().Post();
    }
    Show(window, "2", "2");
    EXPECT_EQ(window.LineCount(), 2u);
    EXPECT_EQ(window.PositionOfRow(2), 2u);
    EXPECT_EQ(window.Record(2).sequence, "10");
}
