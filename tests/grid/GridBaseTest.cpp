// The grid base and the string grid: storage, shape errors, the order of its steps, keyboard,
// the editor-mode flag, mouse sizing and moving, edge scrolling and painting.
#include "GridTestSupport.h"

#include "grid/EInvalidGridOperation.h"
#include "grid/EStringSparseListError.h"
#include "grid/GridMessages.h"
#include "grid/TInplaceEdit.h"
#include "grid/TKW_StringGrid.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace grid;
using gridtest::TestWindow;

namespace {

// A string grid that writes its overridable notifications and its events into one log, so that a
// test sees their order.
class LoggingGrid : public TKW_StringGrid {
public:
    // The move callbacks are assigned here while the size notifications are overridden below, so
    // both kinds land in one log in the order the grid raises them.
    explicit LoggingGrid(QWidget* parent = nullptr) : TKW_StringGrid(parent)
    {
        OnColumnMoved = [this](TKwCustomGrid*, int from, int to) {
            log.push_back("OnColumnMoved " + std::to_string(from) + " " + std::to_string(to));
        };
        OnRowMoved = [this](TKwCustomGrid*, int from, int to) {
            log.push_back("OnRowMoved " + std::to_string(from) + " " + std::to_string(to));
        };
    }

    std::vector<std::string> log;

protected:
    // The base runs first, so the override keeps the grid's own handling and merely records the
    // call.
    void ColWidthsChanged() override
    {
        TKW_StringGrid::ColWidthsChanged();
        log.push_back("ColWidthsChanged");
    }
    void RowHeightsChanged() override
    {
        TKW_StringGrid::RowHeightsChanged();
        log.push_back("RowHeightsChanged");
    }
};

// Builds a move event that carries the held buttons, as a drag needs, and delivers it
// synchronously through sendEvent.
void SendMouseMove(QWidget* target, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
}

QPoint Center(const QRect& r)
{
    return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

TEST(GridBase, UnwrittenCellsReadEmptyAndOnlyWrittenRowsAreStored)
{
    TKW_StringGrid grid;
    grid.SetRowCount(100000);
    // Reading a cell of a row never written gives an empty string and stores nothing.
    EXPECT_EQ(grid.Cells(4, 99999), QString());
    EXPECT_EQ(grid.StoredRowCount(), 0);
    grid.SetCells(2, 70000, "철근");
    EXPECT_EQ(grid.Cells(2, 70000), "철근");
    EXPECT_EQ(grid.StoredRowCount(), 1);
    // Writing the empty string to the only written cell of a row takes the row out of storage
    // again.
    grid.SetCells(2, 70000, "");
    EXPECT_EQ(grid.StoredRowCount(), 0);
    // Shrinking the grid drops the cells outside it: growing again shows empty cells.
    grid.SetCells(1, 9, "x");
    grid.SetRowCount(5);
    grid.SetRowCount(20);
    EXPECT_EQ(grid.Cells(1, 9), QString());
}

TEST(GridBase, ErrorsCarryTheirExactMessages)
{
    struct Case {
        const char* name;
        std::function<void(TKW_StringGrid&)> op;
        std::string message;
    };
    // A default grid has 5 columns with one fixed column, as checked at the end, so column index 5
    // is one past the last.
    const Case cases[] = {
        {"cell column", [](TKW_StringGrid& g) { (void)g.Cells(5, 0); }, kGridIndexOutOfRange},
        {"cell row", [](TKW_StringGrid& g) { g.SetCells(0, -1, "x"); }, kGridIndexOutOfRange},
        {"width", [](TKW_StringGrid& g) { g.SetColWidths(5, 10); }, kGridIndexOutOfRange},
        {"height", [](TKW_StringGrid& g) { (void)g.RowHeights(-1); }, kGridIndexOutOfRange},
        {"move", [](TKW_StringGrid& g) { g.MoveColumn(0, 5); }, kGridIndexOutOfRange},
        {"current cell", [](TKW_StringGrid& g) { g.SetCol(5); }, kGridIndexOutOfRange},
        {"negative fixed columns", [](TKW_StringGrid& g) { g.SetFixedCols(-1); }, kGridIndexOutOfRange},
        {"negative fixed rows", [](TKW_StringGrid& g) { g.SetFixedRows(-1); }, kGridIndexOutOfRange},
        {"fixed columns", [](TKW_StringGrid& g) { g.SetFixedCols(5); },
         "Fixed column count must be less than column count"},
        {"fixed rows", [](TKW_StringGrid& g) { g.SetFixedRows(7); }, "Fixed row count must be less than row count"},
        {"too large", [](TKW_StringGrid& g) { g.SetRowCount(kMaxGridExtent + 1); }, "Grid too large for operation"},
        {"delete the only row",
         [](TKW_StringGrid& g) {
             // The fixed row goes first, otherwise the row count could not drop to 1; deleting
             // that last row would leave none.
             g.SetFixedRows(0);
             g.SetRowCount(1);
             g.DeleteRow(0);
         },
         "Too many rows or columns deleted"},
        {"insert into a row list", [](TKW_StringGrid& g) { g.Rows(1).Insert(0, "x"); },
         "Cannot insert or delete rows from grid"},
        {"delete from a column list", [](TKW_StringGrid& g) { g.Cols(1).Delete(0); },
         "Cannot insert or delete rows from grid"},
        {"object on an empty cell", [](TKW_StringGrid& g) { g.SetObjects(1, 1, QVariant(7)); },
         "PutObject to undefined item"},
    };
    for (const Case& c : cases) {
        TKW_StringGrid grid;
        // Every error is caught as std::runtime_error, so subclasses count too, and its text must
        // match exactly.
        try {
            c.op(grid);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
    // A failed shape change leaves the grid as it was.
    TKW_StringGrid grid;
    // The refused count leaves the grid with its 1 fixed column of 5.
    EXPECT_THROW(grid.SetFixedCols(5), EInvalidGridOperation);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.ColCount(), 5);
}

TEST(GridBase, DefaultRowHeightDiscardsEveryIndividualHeight)
{
    LoggingGrid grid;
    grid.SetRowHeights(0, 18);
    grid.SetRowHeights(3, 40);
    // Clears the notifications of the two individual heights, so only what the default itself
    // raises is checked.
    grid.log.clear();
    grid.SetDefaultRowHeight(20);
    EXPECT_FALSE(grid.HasRowHeights());
    for (int row = 0; row < grid.RowCount(); ++row)
        EXPECT_EQ(grid.RowHeights(row), 20) << "row " << row;
    // One notification for the whole change, not one per row.
    EXPECT_EQ(grid.log, std::vector<std::string>{"RowHeightsChanged"});
}

// The strings and the width travel with the column; the owner hears of the move first, then of
// the widths.
TEST(GridBase, MovedColumnCarriesWidthAndStringsThenNotifiesWidths)
{
    LoggingGrid grid;
    grid.SetColCount(8);
    for (int col = 0; col < 8; ++col) {
        grid.SetColWidths(col, 10 + col);
        grid.SetCells(col, 0, QString("h%1").arg(col));
        grid.SetCells(col, 3, QString("c%1").arg(col));
    }
    grid.log.clear();
    // Column 6 is moved to index 2, so columns 2 to 5 shift one place right; expectedOrder gives
    // the original column now at each index.
    grid.MoveColumn(6, 2);

    const int expectedOrder[] = {0, 1, 6, 2, 3, 4, 5, 7};
    for (int col = 0; col < 8; ++col) {
        const int from = expectedOrder[col];
        EXPECT_EQ(grid.ColWidths(col), 10 + from) << "column " << col;
        EXPECT_EQ(grid.Cells(col, 0), QString("h%1").arg(from)) << "column " << col;
        EXPECT_EQ(grid.Cells(col, 3), QString("c%1").arg(from)) << "column " << col;
    }
    EXPECT_EQ(grid.log, (std::vector<std::string>{"OnColumnMoved 6 2", "ColWidthsChanged"}));
}

TEST(GridBase, DeleteRowMovesTheRowToTheEndAndDropsIt)
{
    LoggingGrid grid;
    grid.SetRowCount(6);
    for (int row = 1; row < 6; ++row)
        grid.SetCells(1, row, QString("r%1").arg(row));
    grid.log.clear();
    // The grid has 6 rows, so row 2 is moved to the last index, 5, before the count drops: the
    // notification therefore names 5.
    grid.DeleteRow(2);
    EXPECT_EQ(grid.RowCount(), 5);
    // Row 0 of column 1 was never written, and r2 has left the list.
    EXPECT_EQ(grid.Cols(1).ToStringList(), (QStringList{"", "r1", "r3", "r4", "r5"}));
    EXPECT_EQ(grid.log, (std::vector<std::string>{"OnRowMoved 2 5", "RowHeightsChanged"}));
}

TEST(GridBase, RowListsReplaceCellByCellWithTheirObjects)
{
    TKW_StringGrid grid;
    grid.SetCells(0, 1, "a");
    grid.SetCells(1, 1, "b");
    grid.SetObjects(1, 1, QVariant(11));
    grid.SetCells(1, 1, "");  // the object keeps the cell
    grid.SetCells(4, 2, "kept");

    // Assigning one row list to another copies cell by cell, objects included, over all five
    // columns.
    grid.Rows(2) = grid.Rows(1);
    // Row 2's "kept" in column 4 is replaced by row 1's empty cell, because the source supplies
    // every column.
    EXPECT_EQ(grid.Rows(2).ToStringList(), (QStringList{"a", "", "", "", ""}));
    EXPECT_EQ(grid.Objects(1, 2).toInt(), 11);

    grid.SetCells(4, 3, "kept");
    // A plain list of two strings replaces only the first two cells; column 4 keeps its text.
    grid.Rows(3) = QStringList{"x", "y"};
    EXPECT_EQ(grid.Rows(3).ToStringList(), (QStringList{"x", "y", "", "", "kept"}));
}

// What the base does with each key, from the current cell (2, 3) of a 6 x 12 grid with one fixed
// row and one fixed column.
TEST(GridBase, KeyboardMovesTheCurrentCellAsTheBaseDefines)
{
    struct Case {
        const char* name;
        TGridOptions extraOptions;
        int key;
        Qt::KeyboardModifiers modifiers;
        int col;
        int row;
    };
    // Home, End and their Ctrl forms leave the cell where it is; with goRowSelect the current
    // column reads as 1, the first non-fixed one, and Right and Left step rows.
    const Case cases[] = {
        {"Down", {}, Qt::Key_Down, Qt::NoModifier, 2, 4},
        {"Up", {}, Qt::Key_Up, Qt::NoModifier, 2, 2},
        {"Right", {}, Qt::Key_Right, Qt::NoModifier, 3, 3},
        {"Left", {}, Qt::Key_Left, Qt::NoModifier, 1, 3},
        {"Right in row select goes down", goRowSelect, Qt::Key_Right, Qt::NoModifier, 1, 4},
        {"Left in row select goes up", goRowSelect, Qt::Key_Left, Qt::NoModifier, 1, 2},
        {"Ctrl+Page Up to the top row in view", {}, Qt::Key_PageUp, Qt::ControlModifier, 2, 1},
        {"Ctrl+Down scrolls only", {}, Qt::Key_Down, Qt::ControlModifier, 2, 3},
        {"Tab without goTabs does nothing", {}, Qt::Key_Tab, Qt::NoModifier, 2, 3},
        {"Tab with goTabs", goTabs, Qt::Key_Tab, Qt::NoModifier, 3, 3},
        {"Home", {}, Qt::Key_Home, Qt::NoModifier, 2, 3},
        {"End", {}, Qt::Key_End, Qt::NoModifier, 2, 3},
        {"Ctrl+Home", {}, Qt::Key_Home, Qt::ControlModifier, 2, 3},
        {"Ctrl+End", {}, Qt::Key_End, Qt::ControlModifier, 2, 3},
        {"F2", goEditing, Qt::Key_F2, Qt::NoModifier, 2, 3},
    };
    for (const Case& c : cases) {
        TestWindow window;
        auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
        ASSERT_TRUE(window.ShowActive());
        grid->SetColCount(6);
        grid->SetRowCount(12);
        grid->SetOptions(grid->Options() | c.extraOptions);
        grid->SetCol(2);
        grid->SetRow(3);
        grid->setFocus();
        // The view position is kept so that every case also requires that no key scrolled the
        // grid.
        const int leftCol = grid->LeftCol();
        const int topRow = grid->TopRow();
        int seenKey = -1;
        // OnKeyDown must receive every key, even those the base then ignores, such as Tab without
        // goTabs.
        grid->OnKeyDown = [&](TKwCustomGrid*, int& key, TShiftState) { seenKey = key; };

        QTest::keyClick(grid, static_cast<Qt::Key>(c.key), c.modifiers);

        EXPECT_EQ(seenKey, c.key) << c.name;
        EXPECT_EQ(grid->Col(), c.col) << c.name;
        EXPECT_EQ(grid->Row(), c.row) << c.name;
        EXPECT_EQ(grid->LeftCol(), leftCol) << c.name;
        EXPECT_EQ(grid->TopRow(), topRow) << c.name;
        EXPECT_FALSE(grid->EditorMode()) << c.name;
    }
}

TEST(GridBase, PageDownMovesByTheRowsInViewAndScrolls)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
    ASSERT_TRUE(window.ShowActive(300, 200));
    grid->SetRowCount(100);
    grid->setFocus();
    // The rows that fit depend on the 300 by 200 window; more than one is needed for the step to
    // differ from Down.
    const int page = grid->VisibleRowCount();
    ASSERT_GT(page, 1);
    QTest::keyClick(grid, Qt::Key_PageDown);
    // From row 1, Page Down moves page rows on and makes the new row the top one.
    EXPECT_EQ(grid->Row(), 1 + page);
    EXPECT_EQ(grid->TopRow(), 1 + page);
    const QRect current = grid->CellRect(grid->Col(), grid->Row());
    // The new current cell lies in view.
    EXPECT_FALSE(current.isEmpty());
}

// A row made current before the window is shown must not scroll the rows above it away: the
// grid has no size yet. A view that grows shows the rows it scrolled past again.
TEST(GridBase, RowsAboveTheCurrentOneStayInViewWhenTheGridAppearsOrGrows)
{
    for (const int height : {600, 200}) {
        // Created inside its window, as a panel creates it: until shown it has a child's small
        // default size.
        TestWindow window;
        auto* grid = new TKW_StringGrid(&window);
        window.layout()->addWidget(grid);
        grid->SetRowCount(22);
        grid->SetRow(6);
        ASSERT_TRUE(window.ShowActive(400, height));
        // Row 6 fits in both window heights, so showing the window must not scroll past row 1.
        EXPECT_EQ(grid->TopRow(), 1) << "height " << height;
        EXPECT_FALSE(grid->CellRect(1, 6).isEmpty()) << "height " << height;
    }

    TestWindow window;
    auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
    grid->SetRowCount(22);
    ASSERT_TRUE(window.ShowActive(400, 150));
    // In a 150 pixel view, making row 21 current scrolls the rows above it out.
    grid->SetRow(21);
    ASSERT_GT(grid->TopRow(), 1);
    window.resize(400, 700);
    // The resize reaches the grid asynchronously, so the test waits for the viewport to grow
    // before checking that row 1 is back on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->viewport()->height() > 600; }));
    EXPECT_EQ(grid->TopRow(), 1);
}

// The editor-mode flag: Enter toggles it after OnKeyPress has seen the key, also where no editor
// can appear; leaving the grid clears it.
TEST(GridBase, EnterTogglesTheEditorModeFlag)
{
    struct Case {
        const char* name;
        TGridOptions options;
        int enters;
        bool expectedMode;
        std::vector<bool> expectedEvents;
        bool editorVisible;
    };
    const TGridOptions lines = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
    const Case cases[] = {
        {"no editing, one Enter", lines, 1, true, {true}, false},
        {"no editing, two Enters", lines, 2, false, {true, false}, false},
        {"row select with editing", lines | goEditing | goRowSelect, 1, true, {true}, false},
        {"editing shows the editor", lines | goEditing, 1, true, {true}, true},
        {"editing, Enter again hides it", lines | goEditing, 2, false, {true, false}, false},
        {"always-shown editor ignores Enter", lines | goEditing | goAlwaysShowEditor, 2, true, {true}, true},
    };
    for (const Case& c : cases) {
        TestWindow window;
        auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
        ASSERT_TRUE(window.ShowActive());
        grid->SetCells(1, 1, "abc");
        std::vector<bool> events;
        grid->OnEditModeCh = [&](TKwCustomGrid*, bool mode) { events.push_back(mode); };
        std::vector<bool> modeSeenByKeyPress;
        grid->OnKeyPress = [&](TKwCustomGrid* g, QChar& key) {
            // 13 is the carriage return that Qt::Key_Return yields as text.
            if (key.unicode() == 13)
                modeSeenByKeyPress.push_back(g->EditorMode());
        };
        // The Qt signal must fire exactly as often as the OnEditModeCh callback.
        QSignalSpy spy(grid, &TKwCustomGrid::editModeChanged);
        grid->SetOptions(c.options);
        grid->setFocus();

        for (int i = 0; i < c.enters; ++i) {
            // An open editor takes the focus, so each Enter goes to whichever widget holds it now.
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target, Qt::Key_Return);
        }

        EXPECT_EQ(grid->EditorMode(), c.expectedMode) << c.name;
        EXPECT_EQ(events, c.expectedEvents) << c.name;
        EXPECT_EQ(spy.count(), static_cast<int>(c.expectedEvents.size())) << c.name;
        // InplaceEditor may return null until an editor has been created, hence the check before
        // isVisible.
        const bool visible = grid->InplaceEditor() && grid->InplaceEditor()->isVisible();
        EXPECT_EQ(visible, c.editorVisible) << c.name;
        if (c.editorVisible) {
            EXPECT_EQ(grid->InplaceEditor()->text(), "abc") << c.name;
        }
        // OnKeyPress sees Enter before the flag changes (the always-shown editor takes Enter
        // itself without toggling).
        if (!c.options.testFlag(goAlwaysShowEditor)) {
            ASSERT_EQ(modeSeenByKeyPress.size(), static_cast<std::size_t>(c.enters)) << c.name;
            EXPECT_FALSE(modeSeenByKeyPress.front()) << c.name;
        }
    }
}

TEST(GridBase, LeavingTheGridEndsTheEditorMode)
{
    for (const bool editing : {false, true}) {
        TestWindow window;
        auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
        auto* other = window.Add(std::make_unique<QLineEdit>());
        ASSERT_TRUE(window.ShowActive());
        if (editing)
            grid->SetOptions(grid->Options() | goEditing);
        std::vector<bool> events;
        grid->OnEditModeCh = [&](TKwCustomGrid*, bool mode) { events.push_back(mode); };
        grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(grid->EditorMode());
        // Focus moving to another widget in the window clears the flag and raises a second event
        // with false.
        other->setFocus();
        EXPECT_FALSE(grid->EditorMode()) << "editing " << editing;
        EXPECT_EQ(events, (std::vector<bool>{true, false})) << "editing " << editing;
    }
}

TEST(GridBase, TypedCharacterOpensTheEditorButABlankDoesNot)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
    ASSERT_TRUE(window.ShowActive());
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(1, 1, "old");
    std::vector<std::string> edits;
    grid->OnSetEditText = [&](TKwCustomGrid*, int col, int row, const QString& value) {
        edits.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + value.toStdString());
    };
    grid->setFocus();

    // A blank neither opens the editor nor touches the cell.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "old");

    // keyClicks goes to the focused widget; the first character opens the editor and replaces
    // "old" rather than appending to it.
    QTest::keyClicks(QApplication::focusWidget(), "7x");
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_TRUE(grid->InplaceEditor()->isVisible());
    EXPECT_EQ(grid->InplaceEditor()->text(), "7x");
    // The cell already holds the typed text while the editor is still open.
    EXPECT_EQ(grid->Cells(1, 1), "7x");

    // Down closes the editor and moves on; the cell keeps what was typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Cells(1, 1), "7x");
    // Closing the editor returns the focus to the grid.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back(), "1,1=7x");
}

// Colours of a painted grid, read back from the picture.
class GridPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = window.Add(std::make_unique<TKW_StringGrid>());
        ASSERT_TRUE(window.ShowActive());
        // Four distinct colours so that each painted area can be told apart in the grabbed
        // picture.
        grid->SetFixedTopColor(top);
        grid->SetFixedLTopColor(corner);
        grid->SetFixedLeftColor(left);
        grid->SetColor(cells);
    }

    QColor PixelInCell(const QImage& image, int col, int row) const
    {
        const QRect r = grid->CellRect(col, row);
        // Reads a pixel 6 in from the right edge and 5 up from the bottom edge, inside the cell.
        return image.pixelColor(r.x() + r.width() - 6, r.y() + r.height() - 5);
    }

    static bool Contains(const QImage& image, const QColor& color)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == color)
                    return true;
        return false;
    }

    TestWindow window;
    TKW_StringGrid* grid = nullptr;
    const QColor top{200, 10, 10};
    const QColor corner{10, 200, 10};
    const QColor left{10, 10, 200};
    const QColor cells{250, 250, 240};
};

TEST_F(GridPaint, EachFixedAreaHasItsOwnColour)
{
    const QImage image = grid->viewport()->grab().toImage();
    // With the default single fixed row and column, (0, 0) is the corner, (2, 0) the top row and
    // (0, 2) the left column.
    EXPECT_EQ(PixelInCell(image, 0, 0), corner);
    EXPECT_EQ(PixelInCell(image, 2, 0), top);
    EXPECT_EQ(PixelInCell(image, 0, 2), left);
    EXPECT_EQ(PixelInCell(image, 3, 3), cells);
}

TEST_F(GridPaint, WithoutFixedColumnsOnlyTheTopColourIsUsed)
{
    // Without a fixed column, cell (0, 0) belongs to the top row, and neither the corner colour
    // nor the left colour may appear anywhere in the picture.
    grid->SetFixedCols(0);
    const QImage image = grid->viewport()->grab().toImage();
    EXPECT_EQ(PixelInCell(image, 0, 0), top);
    EXPECT_FALSE(Contains(image, corner));
    EXPECT_FALSE(Contains(image, left));
}

TEST_F(GridPaint, OpenEditorIsFramedInNavyTwoPixelsOutside)
{
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCol(2);
    grid->SetRow(2);
    grid->setFocus();
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->InplaceEditor()->isVisible());
    const QRect editor = grid->InplaceEditor()->geometry();
    const QImage image = grid->viewport()->grab().toImage();
    const QColor navy(0, 0, 128);
    const int midY = editor.y() + editor.height() / 2;
    const int midX = editor.x() + editor.width() / 2;
    // The second pixel outside each edge is navy; x + width is the first pixel past the right
    // edge, so x + width + 1 is the second.
    EXPECT_EQ(image.pixelColor(editor.x() - 2, midY), navy);
    EXPECT_EQ(image.pixelColor(editor.x() + editor.width() + 1, midY), navy);
    EXPECT_EQ(image.pixelColor(midX, editor.y() - 2), navy);
    EXPECT_EQ(image.pixelColor(midX, editor.y() + editor.height() + 1), navy);
    // The third pixel outside the left edge is not navy, so the frame does not reach that far.
    EXPECT_NE(image.pixelColor(editor.x() - 3, midY), navy);
}

// Each cell is drawn by the grid first (its background is already on the canvas when OnDrawCell
// runs), OnPaintCh comes last, and only the cells in view are visited however many rows there are.
TEST_F(GridPaint, CellsInViewAreDrawnThenOnPaintChIsRaised)
{
    // With 100000 rows, visiting every row would show up at once in the counts below.
    grid->SetRowCount(100000);
    grid->SetCells(1, 1, "철근콘크리트공사");
    std::vector<std::string> log;
    int cellsDrawn = 0;
    int farRows = 0;
    bool backgroundSet = true;
    grid->OnDrawCell = [&](TKwCustomGrid* g, int col, int row, const QRect& rect, TGridDrawState state) {
        ++cellsDrawn;
        // Counts rows beyond the last visible one, with one partly shown row allowed.
        if (row > g->TopRow() + g->VisibleRowCount())
            ++farRows;
        // The selected cell's colours depend on the focus; the others are fixed.
        if (!state.testFlag(gdSelected)) {
            // The expected background follows the fixed areas: the corner at (0, 0), the top
            // colour in row 0, the left colour otherwise.
            const QColor expected = !state.testFlag(gdFixed) ? cells
                                    : col == 0 && row == 0   ? corner
                                    : row == 0               ? top
                                                             : left;
            // The brush of Canvas() shows the background the grid set before handing the cell
            // over.
            if (g->Canvas()->brush().color() != expected)
                backgroundSet = false;
        }
        (void)rect;
        log.push_back("cell");
    };
    grid->OnPaintCh = [&](TKwCustomGrid*) { log.push_back("paint"); };
    (void)grid->viewport()->grab();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "paint");
    EXPECT_EQ(std::count(log.begin(), log.end(), "paint"), 1);
    EXPECT_EQ(farRows, 0);
    // An upper bound with two spare rows and columns beyond the visible counts.
    EXPECT_LE(cellsDrawn, (grid->VisibleRowCount() + 2) * (grid->VisibleColCount() + 2));
    EXPECT_TRUE(backgroundSet);
}

TEST(GridMouse, DraggingAColumnBorderSetsTheWidth)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<LoggingGrid>());
    ASSERT_TRUE(window.ShowActive());
    grid->SetOptions(grid->Options() | goColSizing);
    grid->log.clear();
    const QRect header = grid->CellRect(1, 0);
    // The right edge of header cell 1, x + width, is where the drag starts.
    const QPoint border(header.x() + header.width(), header.y() + header.height() / 2);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, border);
    SendMouseMove(grid->viewport(), border + QPoint(30, 0), Qt::LeftButton);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, border + QPoint(30, 0));
    // 64 is the width a default column has here; dragging adds 30 pixels.
    EXPECT_EQ(grid->ColWidths(1), 64 + 30);
    // The width changes once for the whole drag, so only one notification is raised.
    EXPECT_EQ(grid->log, std::vector<std::string>{"ColWidthsChanged"});
}

TEST(GridMouse, DraggingAHeaderMovesTheColumnThenNotifies)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<LoggingGrid>());
    ASSERT_TRUE(window.ShowActive(800, 300));
    grid->SetColCount(8);
    grid->SetFixedCols(0);
    grid->SetOptions(grid->Options() | goColMoving);
    for (int col = 0; col < 8; ++col) {
        grid->SetColWidths(col, 60 + col);
        grid->SetCells(col, 0, QString("h%1").arg(col));
    }
    grid->log.clear();
    // Both points are centres of row 0 cells, which with goColMoving set are dragged to move
    // columns.
    const QPoint from = Center(grid->CellRect(6, 0));
    const QPoint to = Center(grid->CellRect(2, 0));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    SendMouseMove(grid->viewport(), to, Qt::LeftButton);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(grid->Cells(2, 0), "h6");
    // Column 6 had width 60 + 6 = 66 and takes it to index 2; the former column 2 shifts to index
    // 3.
    EXPECT_EQ(grid->ColWidths(2), 66);
    EXPECT_EQ(grid->Cells(3, 0), "h2");
    EXPECT_EQ(grid->log, (std::vector<std::string>{"OnColumnMoved 6 2", "ColWidthsChanged"}));
}

TEST(GridMouse, HoldingTheButtonBeyondTheEdgeScrollsUntilReleased)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<TKW_StringGrid>());
    ASSERT_TRUE(window.ShowActive(300, 200));
    grid->SetColCount(30);
    const QPoint cell = Center(grid->CellRect(1, 1));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // 20 pixels past the right edge of the viewport, with the button still held.
    const QPoint beyond(grid->viewport()->width() + 20, cell.y());
    SendMouseMove(grid->viewport(), beyond, Qt::LeftButton);
    // The scrolling continues without further mouse moves, so the test waits up to 5 seconds for
    // LeftCol to reach 3.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->LeftCol() >= 3; }, 5000));
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, beyond);
    const int leftCol = grid->LeftCol();
    // After the release, 200 ms of waiting must bring no further scrolling.
    QTest::qWait(200);
    EXPECT_EQ(grid->LeftCol(), leftCol);
}

} // namespace
