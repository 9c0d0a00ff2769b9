// Painting of the grid base. Only the cells in view are visited, so the cost of a paint depends
// on the size of the window, not on the number of rows behind it.
#include "grid/TKwCustomGrid.h"

#include "grid/TInplaceEdit.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace grid {
namespace {

// Colours of the lines: black in the fixed area, silver between the scrollable cells.
const QColor kFixedLineColor(0, 0, 0);
const QColor kLineColor(0xC0, 0xC0, 0xC0);
// The editor's frame: navy.
const QColor kEditorFrameColor(0x00, 0x00, 0x80);

struct Span {
    int cell;
    int start;
    int end;  // exclusive, clipped to the client size
};

// The cells of one axis in view, fixed cells first.
std::vector<Span> VisibleSpans(const GridAxisInfo& axis)
{
    std::vector<Span> spans;
    auto add = [&](int cell) {
        Span span{cell, 0, 0};
        if (!CellSpan(axis, cell, span.start, span.end))
            return false;
        spans.push_back(span);
        return true;
    };
    for (int cell = 0; cell < axis.fixedCellCount; ++cell)
        if (!add(cell))
            break;
    for (int cell = axis.firstGridCell; cell < axis.gridCellCount; ++cell)
        if (!add(cell))
            break;
    return spans;
}

// The dotted focus rectangle, inverted on what is under it so it shows on any cell colour.
void DrawFocusRect(QPainter& painter, const QRect& rect)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

// The raised edge of a fixed cell with the 3-D look: light above and left, shadow below and right.
void DrawRaisedEdge(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const int l = rect.x();
    const int t = rect.y();
    const int r = RectRight(rect) - 1;
    const int b = RectBottom(rect) - 1;
    painter.save();
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(l, t, r - 1, t);
    painter.drawLine(l, t, l, b - 1);
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
    painter.restore();
}

} // namespace

void TKwCustomGrid::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    PaintGrid(painter, e->rect());
}

// Order: the lines; the corner cells; the fixed rows of the scrollable columns; the fixed columns
// of the scrollable rows; the scrollable cells; the row-select focus rectangle; the area beyond
// the last cells; then OnPaintCh.
void TKwCustomGrid::PaintGrid(QPainter& painter, const QRect& dirty)
{
    struct CanvasScope {
        QPainter*& canvas;
        ~CanvasScope() { canvas = nullptr; }
    } scope{m_canvas};
    m_canvas = &painter;

    const DrawInfo info = CalcDrawInfo();
    const int lastCol = m_colCount - 1;
    const int lastRow = m_rowCount - 1;

    DrawLines(painter, info);
    DrawCells(painter, info, 0, 0, m_fixedCols - 1, m_fixedRows - 1, m_fixedLTopColor, true, dirty);
    DrawCells(painter, info, m_topLeft.x, 0, lastCol, m_fixedRows - 1, m_fixedTopColor, true, dirty);
    DrawCells(painter, info, 0, m_topLeft.y, m_fixedCols - 1, lastRow, m_fixedLeftColor, true, dirty);
    DrawCells(painter, info, m_topLeft.x, m_topLeft.y, lastCol, lastRow, m_color, false, dirty);

    if (m_options.testFlag(goRowSelect) && m_defaultDrawing && IsActiveControl()) {
        const TGridRect sel = Selection();
        int left = 0, right = 0, top = 0, bottom = 0;
        int unused = 0;
        const int firstCol = std::max(sel.left, m_topLeft.x);
        const int lastVisibleCol = std::min(sel.right, info.horz.lastFullVisibleCell + 1);
        const int firstRow = std::max(sel.top, m_topLeft.y);
        const int lastVisibleRow = std::min(sel.bottom, info.vert.lastFullVisibleCell + 1);
        if (CellSpan(info.horz, firstCol, left, unused) && CellSpan(info.vert, firstRow, top, unused)) {
            right = left;
            bottom = top;
            for (int c = lastVisibleCol; c >= firstCol; --c)
                if (CellSpan(info.horz, c, unused, right))
                    break;
            for (int r = lastVisibleRow; r >= firstRow; --r)
                if (CellSpan(info.vert, r, unused, bottom))
                    break;
            DrawFocusRect(painter, QRect(left, top, right - left, bottom - top));
        }
    }

    const int width = viewport()->width();
    const int height = viewport()->height();
    if (info.horz.gridBoundary < width)
        painter.fillRect(QRect(info.horz.gridBoundary, 0, width - info.horz.gridBoundary, height), m_color);
    if (info.vert.gridBoundary < height)
        painter.fillRect(QRect(0, info.vert.gridBoundary, info.horz.gridBoundary, height - info.vert.gridBoundary),
                         m_color);

    // Feedback of sizing and moving: a line where the border or the column will land.
    if (m_gridState == GridState::ColSizing || m_gridState == GridState::RowSizing) {
        const int pos = m_sizingPos - m_sizingOffset;
        painter.save();
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (m_gridState == GridState::ColSizing)
            painter.fillRect(QRect(pos, 0, 1, info.vert.gridBoundary), Qt::white);
        else
            painter.fillRect(QRect(0, pos, info.horz.gridBoundary, 1), Qt::white);
        painter.restore();
    } else if (m_gridState == GridState::ColMoving && m_movePos != m_moveIndex) {
        int start = 0, end = 0;
        if (CellSpan(info.horz, m_movePos, start, end)) {
            const int x = m_movePos > m_moveIndex ? start + info.horz.sizes.Extent(m_movePos) : start;
            painter.fillRect(QRect(x - 1, 0, 3, info.vert.gridBoundary), palette().color(QPalette::Highlight));
        }
    } else if (m_gridState == GridState::RowMoving && m_movePos != m_moveIndex) {
        int start = 0, end = 0;
        if (CellSpan(info.vert, m_movePos, start, end)) {
            const int y = m_movePos > m_moveIndex ? start + info.vert.sizes.Extent(m_movePos) : start;
            painter.fillRect(QRect(0, y - 1, info.horz.gridBoundary, 3), palette().color(QPalette::Highlight));
        }
    }

    DrawEditorFrame(painter);

    if (OnPaintCh)
        OnPaintCh(this);
}

// Every cell is followed by its line. A line switched off by the options keeps its width and is
// filled with the background of its area.
void TKwCustomGrid::DrawLines(QPainter& painter, const DrawInfo& info)
{
    const std::vector<Span> cols = VisibleSpans(info.horz);
    const std::vector<Span> rows = VisibleSpans(info.vert);
    const int vertWidth = info.horz.effectiveLineWidth;
    const int horzWidth = info.vert.effectiveLineWidth;
    const QColor fixedVert = m_options.testFlag(goFixedVertLine) ? kFixedLineColor : m_fixedColor;
    const QColor fixedHorz = m_options.testFlag(goFixedHorzLine) ? kFixedLineColor : m_fixedColor;
    const QColor cellVert = m_options.testFlag(goVertLine) ? kLineColor : m_color;
    const QColor cellHorz = m_options.testFlag(goHorzLine) ? kLineColor : m_color;
    const int gridRight = info.horz.gridBoundary;
    const int gridBottom = info.vert.gridBoundary;

    if (vertWidth > 0) {
        for (const Span& span : cols) {
            const int x = span.start + info.horz.sizes.Extent(span.cell);
            if (x >= gridRight)
                continue;
            if (span.cell < m_fixedCols) {
                painter.fillRect(QRect(x, 0, vertWidth, gridBottom), fixedVert);
            } else {
                painter.fillRect(QRect(x, 0, vertWidth, info.vert.fixedBoundary), fixedVert);
                painter.fillRect(QRect(x, info.vert.fixedBoundary, vertWidth, gridBottom - info.vert.fixedBoundary),
                                 cellVert);
            }
        }
    }
    if (horzWidth > 0) {
        for (const Span& span : rows) {
            const int y = span.start + info.vert.sizes.Extent(span.cell);
            if (y >= gridBottom)
                continue;
            if (span.cell < m_fixedRows) {
                painter.fillRect(QRect(0, y, gridRight, horzWidth), fixedHorz);
            } else {
                painter.fillRect(QRect(0, y, info.horz.fixedBoundary, horzWidth), fixedHorz);
                painter.fillRect(QRect(info.horz.fixedBoundary, y, gridRight - info.horz.fixedBoundary, horzWidth),
                                 cellHorz);
            }
        }
    }
}

void TKwCustomGrid::DrawCells(QPainter& painter, const DrawInfo& info, int firstCol, int firstRow, int lastCol,
                              int lastRow, const QColor& background, bool fixed, const QRect& dirty)
{
    if (firstCol > lastCol || firstRow > lastRow)
        return;
    const bool active = IsActiveControl();
    const TGridRect sel = Selection();
    const bool highlightFocused = m_options & (goDrawFocusSelected | goRowSelect);
    const QPalette pal = palette();

    std::vector<Span> cols;
    for (const Span& span : VisibleSpans(info.horz))
        if (span.cell >= firstCol && span.cell <= lastCol)
            cols.push_back(span);
    std::vector<Span> rows;
    for (const Span& span : VisibleSpans(info.vert))
        if (span.cell >= firstRow && span.cell <= lastRow)
            rows.push_back(span);

    for (const Span& row : rows) {
        for (const Span& col : cols) {
            const QRect rect(col.start, row.start, col.end - col.start, row.end - row.start);
            if (rect.isEmpty() || !rect.intersects(dirty))
                continue;
            TGridDrawState state;
            QColor back = background;
            QColor text = pal.color(fixed ? QPalette::ButtonText : QPalette::Text);
            if (fixed) {
                state |= gdFixed;
            } else {
                if (active && col.cell == m_current.x && row.cell == m_current.y)
                    state |= gdFocused;
                if (col.cell >= sel.left && col.cell <= sel.right && row.cell >= sel.top && row.cell <= sel.bottom)
                    state |= gdSelected;
                if (state.testFlag(gdSelected) && (!state.testFlag(gdFocused) || highlightFocused)) {
                    back = pal.color(QPalette::Highlight);
                    text = pal.color(QPalette::HighlightedText);
                }
            }

            painter.save();
            painter.setBrush(back);
            painter.setPen(text);
            painter.setBackground(back);
            painter.setFont(font());
            DrawCell(col.cell, row.cell, rect, state);
            painter.restore();

            if (m_defaultDrawing && fixed && m_ctl3D)
                DrawRaisedEdge(painter, rect, pal);
            // The open editor covers its cell: no focus rectangle shows around it.
            const bool editorAlwaysOn = m_options.testFlag(goEditing) && m_options.testFlag(goAlwaysShowEditor);
            const bool underEditor = m_editor && m_editor->isVisible() && col.cell == m_inplaceCol
                                     && row.cell == m_inplaceRow;
            if (m_defaultDrawing && state.testFlag(gdFocused) && !editorAlwaysOn && !underEditor
                && !m_options.testFlag(goRowSelect))
                DrawFocusRect(painter, rect);
        }
    }
}

// The editor's frame, two pixels outside it, when the editor lies wholly inside the client area
// (every edge at 1 or more).
void TKwCustomGrid::DrawEditorFrame(QPainter& painter)
{
    if (!m_editor || !m_editor->isVisible())
        return;
    const QRect g = m_editor->geometry();
    if (g.left() < 1 || g.top() < 1 || RectRight(g) < 1 || RectBottom(g) < 1)
        return;
    painter.save();
    painter.setPen(QPen(kEditorFrameColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(g.x() - 2, g.y() - 2, g.width() + 3, g.height() + 3));
    painter.restore();
}

} // namespace grid
