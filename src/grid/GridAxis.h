#pragma once

#include <vector>

namespace grid {

// Sizes of the cells along one axis: the individual sizes when the grid keeps them, else the
// default for every cell.
struct AxisSizes {
    const std::vector<int>* sizes = nullptr;
    int defaultSize = 0;

    int Extent(int cell) const
    {
        return sizes && !sizes->empty() ? (*sizes)[static_cast<std::size_t>(cell)] : defaultSize;
    }
};

// Layout of one axis of the grid as it is on screen. Every cell is followed by its grid line of
// effectiveLineWidth pixels; the fixed cells come first, then the scrollable cells from
// firstGridCell on. Positions are client pixels; ends are exclusive.
struct GridAxisInfo {
    int effectiveLineWidth = 0;
    int fixedBoundary = 0;        // first pixel after the fixed cells and their lines
    int gridBoundary = 0;         // first pixel after the last cell in view and its line, at most gridExtent
    int gridExtent = 0;           // client size
    int lastFullVisibleCell = 0;  // last scrollable cell wholly in view (firstGridCell at least)
    int fullVisBoundary = 0;      // first pixel after lastFullVisibleCell and its line
    int fixedCellCount = 0;
    int firstGridCell = 0;
    int gridCellCount = 0;
    AxisSizes sizes;
};

GridAxisInfo CalcAxis(int lineWidth, int fixedCount, int firstCell, int cellCount, int extent,
                      AxisSizes sizes);

// Client span [start, end) of a cell, clipped to the client size. False when the cell is not in
// view at all (scrolled out, or beyond the client size).
bool CellSpan(const GridAxisInfo& axis, int cell, int& start, int& end);

// The cell under a client position (a grid line belongs to the cell before it), or -1.
int CellAt(const GridAxisInfo& axis, int pos);

// Number of scrollable cells wholly in view.
inline int VisibleCellCount(const GridAxisInfo& axis) { return axis.lastFullVisibleCell - axis.firstGridCell + 1; }

// The largest first scrollable cell that still fills the view: from it to the last cell everything
// fits. The last cell when even it alone does not fit.
int MaxFirstCell(const GridAxisInfo& axis);

// The first scrollable cell that shows `target` as the last cell wholly in view.
int FirstCellToShow(const GridAxisInfo& axis, int target);

} // namespace grid
