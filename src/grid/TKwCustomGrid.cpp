/*
 * Base grid on QAbstractScrollArea. It keeps the shape: counts, fixed columns and rows, and
 * per-column and per-row sizes stored only once one differs from the default. It also keeps the
 * position: current cell, selection anchor, top-left scrollable cell and editor cell. Changes pass
 * through a few routes. ChangeSize handles counts, MoveCurrent the current cell, MoveTopLeft
 * scrolling and MoveColumn/MoveRow reordering. Each route clamps or adjusts the shared state,
 * calls an overridable step such as SizeChanged, SelectCell, TopLeftChanged or ColumnMoved, syncs
 * the scroll bars, places the editor and repaints. The scroll bars count cells, and
 * m_updatingScrollBars keeps the grid's own bar updates from coming back through scrollContentsBy.
 */
#include "grid/TKwCustomGrid.h"

#include "grid/EInvalidGridOperation.h"
#include "grid/GridMessages.h"
#include "grid/TInplaceEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <new>

namespace grid {
namespace {

// Drops or adds entries at the end of an individual size array; an array that does not exist yet
// stays absent (every cell then has the default).
template <typename T>
void ResizeExtents(std::vector<T>& sizes, int newCount, T defaultValue)
{
    // An empty array means every entry uses the default, and it stays empty here.
    if (sizes.empty())
        return;
    if (newCount < 0)
        throw EInvalidGridOperation(kTooManyDeleted);
    // New entries take the default. For widths {50, 60} resized to 4 with default 64, the result
    // is {50, 60, 64, 64}.
    sizes.resize(static_cast<std::size_t>(newCount), defaultValue);
}

template <typename T>
void MoveExtent(std::vector<T>& sizes, int fromIndex, int toIndex)
{
    if (sizes.empty())
        return;
    // The value is copied before erase, because erase shifts the elements. For {a, b, c, d} moved
    // from 1 to 3, the result is {a, c, d, b}.
    const T value = sizes[static_cast<std::size_t>(fromIndex)];
    sizes.erase(sizes.begin() + fromIndex);
    sizes.insert(sizes.begin() + toIndex, value);
}

// Where an index ends up when the item at fromIndex is taken out and put back at toIndex.
void MoveAdjust(int& index, int fromIndex, int toIndex)
{
    // For a move from 1 to 3: index 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 stays. For a move
    // from 3 to 1: 3 becomes 1, 1 becomes 2, 2 becomes 3.
    if (index == fromIndex)
        index = toIndex;
    else if (fromIndex < toIndex && index > fromIndex && index <= toIndex)
        --index;
    else if (fromIndex > toIndex && index >= toIndex && index < fromIndex)
        ++index;
}

} // namespace

TShiftState TKwCustomGrid::KeyShift(const QKeyEvent* e)
{
    // The key event carries no mouse buttons, so they are read from the application's current
    // state.
    return TShiftState{e->modifiers(), QApplication::mouseButtons(), false};
}

TKwCustomGrid::TKwCustomGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Colors come from the palette. The fixed-area variants all start at the button color.
    m_color = palette().color(QPalette::Base);
    m_fixedColor = palette().color(QPalette::Button);
    m_fixedTopColor = m_fixedColor;
    m_fixedLTopColor = m_fixedColor;
    m_fixedLeftColor = m_fixedColor;

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setMouseTracking(true);

    m_scrollTimer = new QTimer(this);
    // While running, the timer calls TimedScroll every 60 ms.
    m_scrollTimer->setInterval(60);
    connect(m_scrollTimer, &QTimer::timeout, this, [this] { TimedScroll(); });

    // State is reset and the frame set before SetScrollBars computes the scroll range from it.
    Initialize();
    UpdateFrame();
    SetScrollBars(m_scrollBars);
}

// The editor goes first, while the grid is whole: its focus handling calls back into the grid.
TKwCustomGrid::~TKwCustomGrid()
{
    // The flags are set before the delete, so they already hold during any callback the editor
    // makes while it is destroyed.
    m_destroying = true;
    m_editorMode = false;
    delete m_editor;
    m_editor = nullptr;
}

// --- Shape ---------------------------------------------------------------------------------------

void TKwCustomGrid::CheckCol(int col) const
{
    if (col < 0 || col >= m_colCount)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
}

void TKwCustomGrid::CheckRow(int row) const
{
    if (row < 0 || row >= m_rowCount)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
}

void TKwCustomGrid::SetColCount(int value)
{
    // An unchanged count returns before any work or notification.
    if (m_colCount == value)
        return;
    if (value < 1)
        value = 1;
    // Leaves at least one scrollable column. Setting 3 columns with 3 fixed lowers the fixed count
    // to 2. Note that this resets the current cell through Initialize.
    if (value <= m_fixedCols)
        SetFixedCols(value - 1);
    ChangeSize(value, m_rowCount);
    if (m_options.testFlag(goRowSelect)) {
        // In row-select mode the anchor follows the new last column, so the selection still spans
        // the row.
        m_anchor.x = m_colCount - 1;
        InvalidateGrid();
    }
}

void TKwCustomGrid::SetRowCount(int value)
{
    if (m_rowCount == value)
        return;
    if (value < 1)
        value = 1;
    if (value <= m_fixedRows)
        SetFixedRows(value - 1);
    ChangeSize(m_colCount, value);
}

void TKwCustomGrid::ChangeSize(int newColCount, int newRowCount)
{
    // Checked before anything changes, so an oversize request leaves the grid as it was.
    if (newColCount > kMaxGridExtent || newRowCount > kMaxGridExtent)
        throw EInvalidGridOperation(kGridTooLarge);
    const int oldColCount = m_colCount;
    const int oldRowCount = m_rowCount;
    try {
        ResizeExtents(m_colWidths, newColCount, m_defaultColWidth);
        ResizeExtents(m_rowHeights, newRowCount, m_defaultRowHeight);
        ResizeExtents(m_tabStops, newColCount, true);
    } catch (const std::bad_alloc&) {
        throw EInvalidGridOperation(kGridTooLarge);
    }
    m_colCount = newColCount;
    m_rowCount = newRowCount;

    // Using max(low, high) keeps std::clamp valid when the range is empty, where high < low would
    // be undefined.
    auto clampInto = [](int& v, int low, int high) { v = std::clamp(v, low, std::max(low, high)); };
    clampInto(m_current.x, m_fixedCols, m_colCount - 1);
    clampInto(m_current.y, m_fixedRows, m_rowCount - 1);
    clampInto(m_anchor.x, m_fixedCols, m_colCount - 1);
    clampInto(m_anchor.y, m_fixedRows, m_rowCount - 1);
    clampInto(m_topLeft.x, m_fixedCols, m_colCount - 1);
    clampInto(m_topLeft.y, m_fixedRows, m_rowCount - 1);
    // If the editor cell falls outside the new shape, it is forgotten and the editor hidden.
    if (m_inplaceCol >= m_colCount || m_inplaceRow >= m_rowCount) {
        m_inplaceCol = -1;
        m_inplaceRow = -1;
        if (m_editor)
            m_editor->hide();
    }

    // The subclass sees the new counts and gets the old ones as arguments, before the scroll range
    // and editor are updated.
    SizeChanged(oldColCount, oldRowCount);
    UpdateScrollRange();
    PlaceEditor();
    InvalidateGrid();
}

void TKwCustomGrid::SetFixedCols(int value)
{
    if (m_fixedCols == value)
        return;
    if (value < 0)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    // At least one column must remain scrollable.
    if (value >= m_colCount)
        throw EInvalidGridOperation(kFixedColTooBig);
    m_fixedCols = value;
    // Changing the fixed area resets the current cell, the anchor and the view.
    Initialize();
}

void TKwCustomGrid::SetFixedRows(int value)
{
    if (m_fixedRows == value)
        return;
    if (value < 0)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    if (value >= m_rowCount)
        throw EInvalidGridOperation(kFixedRowTooBig);
    m_fixedRows = value;
    Initialize();
}

// The first scrollable cell becomes current and the top-left of the view.
void TKwCustomGrid::Initialize()
{
    m_topLeft = TGridCoord{m_fixedCols, m_fixedRows};
    m_current = m_topLeft;
    m_anchor = m_current;
    // In row-select mode the selection spans from the first scrollable column to the last column.
    if (m_options.testFlag(goRowSelect))
        m_anchor.x = m_colCount - 1;
    UpdateScrollRange();
    PlaceEditor();
    InvalidateGrid();
}

void TKwCustomGrid::SetDefaultColWidth(int value)
{
    // Clearing the array discards every individual width, so all columns take the new default.
    m_colWidths.clear();
    m_defaultColWidth = std::max(0, value);
    ColWidthsChanged();
    InvalidateGrid();
}

void TKwCustomGrid::SetDefaultRowHeight(int value)
{
    m_rowHeights.clear();
    m_defaultRowHeight = std::max(0, value);
    RowHeightsChanged();
    InvalidateGrid();
}

int TKwCustomGrid::ColWidths(int col) const
{
    CheckCol(col);
    return m_colWidths.empty() ? m_defaultColWidth : m_colWidths[static_cast<std::size_t>(col)];
}

void TKwCustomGrid::SetColWidths(int col, int width)
{
    CheckCol(col);
    // The array is created only at the first individual width, filled with the default.
    if (m_colWidths.empty())
        m_colWidths.assign(static_cast<std::size_t>(m_colCount), m_defaultColWidth);
    m_colWidths[static_cast<std::size_t>(col)] = std::max(0, width);
    ColWidthsChanged();
}

int TKwCustomGrid::RowHeights(int row) const
{
    CheckRow(row);
    return m_rowHeights.empty() ? m_defaultRowHeight : m_rowHeights[static_cast<std::size_t>(row)];
}

void TKwCustomGrid::SetRowHeights(int row, int height)
{
    CheckRow(row);
    if (m_rowHeights.empty())
        m_rowHeights.assign(static_cast<std::size_t>(m_rowCount), m_defaultRowHeight);
    m_rowHeights[static_cast<std::size_t>(row)] = std::max(0, height);
    RowHeightsChanged();
}

bool TKwCustomGrid::TabStops(int col) const
{
    CheckCol(col);
    return m_tabStops.empty() ? true : m_tabStops[static_cast<std::size_t>(col)];
}

void TKwCustomGrid::SetTabStops(int col, bool value)
{
    CheckCol(col);
    if (m_tabStops.empty()) {
        // Setting true while all columns still have the default allocates nothing.
        if (value)
            return;
        m_tabStops.assign(static_cast<std::size_t>(m_colCount), true);
    }
    m_tabStops[static_cast<std::size_t>(col)] = value;
}

void TKwCustomGrid::SetGridLineWidth(int value)
{
    // Negative widths become 0, and an unchanged width triggers nothing.
    value = std::max(0, value);
    if (m_gridLineWidth == value)
        return;
    m_gridLineWidth = value;
    UpdateScrollRange();
    PlaceEditor();
    InvalidateGrid();
}

// --- Look and behaviour ----------------------------------------------------------------------------

void TKwCustomGrid::SetOptions(TGridOptions value)
{
    if (m_options == value)
        return;
    // Row select and an always-shown editor exclude each other, and row select wins.
    if (value.testFlag(goRowSelect))
        value &= ~TGridOptions(goAlwaysShowEditor);
    m_options = value;
    // When not editing, the editor follows goAlwaysShowEditor. While editing, it is hidden only if
    // it may no longer show.
    if (!m_editorMode) {
        if (value.testFlag(goAlwaysShowEditor))
            ShowEditor();
        else
            HideEditor();
    } else if (m_editor && m_editor->isVisible() && !CanEditShow()) {
        HideEdit();
    }
    // Reapplies the row-select shape to the current selection.
    if (value.testFlag(goRowSelect))
        MoveCurrent(m_current.x, m_current.y, true, false);
    // With thumb tracking the view follows the thumb while it is dragged, not only on release.
    horizontalScrollBar()->setTracking(value.testFlag(goThumbTracking));
    verticalScrollBar()->setTracking(value.testFlag(goThumbTracking));
    UpdateScrollRange();
    InvalidateGrid();
}

void TKwCustomGrid::SetScrollBars(TScrollStyle value)
{
    m_scrollBars = value;
    const bool horz = value == ssHorizontal || value == ssBoth;
    const bool vert = value == ssVertical || value == ssBoth;
    // The previous flag is saved and restored, so nested updates keep the guard up until the
    // outermost one ends.
    const bool was = m_updatingScrollBars;
    m_updatingScrollBars = true;
    setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_updatingScrollBars = was;
    UpdateScrollRange();
}

void TKwCustomGrid::SetBorderStyle(TBorderStyle value)
{
    m_borderStyle = value;
    UpdateFrame();
}

void TKwCustomGrid::SetCtl3D(bool value)
{
    m_ctl3D = value;
    UpdateFrame();
    InvalidateGrid();
}

// A single border is the sunken 2-pixel edge with the 3-D look and a 1-pixel line without it.
void TKwCustomGrid::UpdateFrame()
{
    if (m_borderStyle == bsNone) {
        setFrameStyle(QFrame::NoFrame);
    } else if (m_ctl3D) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(2);
    } else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
}

void TKwCustomGrid::SetDefaultDrawing(bool value)
{
    m_defaultDrawing = value;
    InvalidateGrid();
}

void TKwCustomGrid::SetColor(const QColor& value)
{
    m_color = value;
    InvalidateGrid();
}

void TKwCustomGrid::SetFixedColor(const QColor& value)
{
    m_fixedColor = value;
    InvalidateGrid();
}

void TKwCustomGrid::SetFixedTopColor(const QColor& value)
{
    m_fixedTopColor = value;
    InvalidateGrid();
}

void TKwCustomGrid::SetFixedLTopColor(const QColor& value)
{
    m_fixedLTopColor = value;
    InvalidateGrid();
}

void TKwCustomGrid::SetFixedLeftColor(const QColor& value)
{
    m_fixedLeftColor = value;
    InvalidateGrid();
}

void TKwCustomGrid::SetTabStop(bool value)
{
    m_tabStop = value;
    // Without a tab stop, the grid takes focus only by click.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

QMenu* TKwCustomGrid::PopupMenu() const
{
    return m_popupMenu;
}

void TKwCustomGrid::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

// --- Position ------------------------------------------------------------------------------------

void TKwCustomGrid::SetCol(int value)
{
    // An unchanged column does nothing: no OnClick.
    if (m_current.x != value)
        FocusCell(value, m_current.y, true);
}

void TKwCustomGrid::SetRow(int value)
{
    if (m_current.y != value)
        FocusCell(m_current.x, value, true);
}

void TKwCustomGrid::SetLeftCol(int value)
{
    // Held within the scrollable columns, since fixed columns never scroll.
    value = std::clamp(value, m_fixedCols, m_colCount - 1);
    if (m_topLeft.x != value)
        MoveTopLeft(value, m_topLeft.y);
}

void TKwCustomGrid::SetTopRow(int value)
{
    value = std::clamp(value, m_fixedRows, m_rowCount - 1);
    if (m_topLeft.y != value)
        MoveTopLeft(m_topLeft.x, value);
}

TGridRect TKwCustomGrid::Selection() const
{
    // Normalised, so left and top are never greater than right and bottom, whichever corner the
    // anchor is.
    return TGridRect{std::min(m_anchor.x, m_current.x), std::min(m_anchor.y, m_current.y),
                     std::max(m_anchor.x, m_current.x), std::max(m_anchor.y, m_current.y)};
}

void TKwCustomGrid::SetSelection(const TGridRect& value)
{
    CheckCol(value.left);
    CheckCol(value.right);
    CheckRow(value.top);
    CheckRow(value.bottom);
    // Anchor at the top-left and current at the bottom-right. SelectCell is not asked and the view
    // does not scroll.
    m_anchor = TGridCoord{value.left, value.top};
    m_current = TGridCoord{value.right, value.bottom};
    SelectionMoved();
}

int TKwCustomGrid::HorzLineWidth() const
{
    // Vertical lines separate columns, so they add width along the horizontal axis. Without either
    // flag, lines take no space.
    return m_options & (goVertLine | goFixedVertLine) ? m_gridLineWidth : 0;
}

int TKwCustomGrid::VertLineWidth() const
{
    // Horizontal lines separate rows, so they add height along the vertical axis.
    return m_options & (goHorzLine | goFixedHorzLine) ? m_gridLineWidth : 0;
}

TKwCustomGrid::DrawInfo TKwCustomGrid::CalcDrawInfo() const
{
    return CalcDrawInfoFor(viewport()->width(), viewport()->height());
}

TKwCustomGrid::DrawInfo TKwCustomGrid::CalcDrawInfoFor(int clientWidth, int clientHeight) const
{
    DrawInfo info;
    info.horz = CalcAxis(HorzLineWidth(), m_fixedCols, m_topLeft.x, m_colCount, clientWidth,
                         AxisSizes{&m_colWidths, m_defaultColWidth});
    info.vert = CalcAxis(VertLineWidth(), m_fixedRows, m_topLeft.y, m_rowCount, clientHeight,
                         AxisSizes{&m_rowHeights, m_defaultRowHeight});
    return info;
}

int TKwCustomGrid::VisibleColCount() const
{
    return VisibleCellCount(CalcDrawInfo().horz);
}

int TKwCustomGrid::VisibleRowCount() const
{
    return VisibleCellCount(CalcDrawInfo().vert);
}

QRect TKwCustomGrid::CellRect(int col, int row) const
{
    const DrawInfo info = CalcDrawInfo();
    int left = 0, right = 0, top = 0, bottom = 0;
    // If either axis gives no span for the cell, the result is an empty QRect.
    if (!CellSpan(info.horz, col, left, right) || !CellSpan(info.vert, row, top, bottom))
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

// Forwards to MouseCoord, which reads the cell at x, y on each axis from the current draw info.
void TKwCustomGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    const TGridCoord cell = MouseCoord(x, y);
    col = cell.x;
    row = cell.y;
}

TGridCoord TKwCustomGrid::MouseCoord(int x, int y) const
{
    const DrawInfo info = CalcDrawInfo();
    return TGridCoord{CellAt(info.horz, x), CellAt(info.vert, y)};
}

// Moves the current cell and tells the owner through OnClick, as a click on the cell would.
void TKwCustomGrid::FocusCell(int col, int row, bool moveAnchor)
{
    // Always brings the cell into view, and OnClick fires after the editor has been updated.
    MoveCurrent(col, row, moveAnchor, true);
    UpdateEdit();
    Click();
}

// The selection check comes first: only a cell it accepts becomes current. Moving closes the
// editor unless it is always shown. In row-select mode the current column stays the first
// scrollable one and the selection spans the whole row.
void TKwCustomGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    // Out-of-range cells raise before SelectCell is asked.
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        throw EInvalidGridOperation(kGridIndexOutOfRange);
    // A refused cell leaves everything as it was, with no repaint.
    if (!SelectCell(col, row))
        return;
    m_current = TGridCoord{col, row};
    if (!m_options.testFlag(goAlwaysShowEditor))
        HideEditor();
    // The anchor stays put only when range selection is on and the caller keeps it.
    if (moveAnchor || !m_options.testFlag(goRangeSelect)) {
        m_anchor = m_current;
        if (m_options.testFlag(goRowSelect))
            m_anchor.x = m_colCount - 1;
    }
    if (m_options.testFlag(goRowSelect))
        m_current.x = m_fixedCols;
    if (show)
        ClampInView(m_current);
    SelectionMoved();
}

// A range selection moves its far corner; without range selection the cell becomes current.
void TKwCustomGrid::MoveAnchor(const TGridCoord& cell)
{
    // While editing, range select acts like a plain move of the current cell.
    if (m_options.testFlag(goRangeSelect) && !m_options.testFlag(goEditing)) {
        m_anchor = cell;
        if (m_options.testFlag(goRowSelect))
            m_anchor.x = m_colCount - 1;
        ClampInView(cell);
        SelectionMoved();
    } else {
        MoveCurrent(cell.x, cell.y, true, true);
    }
}

// Before the grid is first shown its size means nothing: the current cell is brought into view
// when it appears instead.
void TKwCustomGrid::ClampInView(const TGridCoord& cell)
{
    if (!isVisible()) {
        m_clampWhenShown = true;
        return;
    }
    const DrawInfo info = CalcDrawInfo();
    int left = m_topLeft.x;
    int top = m_topLeft.y;
    // Fixed cells never scroll the view. A scrollable cell left of the view becomes the first one
    // shown. A cell past the last fully visible one scrolls in from the right, and max stops that
    // from moving the view back.
    if (cell.x >= m_fixedCols) {
        if (cell.x < left)
            left = cell.x;
        else if (cell.x > info.horz.lastFullVisibleCell)
            left = std::max(left, FirstCellToShow(info.horz, cell.x));
    }
    if (cell.y >= m_fixedRows) {
        if (cell.y < top)
            top = cell.y;
        else if (cell.y > info.vert.lastFullVisibleCell)
            top = std::max(top, FirstCellToShow(info.vert, cell.y));
    }
    MoveTopLeft(left, top);
}

void TKwCustomGrid::MoveTopLeft(int left, int top)
{
    // An unchanged top-left sends no notification.
    if (left == m_topLeft.x && top == m_topLeft.y)
        return;
    m_topLeft = TGridCoord{left, top};
    TopLeftMoved();
}

void TKwCustomGrid::TopLeftMoved()
{
    UpdateScrollPos();
    InvalidateGrid();
    // Scroll bars and repaint come first; TopLeftChanged then places the editor and, in
    // subclasses, tells the owner.
    TopLeftChanged();
}

void TKwCustomGrid::SelectionMoved()
{
    InvalidateGrid();
}

void TKwCustomGrid::MoveColumn(int fromIndex, int toIndex)
{
    CheckCol(fromIndex);
    CheckCol(toIndex);
    // Moving a column onto itself skips ColumnMoved and every other step.
    if (fromIndex == toIndex)
        return;
    MoveExtent(m_colWidths, fromIndex, toIndex);
    MoveExtent(m_tabStops, fromIndex, toIndex);
    MoveAdjust(m_current.x, fromIndex, toIndex);
    MoveAdjust(m_anchor.x, fromIndex, toIndex);
    // An editor column of -1 means no editor cell, so it is not adjusted.
    if (m_inplaceCol >= 0)
        MoveAdjust(m_inplaceCol, fromIndex, toIndex);
    // The row-select selection is always the whole row, whatever moved.
    if (m_options.testFlag(goRowSelect)) {
        m_current.x = m_fixedCols;
        m_anchor.x = m_colCount - 1;
    }
    // Subclasses are called after the grid's own arrays and indexes are adjusted.
    ColumnMoved(fromIndex, toIndex);
    // Also when every column still has the default width: the owner's column map follows moves.
    ColWidthsChanged();
    InvalidateGrid();
}

void TKwCustomGrid::MoveRow(int fromIndex, int toIndex)
{
    CheckRow(fromIndex);
    CheckRow(toIndex);
    if (fromIndex == toIndex)
        return;
    // Row heights move like column widths; there are no row tab stops.
    MoveExtent(m_rowHeights, fromIndex, toIndex);
    MoveAdjust(m_current.y, fromIndex, toIndex);
    MoveAdjust(m_anchor.y, fromIndex, toIndex);
    if (m_inplaceRow >= 0)
        MoveAdjust(m_inplaceRow, fromIndex, toIndex);
    RowMoved(fromIndex, toIndex);
    RowHeightsChanged();
    InvalidateGrid();
}

// A grid keeps at least one row: deleting the last one is refused rather than ignored.
void TKwCustomGrid::DeleteRow(int row)
{
    CheckRow(row);
    if (m_rowCount <= 1)
        throw EInvalidGridOperation(kTooManyDeleted);
    // The row goes to the end and the count then drops it. With 5 rows, deleting row 1 moves it to
    // 4, shifts rows 2–4 to 1–3, and the new count of 4 cuts off the old row 1.
    MoveRow(row, m_rowCount - 1);
    SetRowCount(m_rowCount - 1);
}

void TKwCustomGrid::InvalidateCell(int col, int row)
{
    const QRect rect = CellRect(col, row);
    // A cell with no visible rect causes no repaint.
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void TKwCustomGrid::InvalidateGrid()
{
    viewport()->update();
}

// --- Overridable steps -----------------------------------------------------------------------------

bool TKwCustomGrid::SelectCell(int, int)
{
    // The base accepts every cell.
    return true;
}

void TKwCustomGrid::DrawCell(int, int, const QRect&, TGridDrawState) {}

void TKwCustomGrid::ColWidthsChanged()
{
    UpdateScrollRange();
    PlaceEditor();
    InvalidateGrid();
}

void TKwCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    PlaceEditor();
    InvalidateGrid();
}

void TKwCustomGrid::ColumnMoved(int, int) {}

void TKwCustomGrid::RowMoved(int, int) {}

void TKwCustomGrid::TopLeftChanged()
{
    // Keeps the editor over its cell after scrolling.
    PlaceEditor();
}

void TKwCustomGrid::SizeChanged(int, int) {}

void TKwCustomGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TKwCustomGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

QString TKwCustomGrid::GetEditText(int, int)
{
    return QString();
}

void TKwCustomGrid::SetEditText(int, int, const QString&) {}

QString TKwCustomGrid::GetEditMask(int, int)
{
    return QString();
}

// --- Scrolling -------------------------------------------------------------------------------------

void TKwCustomGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollRange();
    PlaceEditor();
}

void TKwCustomGrid::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    UpdateScrollRange();
    // Applies a clamp that ClampInView put off while the grid was hidden.
    if (m_clampWhenShown) {
        m_clampWhenShown = false;
        ClampInView(m_current);
    }
    PlaceEditor();
}

// The scroll bars count cells, not pixels: the position is the first scrollable cell in view.
// When the view grows (or the cells shrink) the first cell in view comes back as far as the cells
// fill the view: rows scrolled away while the window was still small are shown again.
void TKwCustomGrid::UpdateScrollRange()
{
    const bool was = m_updatingScrollBars;
    m_updatingScrollBars = true;
    const DrawInfo info = CalcDrawInfo();
    // The range runs from the first scrollable index to the last index that can still be the first
    // one in view, and never below the fixed count.
    const int maxLeft = std::max(m_fixedCols, MaxFirstCell(info.horz));
    const int maxTop = std::max(m_fixedRows, MaxFirstCell(info.vert));
    horizontalScrollBar()->setRange(m_fixedCols, maxLeft);
    // One page is as many cells as are visible, at least 1.
    horizontalScrollBar()->setPageStep(std::max(1, VisibleCellCount(info.horz)));
    verticalScrollBar()->setRange(m_fixedRows, maxTop);
    verticalScrollBar()->setPageStep(std::max(1, VisibleCellCount(info.vert)));
    m_updatingScrollBars = was;
    // A top-left past the new maximum is pulled back through MoveTopLeft, which fires the
    // notifications. Otherwise only the bar values are synced.
    if (m_topLeft.x > maxLeft || m_topLeft.y > maxTop)
        MoveTopLeft(std::min(m_topLeft.x, maxLeft), std::min(m_topLeft.y, maxTop));
    else
        UpdateScrollPos();
}

void TKwCustomGrid::UpdateScrollPos()
{
    const bool was = m_updatingScrollBars;
    m_updatingScrollBars = true;
    horizontalScrollBar()->setValue(m_topLeft.x);
    verticalScrollBar()->setValue(m_topLeft.y);
    m_updatingScrollBars = was;
}

void TKwCustomGrid::scrollContentsBy(int, int)
{
    // Ignores bar changes made by the grid itself.
    if (m_updatingScrollBars)
        return;
    // The bar's value itself becomes the top-left index; the pixel deltas are unused.
    const int left = std::clamp(horizontalScrollBar()->value(), m_fixedCols, m_colCount - 1);
    const int top = std::clamp(verticalScrollBar()->value(), m_fixedRows, m_rowCount - 1);
    MoveTopLeft(left, top);
}

// Each notch of the wheel moves the current row by one, unless the owner scrolls its list.
void TKwCustomGrid::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    if (OnWheelLines) {
        // A notch is 120 eighths of a degree; touchpads send parts of one, which add up.
        m_wheelRest += delta;
        const int notches = m_wheelRest / 120;
        m_wheelRest -= notches * 120;
        // Each notch asks for 3 lines. A handler returning true consumes the event, as does a
        // partial notch. False falls through, moving the current row by a single row.
        if (notches == 0 || OnWheelLines(this, notches * 3)) {
            e->accept();
            return;
        }
    }
    // A negative delta moves down one row and a positive one moves up. Movement stops at the last
    // row and at the first scrollable row.
    if (delta < 0 && m_current.y < m_rowCount - 1)
        SetRow(m_current.y + 1);
    else if (delta > 0 && m_current.y > m_fixedRows)
        SetRow(m_current.y - 1);
    e->accept();
}

} // namespace grid
