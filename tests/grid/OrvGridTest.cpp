// The statement grid: layout 18, the capture step, the selection notices, the right-button row
// selection and its keys.
#include "GridTestSupport.h"

#include "grid/TOrvGrid.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace grid;
using gridtest::TestWindow;

namespace {

using ItemArray = std::array<int, kColumnItemCount>;

// Layout 18 as SetKind(18) leaves it: item i sits in column i with the width at index i.
constexpr ItemArray kLayoutCols{0, 1, 2, 3, 4, 5, 6, 7};
constexpr ItemArray kLayoutWidths{30, 200, 100, 80, 60, 80, 120, 80};

// ItemCol for each TColumnItem in enum order, so the result compares directly with a table such as
// kLayoutCols.
ItemArray ItemCols(const TOrvGrid& grid)
{
    ItemArray cols{};
    for (int i = 0; i < kColumnItemCount; ++i)
        cols[static_cast<std::size_t>(i)] = grid.ItemCol(static_cast<TColumnItem>(i));
    return cols;
}

ItemArray ItemWidths(const TOrvGrid& grid)
{
    ItemArray widths{};
    for (int i = 0; i < kColumnItemCount; ++i)
        widths[static_cast<std::size_t>(i)] = grid.ItemWidth(static_cast<TColumnItem>(i));
    return widths;
}

// The grid as the statement panel sets it up: layout 18, then row select without editing, column
// sizing and moving, horizontal scroll bar, 21 data rows.
void SetUpAsPanel(TOrvGrid& grid)
{
    // Kind comes first because SetKind sets the row count and the 18-pixel header height, which
    // SetDefaultRowHeight(20) and SetRowCount(22) then replace.
    grid.SetKind(18);
    grid.SetDefaultRowHeight(20);
    grid.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goDrawFocusSelected
                    | goColSizing | goColMoving | goRowSelect | goThumbTracking);
    grid.SetScrollBars(ssHorizontal);
    grid.SetGridLineWidth(1);
    grid.SetCtl3D(true);
    // Header row 0 plus 21 data rows.
    grid.SetRowCount(22);
}

// A new grid has goEditing set and bColChanged off; SetKind(18) gives 8 unfixed columns, 24 rows,
// an 18-pixel header row holding the eight captions, and turns bColChanged on.
TEST(OrvGrid, Layout18SetsShapeHeaderAndItems)
{
    TOrvGrid grid;
    EXPECT_TRUE(grid.Options().testFlag(goEditing));
    EXPECT_FALSE(grid.bColChanged());
    grid.SetKind(18);
    EXPECT_EQ(grid.Kind(), 18);
    EXPECT_EQ(grid.ColCount(), 8);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.RowCount(), 24);
    EXPECT_EQ(grid.RowHeights(0), 18);
    EXPECT_TRUE(grid.bColChanged());
    EXPECT_EQ(grid.Rows(0).ToStringList(),
              (QStringList{"Lvl", "공 종 명", "규 격", "수 량", "단위", "단 가", "금 액", "비 고"}));
    EXPECT_EQ(ItemCols(grid), kLayoutCols);
    EXPECT_EQ(ItemWidths(grid), kLayoutWidths);
    for (int col = 0; col < 8; ++col)
        EXPECT_EQ(grid.ColWidths(col), kLayoutWidths[static_cast<std::size_t>(col)]);
    EXPECT_EQ(grid.ItemCaption(ciName), "공 종 명");

    // The panel's default row height replaces the 18-pixel header height.
    grid.SetDefaultRowHeight(20);
    EXPECT_EQ(grid.RowHeights(0), 20);
}

// After every move or resize the owner must find each item in its new column.
TEST(OrvGrid, CaptureStepFindsItemsByTheirCaptions)
{
    // Each case acts on a freshly laid-out grid and checks the column every item is found in and
    // the width it records.
    struct Case {
        const char* name;
        std::function<void(TOrvGrid&)> action;
        ItemArray cols;
        ItemArray widths;
    };
    const Case cases[] = {
        {"Lvl dragged to the right end", [](TOrvGrid& g) { g.MoveColumn(0, 7); },
         {7, 0, 1, 2, 3, 4, 5, 6}, kLayoutWidths},
        {"amount dragged from 6 to 2", [](TOrvGrid& g) { g.MoveColumn(6, 2); },
         {0, 1, 3, 4, 5, 6, 2, 7}, kLayoutWidths},
        {"two moves in a row",
         [](TOrvGrid& g) {
             // First move: amount (item 6) goes to column 2 and items 2 to 5 shift right by one.
             // Then moving column 1 to 7 shifts columns 2 to 7 left by one, so name ends in 7,
             // amount in 1, the remark in 6.
             g.MoveColumn(6, 2);
             g.MoveColumn(1, 7);
         },
         {0, 7, 2, 3, 4, 5, 1, 6}, kLayoutWidths},
        {"unit price resized to 95", [](TOrvGrid& g) { g.SetColWidths(5, 95); }, kLayoutCols,
         {30, 200, 100, 80, 60, 95, 120, 80}},
        {"resize after a move follows the item",
         [](TOrvGrid& g) {
             // The width set on column 2 after the move is recorded for item 6, which now sits
             // there, not for item 2.
             g.MoveColumn(6, 2);
             g.SetColWidths(2, 150);
         },
         {0, 1, 3, 4, 5, 6, 2, 7}, {30, 200, 100, 80, 60, 80, 150, 80}},
        {"default width changes every item", [](TOrvGrid& g) { g.SetDefaultColWidth(64); }, kLayoutCols,
         {64, 64, 64, 64, 64, 64, 64, 64}},
        {"width change while capture is off",
         [](TOrvGrid& g) {
             // With bColChanged off neither the resize nor the move is captured, so every item
             // keeps its layout column and width.
             g.SetbColChanged(false);
             g.SetColWidths(5, 95);
             g.MoveColumn(6, 2);
         },
         kLayoutCols, kLayoutWidths},
        {"headers compared without blanks",
         [](TOrvGrid& g) {
             // The SetCells calls alone change no item; the capture runs on SetColWidths(0, 30),
             // which keeps the width. Captions match with blanks removed, so size is found in
             // column 1 and name in 2, each taking that column's width.
             g.SetCells(1, 0, "규격");
             g.SetCells(2, 0, " 공종 명 ");
             g.SetColWidths(0, 30);
         },
         {0, 2, 1, 3, 4, 5, 6, 7}, {30, 100, 200, 80, 60, 80, 120, 80}},
        {"rightmost of two equal headers wins",
         [](TOrvGrid& g) {
             // Column 7 now carries the amount caption as well, and amount takes the rightmost
             // match, 7; the remark item keeps column 7 too, so the resize to 81 gives both items
             // 81.
             g.SetCells(7, 0, "금 액");
             g.SetColWidths(7, 81);
         },
         {0, 1, 2, 3, 4, 5, 7, 7}, {30, 200, 100, 80, 60, 80, 81, 81}},
        {"unknown header changes nothing",
         [](TOrvGrid& g) {
             // No item's caption is found after the change, yet the item in column 4 keeps that
             // column and reads its new width 61.
             g.SetCells(4, 0, "무엇");
             g.SetColWidths(4, 61);
         },
         kLayoutCols, {30, 200, 100, 80, 61, 80, 120, 80}},
    };
    for (const Case& c : cases) {
        TOrvGrid grid;
        grid.SetKind(18);
        c.action(grid);
        EXPECT_EQ(ItemCols(grid), c.cols) << c.name;
        EXPECT_EQ(ItemWidths(grid), c.widths) << c.name;
    }
}

// A real header drag: press over column 6, one move with the left button held, release over column
// 2; the capture then finds amount in 2 and size pushed to 3.
TEST(OrvGrid, CaptureStepRunsAfterAMouseMoveOfAHeader)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<TOrvGrid>());
    ASSERT_TRUE(window.ShowActive(900, 600));
    SetUpAsPanel(*grid);
    const QRect from = grid->CellRect(6, 0);
    const QRect to = grid->CellRect(2, 0);
    const QPoint fromPoint(from.x() + from.width() / 2, from.y() + from.height() / 2);
    const QPoint toPoint(to.x() + to.width() / 2, to.y() + to.height() / 2);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, fromPoint);
    // Built by hand so that the move event carries LeftButton as the held button state.
    QMouseEvent move(QEvent::MouseMove, toPoint, grid->viewport()->mapToGlobal(toPoint), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, toPoint);
    EXPECT_EQ(grid->Cells(2, 0), "금 액");
    EXPECT_EQ(grid->ItemCol(ciAmount), 2);
    EXPECT_EQ(grid->ItemCol(ciSize), 3);
}

// The notices the owner receives when a cell becomes current: a new row gives the row notice and
// then the column notice, a new column of the same row only the column notice.
class OrvGridSelection : public ::testing::Test {
protected:
    // Start at column 1, row 3 with all three handlers logging, so each case's log shows which
    // notices a move produced and in what order.
    void SetUp() override
    {
        grid = window.Add(std::make_unique<TOrvGrid>());
        ASSERT_TRUE(window.ShowActive(900, 600));
        grid->SetKind(18);
        grid->SetRow(3);
        grid->SetCol(1);
        // Each expected log starts with this entry, so OnSelectCell runs before the row and column
        // notices.
        grid->OnSelectCell = [this](TKwCustomGrid*, int col, int row, bool& canSelect) {
            log.push_back("select " + std::to_string(col) + " " + std::to_string(row));
            canSelect = false;  // not used by the statement grid
        };
        grid->OnKwSelectRow = [this](TOrvGrid*, int col, int row) {
            log.push_back("row " + std::to_string(col) + " " + std::to_string(row));
        };
        grid->OnKwSelectCol = [this](TOrvGrid*, int col, int row) {
            log.push_back("col " + std::to_string(col) + " " + std::to_string(row));
        };
    }

    TestWindow window;
    TOrvGrid* grid = nullptr;
    std::vector<std::string> log;
};

// A column change alone gives select then col, a row change gives select, row, col, and
// reselecting the current cell gives nothing at all.
TEST_F(OrvGridSelection, NoticesComeInOrderAndOnlyForAChange)
{
    struct Case {
        const char* name;
        std::function<void(TOrvGrid&)> action;
        std::vector<std::string> expected;
        int col;
        int row;
    };
    const Case cases[] = {
        {"same row, other column", [](TOrvGrid& g) { g.SetCol(4); }, {"select 4 3", "col 4 3"}, 4, 3},
        {"other row, same column", [](TOrvGrid& g) { g.SetRow(7); }, {"select 1 7", "row 1 7", "col 1 7"}, 1, 7},
        {"the current cell", [](TOrvGrid& g) { g.SetCol(1); }, {}, 1, 3},
        {"Down key", [](TOrvGrid& g) { QTest::keyClick(&g, Qt::Key_Down); }, {"select 1 4", "row 1 4", "col 1 4"}, 1, 4},
        {"click on another row",
         [](TOrvGrid& g) {
             const QRect r = g.CellRect(5, 9);
             QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
         },
         {"select 5 9", "row 5 9", "col 5 9"}, 5, 9},
    };
    for (const Case& c : cases) {
        log.clear();
        // Focus is set again each time because the Down key case needs the grid to hold keyboard
        // focus.
        grid->setFocus();
        c.action(*grid);
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(grid->Col(), c.col) << c.name;
        EXPECT_EQ(grid->Row(), c.row) << c.name;
        // Back to (1, 3) for the next case; the notices of that move do not belong to the case.
        grid->SetRow(3);
        grid->SetCol(1);
    }
}

// In the panel set-up a click on (3, 5) logs all three notices with column 3 while Col() then
// reads 0; a click on column 6 of the same row logs only select and col, and the kwSelectRow and
// kwSelectCol signals are counted alongside, once and twice.
TEST_F(OrvGridSelection, RowSelectModeNotifiesOnceForTheRow)
{
    SetUpAsPanel(*grid);
    QSignalSpy rowSpy(grid, &TOrvGrid::kwSelectRow);
    QSignalSpy colSpy(grid, &TOrvGrid::kwSelectCol);
    log.clear();
    const QRect cell = grid->CellRect(3, 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(log, (std::vector<std::string>{"select 3 5", "row 3 5", "col 3 5"}));
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Col(), 0);
    // Another column of the same row: the column notice only, the row stays.
    log.clear();
    const QRect other = grid->CellRect(6, 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, other.center());
    EXPECT_EQ(log, (std::vector<std::string>{"select 6 5", "col 6 5"}));
    EXPECT_EQ(rowSpy.count(), 1);
    EXPECT_EQ(colSpy.count(), 2);
}

// A right-button press selects the row under the pointer before the owner's OnMouseDown runs,
// except in the header and outside the cells.
TEST(OrvGridMouse, RightButtonPressSelectsTheRowOfADataCell)
{
    // The point is computed from the grid after set-up, because cell rectangles depend on the
    // panel's row height and column widths.
    struct Case {
        const char* name;
        std::function<QPoint(TOrvGrid&)> point;
        Qt::MouseButton button;
        int row;
        bool titleClicked;
    };
    // Row starts at 4: only a right press on a data cell moves it, to 9; the header and the empty
    // area leave it and set IsTitleClicked; beside the last column of a data row leaves the row
    // without a title click; the middle button changes nothing.
    const Case cases[] = {
        {"data cell", [](TOrvGrid& g) { return g.CellRect(3, 9).center(); }, Qt::RightButton, 9, false},
        {"header row", [](TOrvGrid& g) { return g.CellRect(3, 0).center(); }, Qt::RightButton, 4, true},
        {"outside every cell",
         [](TOrvGrid& g) { return QPoint(g.viewport()->width() - 3, g.viewport()->height() - 3); }, Qt::RightButton,
         4, true},
        {"beside the last column of a data row",
         [](TOrvGrid& g) { return QPoint(g.viewport()->width() - 3, g.CellRect(0, 9).center().y()); },
         Qt::RightButton, 4, false},
        {"middle button on a data cell", [](TOrvGrid& g) { return g.CellRect(3, 9).center(); }, Qt::MiddleButton,
         4, false},
    };
    for (const Case& c : cases) {
        TestWindow window;
        auto* grid = window.Add(std::make_unique<TOrvGrid>());
        ASSERT_TRUE(window.ShowActive(1000, 700));
        SetUpAsPanel(*grid);
        grid->SetRow(4);
        int rowSeenByOwner = -1;
        // Reads Row() inside the owner's handler, so the expectations show the row had moved
        // before OnMouseDown ran.
        grid->OnMouseDown = [&](TKwCustomGrid* g, Qt::MouseButton, TShiftState, int, int) {
            rowSeenByOwner = g->Row();
        };
        QTest::mousePress(grid->viewport(), c.button, Qt::NoModifier, c.point(*grid));
        EXPECT_EQ(grid->Row(), c.row) << c.name;
        EXPECT_EQ(rowSeenByOwner, c.row) << c.name;
        EXPECT_EQ(grid->IsTitleClicked(), c.titleClicked) << c.name;
        QTest::mouseRelease(grid->viewport(), c.button, Qt::NoModifier, c.point(*grid));
    }
}

// The statement grid's keys in the panel's set-up (row select, no editing).
class OrvGridKeys : public ::testing::Test {
protected:
    // The window width each test passes decides how many of the eight columns fit, and so whether
    // horizontal keys can scroll.
    void Create(int windowWidth)
    {
        grid = window.Add(std::make_unique<TOrvGrid>());
        ASSERT_TRUE(window.ShowActive(windowWidth, 600));
        SetUpAsPanel(*grid);
        grid->SetRow(5);
        grid->setFocus();
        // QTest presses Ctrl as a key of its own first; only the keys under test are kept.
        grid->OnKeyDown = [this](TKwCustomGrid*, int& key, TShiftState) {
            if (key != Qt::Key_Control && key != Qt::Key_Shift)
                ownerKeys.push_back(key);
        };
    }

    TestWindow window;
    TOrvGrid* grid = nullptr;
    std::vector<int> ownerKeys;
};

// At width 1000 all eight columns fit: Right and Left neither scroll nor move the row, and
// OnKeyDown receives each as key 0.
TEST_F(OrvGridKeys, ArrowsWithAllColumnsInViewDoNothingAndReachTheOwnerAsZero)
{
    Create(1000);
    ASSERT_EQ(grid->VisibleColCount(), 8);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->LeftCol(), 0);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(ownerKeys, (std::vector<int>{0, 0}));
}

// In a 420-wide window not all columns fit: each Right press advances LeftCol by at most one until
// the last column is in view, Left then steps back one, and Home returns to 0 and reaches the
// owner as Home.
TEST_F(OrvGridKeys, RightScrollsByColumnWhileTheLastIsNotInViewAndLeftComesBack)
{
    Create(420);
    const int visible = grid->VisibleColCount();
    ASSERT_LT(visible, 8);
    std::vector<int> lefts;
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(grid, Qt::Key_Right);
        lefts.push_back(grid->LeftCol());
    }
    // Scrolling stops once the last column is wholly in view (at most one more step when it just
    // fits), and never runs past the last column.
    const int last = lefts.back();
    EXPECT_GT(last, 0);
    EXPECT_LE(last, 7);
    // A non-empty rectangle for column 7 in the current row is what tells that the last column is
    // in view.
    const QRect lastCell = grid->CellRect(7, grid->Row());
    EXPECT_FALSE(lastCell.isEmpty());
    EXPECT_EQ(grid->Row(), 5);
    for (std::size_t i = 1; i < lefts.size(); ++i)
        EXPECT_LE(lefts[i] - lefts[i - 1], 1);

    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(grid->LeftCol(), last - 1);
    EXPECT_EQ(grid->Row(), 5);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->LeftCol(), 0);
    EXPECT_EQ(ownerKeys.back(), static_cast<int>(Qt::Key_Home));
}

// At width 70 even one column does not fit whole: twelve Right presses must not throw and must
// leave column 7 as the left column.
TEST_F(OrvGridKeys, RightInAGridNarrowerThanOneColumnStopsAtTheLast)
{
    Create(70);
    // 80 is the last column's width in layout 18, so the grid is narrower than that column plus a
    // small frame.
    ASSERT_LT(grid->width(), 80 + 5);
    for (int i = 0; i < 12; ++i)
        EXPECT_NO_THROW(QTest::keyClick(grid, Qt::Key_Right));
    EXPECT_EQ(grid->LeftCol(), 7);
}

// From LeftCol 2, plain Home and End scroll back to column 0; with Ctrl held, or in editor mode
// after Return, LeftCol stays 2. In every case OnKeyDown gets the key's own code.
TEST_F(OrvGridKeys, HomeAndEndAreLeftAloneWithCtrlOrInEditorMode)
{
    struct Case {
        const char* name;
        bool enterFirst;
        Qt::KeyboardModifiers modifiers;
        int key;
        int expectedLeft;
    };
    const Case cases[] = {
        {"Home scrolls to the first column", false, Qt::NoModifier, Qt::Key_Home, 0},
        {"Ctrl+Home is the owner's", false, Qt::ControlModifier, Qt::Key_Home, 2},
        {"Home after Enter is the owner's", true, Qt::NoModifier, Qt::Key_Home, 2},
        // End makes the last column current; in row select the current column is the first
        // again and the view follows it back.
        {"End", false, Qt::NoModifier, Qt::Key_End, 0},
        {"Ctrl+End is the owner's", false, Qt::ControlModifier, Qt::Key_End, 2},
        {"End after Enter is the owner's", true, Qt::NoModifier, Qt::Key_End, 2},
    };
    Create(420);
    for (const Case& c : cases) {
        // Each case starts at LeftCol 2, leaving room to see whether the key scrolled.
        grid->SetLeftCol(2);
        if (c.enterFirst)
            QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_EQ(grid->EditorMode(), c.enterFirst) << c.name;
        ownerKeys.clear();
        QTest::keyClick(grid, static_cast<Qt::Key>(c.key), c.modifiers);
        EXPECT_EQ(grid->LeftCol(), c.expectedLeft) << c.name;
        EXPECT_EQ(grid->Row(), 5) << c.name;
        EXPECT_EQ(ownerKeys, std::vector<int>{c.key}) << c.name;
        // A second Return leaves editor mode, so the next case starts outside it, as its
        // EditorMode check requires.
        if (c.enterFirst)
            QTest::keyClick(grid, Qt::Key_Return);
    }
}

// With the default options (editing on, no row select), End makes column 7 current and Home column
// 0; once Return opens the inplace editor, End goes to the editor and the current column stays 0.
TEST(OrvGridEditing, HomeAndEndMoveTheCurrentColumnOutsideRowSelect)
{
    TestWindow window;
    auto* grid = window.Add(std::make_unique<TOrvGrid>());
    ASSERT_TRUE(window.ShowActive(1000, 600));
    grid->SetKind(18);
    grid->SetRow(2);
    grid->SetCol(3);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_EQ(grid->Col(), 7);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(grid->Col(), 0);
    // With the inplace editor open Home and End belong to the editor's text.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(grid->EditorMode());
    // Sent to the widget that holds focus, which at this point is the inplace editor, not the
    // grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_TRUE(grid->EditorMode());
}

} // namespace
