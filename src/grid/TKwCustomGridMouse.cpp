// Mouse handling of the grid base: selecting, sizing and moving columns and rows, edge scrolling.
#include "grid/TKwCustomGrid.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace grid {
namespace {

// Half-width of the band around a border in which a press starts sizing.
constexpr int kSizingBand = 3;

TShiftState ShiftOf(const QMouseEvent* e, bool doubleClick = false)
{
    return TShiftState{e->modifiers(), e->buttons(), doubleClick};
}

} // namespace

void TKwCustomGrid::mousePressEvent(QMouseEvent* e)
{
    // The position is kept because TimedScroll runs from the timer without an event and reads
    // m_lastMouse to learn where the pointer is.
    m_lastMouse = e->position().toPoint();
    // Every press goes through MouseDown, so a subclass overriding MouseDown sees the same calls
    // whether the press came from Qt or elsewhere.
    MouseDown(e->button(), ShiftOf(e), m_lastMouse.x(), m_lastMouse.y());
    e->accept();
}

// The second press of a double click: OnDblClick, then the press itself with the double flag.
void TKwCustomGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_lastMouse = e->position().toPoint();
    // ShiftOf with true sets the double flag, which makes MouseDown call DblClick instead of
    // sizing, moving or selecting.
    MouseDown(e->button(), ShiftOf(e, true), m_lastMouse.x(), m_lastMouse.y());
    e->accept();
}

void TKwCustomGrid::mouseMoveEvent(QMouseEvent* e)
{
    m_lastMouse = e->position().toPoint();
    MouseMove(ShiftOf(e), m_lastMouse.x(), m_lastMouse.y());
    e->accept();
}

void TKwCustomGrid::mouseReleaseEvent(QMouseEvent* e)
{
    m_lastMouse = e->position().toPoint();
    MouseUp(e->button(), ShiftOf(e), m_lastMouse.x(), m_lastMouse.y());
    e->accept();
}

// A border of a column in the fixed rows (with goColSizing) or of a row in the fixed columns (with
// goRowSizing) starts sizing. offset is the distance of the press from the border, kept while
// dragging.
TKwCustomGrid::GridState TKwCustomGrid::CalcSizingState(int x, int y, const DrawInfo& info, int& index,
                                                        int& offset) const
{
    // Visits the fixed cells, then jumps to firstGridCell so scrolled-off cells are skipped, and
    // stops at the first cell CellSpan rejects. The last match is kept, so where bands of narrow
    // cells overlap the later cell wins. Example: start 0, extent 64, line width 1 gives border 64
    // and band 61 to 67; a press at 62 gives offset -2.
    auto findBorder = [&](const GridAxisInfo& axis, int pos) {
        int found = -1;
        for (int cell = 0; cell < axis.gridCellCount; ++cell) {
            // Reached once, when the fixed cells are done; the loop's ++ then continues from
            // firstGridCell.
            if (cell == axis.fixedCellCount && cell < axis.firstGridCell)
                cell = axis.firstGridCell;
            int start = 0, end = 0;
            if (!CellSpan(axis, cell, start, end))
                break;
            const int border = start + axis.sizes.Extent(cell);
            if (pos >= border - kSizingBand && pos < border + axis.effectiveLineWidth + kSizingBand) {
                found = cell;
                offset = pos - border;
            }
        }
        return found;
    };

    // Column borders are only tested for presses inside the fixed rows. Column sizing is tried
    // first, so in the corner area a column border takes precedence over a row border.
    if (m_options.testFlag(goColSizing) && y >= 0 && y < info.vert.fixedBoundary) {
        index = findBorder(info.horz, x);
        if (index >= 0)
            return GridState::ColSizing;
    }
    if (m_options.testFlag(goRowSizing) && x >= 0 && x < info.horz.fixedBoundary) {
        index = findBorder(info.vert, y);
        if (index >= 0)
            return GridState::RowSizing;
    }
    return GridState::Normal;
}

// The grid's own press handling comes first; OnMouseDown then sees the new current cell.
void TKwCustomGrid::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    // Only the left button changes grid state; other buttons only reach OnMouseDown.
    if (button == Qt::LeftButton) {
        if (shift.doubleClick) {
            DblClick();
        } else {
            const DrawInfo info = CalcDrawInfo();
            int index = 0;
            int offset = 0;
            const GridState sizing = CalcSizingState(x, y, info, index, offset);
            // A press on a border starts sizing and suppresses moving and selecting.
            if (sizing != GridState::Normal) {
                m_gridState = sizing;
                m_sizingIndex = index;
                m_sizingOffset = offset;
                // m_sizingPos follows the pointer along the sized axis; the feedback line is
                // painted at m_sizingPos minus m_sizingOffset.
                m_sizingPos = sizing == GridState::ColSizing ? x : y;
                InvalidateGrid();
            } else {
                const TGridCoord cell{CellAt(info.horz, x), CellAt(info.vert, y)};
                // A press in the fixed rows over a scrollable column starts moving that column;
                // m_moveIndex is the source and m_movePos the target, both starting at the pressed
                // column.
                if (cell.y >= 0 && cell.y < m_fixedRows && cell.x >= m_fixedCols
                    && m_options.testFlag(goColMoving)) {
                    m_gridState = GridState::ColMoving;
                    m_moveIndex = cell.x;
                    m_movePos = cell.x;
                    // The timer drives TimedScroll, which scrolls while the pointer is held past
                    // an edge.
                    StartScrollTimer();
                    InvalidateGrid();
                } else if (cell.x >= 0 && cell.x < m_fixedCols && cell.y >= m_fixedRows
                           && m_options.testFlag(goRowMoving)) {
                    m_gridState = GridState::RowMoving;
                    m_moveIndex = cell.y;
                    m_movePos = cell.y;
                    StartScrollTimer();
                    InvalidateGrid();
                } else if (cell.x >= m_fixedCols && cell.y >= m_fixedRows) {
                    // A press on the current cell of an editing grid opens the editor.
                    if (m_options.testFlag(goEditing) && !m_options.testFlag(goRowSelect)
                        && !m_options.testFlag(goAlwaysShowEditor) && cell == m_current) {
                        ShowEditor();
                    } else {
                        // Selecting lasts until the left button is released in MouseUp.
                        m_gridState = GridState::Selecting;
                        StartScrollTimer();
                        // With Shift the anchor moves and the current cell stays, extending the
                        // selection.
                        if (shift.shift())
                            MoveAnchor(cell);
                        else
                            MoveCurrent(cell.x, cell.y, true, true);
                    }
                }
            }
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TKwCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    const DrawInfo info = CalcDrawInfo();
    switch (m_gridState) {
    case GridState::Selecting: {
        const TGridCoord cell{CellAt(info.horz, x), CellAt(info.vert, y)};
        if (cell.x >= m_fixedCols && cell.y >= m_fixedRows) {
            // With range selection and no editing the anchor is the moving end; otherwise the
            // current cell is. In row-select mode only rows are compared, so moving across columns
            // of the same row changes nothing.
            const bool range = m_options.testFlag(goRangeSelect) && !m_options.testFlag(goEditing);
            const TGridCoord end = range ? m_anchor : m_current;
            const bool sameCell = m_options.testFlag(goRowSelect) ? cell.y == end.y : cell == end;
            if (!sameCell)
                MoveAnchor(cell);
        }
        break;
    }
    case GridState::ColSizing:
        // Sizing only records the pointer and repaints the feedback line; the new size is applied
        // on release.
        m_sizingPos = x;
        InvalidateGrid();
        break;
    case GridState::RowSizing:
        m_sizingPos = y;
        InvalidateGrid();
        break;
    case GridState::ColMoving: {
        const int cell = CellAt(info.horz, x);
        // The target changes only over a scrollable column and only when it differs, so the grid
        // is not repainted for every pixel of movement.
        if (cell >= m_fixedCols && cell != m_movePos) {
            m_movePos = cell;
            InvalidateGrid();
        }
        break;
    }
    case GridState::RowMoving: {
        const int cell = CellAt(info.vert, y);
        if (cell >= m_fixedRows && cell != m_movePos) {
            m_movePos = cell;
            InvalidateGrid();
        }
        break;
    }
    case GridState::Normal: {
        int index = 0;
        int offset = 0;
        // With no button held, the sizing test only chooses the cursor shape as hover feedback.
        const GridState sizing = CalcSizingState(x, y, info, index, offset);
        if (sizing == GridState::ColSizing)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (sizing == GridState::RowSizing)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    }
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TKwCustomGrid::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    if (button == Qt::LeftButton) {
        // The state is saved and reset to Normal before dispatching, and the timer is stopped, so
        // whatever MoveColumn, Click or the setters trigger already sees a finished drag.
        const GridState state = m_gridState;
        m_gridState = GridState::Normal;
        StopScrollTimer();
        switch (state) {
        case GridState::Selecting: {
            const DrawInfo info = CalcDrawInfo();
            const TGridCoord cell{CellAt(info.horz, x), CellAt(info.vert, y)};
            if (cell.x >= m_fixedCols && cell.y >= m_fixedRows) {
                const bool range = m_options.testFlag(goRangeSelect) && !m_options.testFlag(goEditing);
                const TGridCoord end = range ? m_anchor : m_current;
                // The same end-of-range test as in MouseMove, so a release on a cell the pointer
                // reached without a move event still updates the selection.
                const bool sameCell = m_options.testFlag(goRowSelect) ? cell.y == end.y : cell == end;
                if (!sameCell)
                    MoveAnchor(cell);
            }
            // After a selection drag the editor is updated before Click.
            UpdateEdit();
            Click();
            break;
        }
        case GridState::ColSizing:
        case GridState::RowSizing: {
            const DrawInfo info = CalcDrawInfo();
            const bool cols = state == GridState::ColSizing;
            int start = 0;
            int end = 0;
            if (CellSpan(cols ? info.horz : info.vert, m_sizingIndex, start, end)) {
                // The border is placed where the pointer is, corrected by the grab offset.
                // Example: offset -2, start 0, release at 100 gives 100 + 2 - 0 = 102.
                const int newSize = (cols ? x : y) - m_sizingOffset - start;
                // Sizes of 1 or less are ignored, so dragging a border past its cell's start
                // leaves the size unchanged.
                if (newSize > 1) {
                    if (cols)
                        SetColWidths(m_sizingIndex, newSize);
                    else
                        SetRowHeights(m_sizingIndex, newSize);
                }
            }
            InvalidateGrid();
            break;
        }
        case GridState::ColMoving:
            // Dropping on the starting column moves nothing but still repaints to clear the
            // feedback.
            if (m_movePos != m_moveIndex)
                MoveColumn(m_moveIndex, m_movePos);
            InvalidateGrid();
            break;
        case GridState::RowMoving:
            if (m_movePos != m_moveIndex)
                MoveRow(m_moveIndex, m_movePos);
            InvalidateGrid();
            break;
        case GridState::Normal:
            break;
        }
    }
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TKwCustomGrid::StartScrollTimer()
{
    m_scrollTimer->start();
}

void TKwCustomGrid::StopScrollTimer()
{
    m_scrollTimer->stop();
}

// While the button is held beyond an edge of the scrollable cells, the view scrolls by one cell
// every tick and the selection (or the column or row being moved) follows to the new edge.
void TKwCustomGrid::TimedScroll()
{
    // The timer is stopped here for any other state, so sizing or a finished drag ends the timed
    // scrolling.
    if (m_gridState != GridState::Selecting && m_gridState != GridState::ColMoving
        && m_gridState != GridState::RowMoving) {
        StopScrollTimer();
        return;
    }
    DrawInfo info = CalcDrawInfo();
    const int x = m_lastMouse.x();
    const int y = m_lastMouse.y();
    // Horizontal scrolling serves column moving and cell selection without row select; vertical
    // scrolling serves everything except column moving.
    const bool horzAllowed = m_gridState == GridState::ColMoving
                             || (m_gridState == GridState::Selecting && !m_options.testFlag(goRowSelect));
    const bool vertAllowed = m_gridState != GridState::ColMoving;
    int dx = 0;
    int dy = 0;
    if (horzAllowed) {
        // A pointer over the fixed columns or left of them scrolls back; at or past
        // fullVisBoundary it scrolls forward.
        if (x < info.horz.fixedBoundary)
            dx = -1;
        else if (x >= info.horz.fullVisBoundary)
            dx = 1;
    }
    if (vertAllowed) {
        if (y < info.vert.fixedBoundary)
            dy = -1;
        else if (y >= info.vert.fullVisBoundary)
            dy = 1;
    }
    if (dx == 0 && dy == 0)
        return;

    // The upper bound is never below the current top-left, so std::clamp always gets low ≤ high,
    // and a view already beyond MaxFirstCell is not pulled back. Example: fixedCols 1, topLeft 5,
    // MaxFirstCell 5, dx +1 gives clamp(6, 1, 5) = 5, so it returns with no change.
    const int maxLeft = std::max(m_fixedCols, MaxFirstCell(info.horz));
    const int maxTop = std::max(m_fixedRows, MaxFirstCell(info.vert));
    const int left = std::clamp(m_topLeft.x + dx, m_fixedCols, std::max(maxLeft, m_topLeft.x));
    const int top = std::clamp(m_topLeft.y + dy, m_fixedRows, std::max(maxTop, m_topLeft.y));
    if (left == m_topLeft.x && top == m_topLeft.y)
        return;
    MoveTopLeft(left, top);
    // The layout is recomputed because MoveTopLeft changed which cells are in view.
    info = CalcDrawInfo();

    // Scrolling back picks the first scrollable cell in view and scrolling forward picks the last
    // fully visible one; an axis that did not scroll keeps its coordinate.
    auto edgeCell = [](const GridAxisInfo& axis, int delta, int keep) {
        if (delta < 0)
            return axis.firstGridCell;
        if (delta > 0)
            return axis.lastFullVisibleCell;
        return keep;
    };
    switch (m_gridState) {
    case GridState::Selecting: {
        const bool range = m_options.testFlag(goRangeSelect) && !m_options.testFlag(goEditing);
        const TGridCoord end = range ? m_anchor : m_current;
        MoveAnchor(TGridCoord{edgeCell(info.horz, dx, end.x), edgeCell(info.vert, dy, end.y)});
        break;
    }
    case GridState::ColMoving:
        m_movePos = edgeCell(info.horz, dx, m_movePos);
        break;
    case GridState::RowMoving:
        m_movePos = edgeCell(info.vert, dy, m_movePos);
        break;
    default:
        break;
    }
    InvalidateGrid();
}

// The popup menu opens where the context menu was asked for (right button, menu key).
void TKwCustomGrid::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu opens at the global position of the request; without a menu the event is ignored,
    // so Qt passes it on to the parent.
    if (m_popupMenu) {
        m_popupMenu->popup(e->globalPos());
        e->accept();
    } else {
        e->ignore();
    }
}

} // namespace grid
