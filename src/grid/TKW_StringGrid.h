#pragma once

#include "grid/TKWDrawGrid.h"
#include "grid/TKW_StringGridStrings.h"
#include "grid/TStringSparseList.h"

#include <QVariant>

#include <memory>

namespace grid {

// The string grid: a string and an object per cell, kept sparsely (a row takes memory only once
// one of its cells was written). With DefaultDrawing it writes each cell's string.
class TKW_StringGrid : public TKWDrawGrid {
    Q_OBJECT

public:
    explicit TKW_StringGrid(QWidget* parent = nullptr) : TKWDrawGrid(parent) {}

    // Cells by column and row. An index outside the grid raises "Grid index out of range".
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // The object of a cell; setting one on a cell without a string raises
    // "PutObject to undefined item".
    QVariant Objects(int col, int row) const;
    void SetObjects(int col, int row, const QVariant& object);

    // A whole row or column as a string list: grid->Rows(3).Assign(grid->Rows(4)).
    TKW_StringGridStrings Rows(int row) { return TKW_StringGridStrings(this, TKW_StringGridStrings::Row, row); }
    TKW_StringGridStrings Cols(int col) { return TKW_StringGridStrings(this, TKW_StringGridStrings::Column, col); }

    // Number of rows that hold at least one item (the storage the grid keeps).
    int StoredRowCount() const;

protected:
    void DrawCell(int col, int row, const QRect& rect, TGridDrawState state) override;
    QString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const QString& value) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

private:
    friend class TKW_StringGridStrings;

    void CheckCell(int col, int row) const;
    // String and object of a cell together.
    void SetItem(int col, int row, const QString& text, const QVariant& object);
    void CellChanged(int col, int row);
    void DropEmptyRow(int row);

    std::unique_ptr<TSparseList<TStringSparseList>> m_data;  // rows, created at the first write
};

} // namespace grid
