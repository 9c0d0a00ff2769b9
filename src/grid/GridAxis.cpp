/*
 * Computes the on-screen layout of one grid axis and answers position questions from it. CalcAxis
 * adds up each fixed cell and then each scrollable cell from firstCell, counting its extent plus
 * the line width, and stores the boundaries in a GridAxisInfo. CellSpan, CellAt, MaxFirstCell and
 * FirstCellToShow walk the same AxisSizes again, so the vector that AxisSizes points to must
 * outlive the record.
 */
#include "grid/GridAxis.h"

namespace grid {

GridAxisInfo CalcAxis(int lineWidth, int fixedCount, int firstCell, int cellCount, int extent,
                      AxisSizes sizes)
{
    GridAxisInfo axis;
    axis.effectiveLineWidth = lineWidth;
    axis.gridExtent = extent;
    axis.fixedCellCount = fixedCount;
    axis.firstGridCell = firstCell;
    axis.gridCellCount = cellCount;
    axis.sizes = sizes;

    for (int i = 0; i < fixedCount; ++i)
        axis.fixedBoundary += sizes.Extent(i) + lineWidth;

    axis.gridBoundary = axis.fixedBoundary;
    axis.fullVisBoundary = axis.fixedBoundary;
    // This starts at firstCell even when that cell does not fit, so VisibleCellCount is never
    // below one.
    axis.lastFullVisibleCell = firstCell;
    // The line after a cell may be cut by the client edge: the cell still counts as wholly in view.
    for (int i = firstCell; i < cellCount; ++i) {
        axis.gridBoundary += sizes.Extent(i) + lineWidth;
        // Example: with extent 100, line width 1 and cells 49 and 50 wide, the boundaries are 50
        // and then 101. That is not past 101, so the second cell counts as wholly visible, and the
        // final clip brings gridBoundary to 100.
        if (axis.gridBoundary > extent + lineWidth) {
            axis.gridBoundary = extent;
            break;
        }
        axis.lastFullVisibleCell = i;
        axis.fullVisBoundary = axis.gridBoundary;
    }
    if (axis.gridBoundary > extent)
        axis.gridBoundary = extent;
    return axis;
}

bool CellSpan(const GridAxisInfo& axis, int cell, int& start, int& end)
{
    if (cell < 0 || cell >= axis.gridCellCount)
        return false;
    const int lw = axis.effectiveLineWidth;
    int pos = 0;
    if (cell < axis.fixedCellCount) {
        for (int i = 0; i < cell; ++i)
            pos += axis.sizes.Extent(i) + lw;
    } else {
        if (cell < axis.firstGridCell)
            return false;
        pos = axis.fixedBoundary;
        for (int i = axis.firstGridCell; i < cell; ++i) {
            pos += axis.sizes.Extent(i) + lw;
            if (pos >= axis.gridExtent)
                return false;
        }
    }
    if (pos >= axis.gridExtent)
        return false;
    start = pos;
    end = pos + axis.sizes.Extent(cell);
    if (end > axis.gridExtent)
        end = axis.gridExtent;
    return true;
}

int CellAt(const GridAxisInfo& axis, int pos)
{
    if (pos < 0 || pos >= axis.gridExtent)
        return -1;
    const int lw = axis.effectiveLineWidth;
    int next = 0;
    if (pos < axis.fixedBoundary) {
        for (int i = 0; i < axis.fixedCellCount; ++i) {
            next += axis.sizes.Extent(i) + lw;
            if (pos < next)
                return i;
        }
        return -1;
    }
    next = axis.fixedBoundary;
    for (int i = axis.firstGridCell; i < axis.gridCellCount; ++i) {
        next += axis.sizes.Extent(i) + lw;
        if (pos < next)
            return i;
        if (next >= axis.gridExtent)
            break;
    }
    return -1;
}

int MaxFirstCell(const GridAxisInfo& axis)
{
    const int lw = axis.effectiveLineWidth;
    const int last = axis.gridCellCount - 1;
    int result = last;
    // Starting at gridExtent + lw lets the last cell's own line fall off the edge, as in CalcAxis.
    // Example: extent 100, width 1, no fixed cells and five cells of 30 give line values 70, 39, 8
    // and then -23, so the result is 2.
    int line = axis.gridExtent + lw;
    for (int i = last; i >= axis.fixedCellCount; --i) {
        line -= axis.sizes.Extent(i) + lw;
        if (line < axis.fixedBoundary)
            break;
        result = i;
    }
    return result < axis.fixedCellCount ? axis.fixedCellCount : result;
}

int FirstCellToShow(const GridAxisInfo& axis, int target)
{
    const int lw = axis.effectiveLineWidth;
    const int room = axis.gridExtent + lw - axis.fixedBoundary;
    int used = axis.sizes.Extent(target) + lw;
    int first = target;
    // This grows backwards while the cells still fit the room after the fixed cells. With room 101
    // and cells of 30 plus a 1-pixel line, used goes 31, 62, 93, and the next step to 124 does not
    // fit, so first is target - 2. A target wider than the room still returns itself.
    while (first - 1 >= axis.fixedCellCount && used + axis.sizes.Extent(first - 1) + lw <= room) {
        used += axis.sizes.Extent(first - 1) + lw;
        --first;
    }
    return first;
}

} // namespace grid
