/*
 * Declares the handler types for the drawing grid and a grid with one public handler per
 * overridable step. The owner assigns handlers directly, and an empty std::function is skipped.
 * Each protected override calls the handler for its step.
 */
#pragma once

#include "grid/TKwCustomGrid.h"

namespace grid {

using TKwDrawCellEvent =
    std::function<void(TKwCustomGrid* sender, int col, int row, const QRect& rect, TGridDrawState state)>;
// canSelect starts true; a handler that sets it false keeps the cell from becoming current.
using TSelectCellEvent = std::function<void(TKwCustomGrid* sender, int col, int row, bool& canSelect)>;
using TGetEditEvent = std::function<void(TKwCustomGrid* sender, int col, int row, QString& value)>;
using TSetEditEvent = std::function<void(TKwCustomGrid* sender, int col, int row, const QString& value)>;
using TMovedEvent = std::function<void(TKwCustomGrid* sender, int fromIndex, int toIndex)>;

// The drawing grid: the steps of the base raise the owner's events.
class TKWDrawGrid : public TKwCustomGrid {
    Q_OBJECT

public:
    explicit TKWDrawGrid(QWidget* parent = nullptr) : TKwCustomGrid(parent) {}

    TKwDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    // Uses the same signature as OnGetEditText: the handler writes the cell's mask into value.
    TGetEditEvent OnGetEditMask;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    // Called after the base grid has placed the editor for the new view.
    TNotifyEvent OnTopLeftChanged;

protected:
    bool SelectCell(int col, int row) override;
    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;
    QString GetEditMask(int col, int row) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
};

} // namespace grid
