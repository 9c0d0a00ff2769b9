/*
 * Implements each overridable step of the base grid by calling the matching owner handler when one
 * is set. When no handler is set, a step does nothing or returns a default. TopLeftChanged runs
 * the base step first.
 */
#include "grid/TKWDrawGrid.h"

namespace grid {

bool TKWDrawGrid::SelectCell(int col, int row)
{
    // canSelect starts true, so with no handler every cell can become current.
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TKWDrawGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

QString TKWDrawGrid::GetEditText(int col, int row)
{
    // With no handler the edit text is empty.
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TKWDrawGrid::SetEditText(int col, int row, const QString& value)
{
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

QString TKWDrawGrid::GetEditMask(int col, int row)
{
    QString value;
    // With no handler the mask is empty.
    if (OnGetEditMask)
        OnGetEditMask(this, col, row, value);
    return value;
}

void TKWDrawGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TKWDrawGrid::RowMoved(int fromIndex, int toIndex)
{
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
}

void TKWDrawGrid::TopLeftChanged()
{
    // The base step places the editor before the owner is told about the new top-left.
    TKwCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

} // namespace grid
