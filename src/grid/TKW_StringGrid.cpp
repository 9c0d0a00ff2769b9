/*
 * Stores a string and an object per cell in a sparse list of sparse rows, created at the first
 * write that stores something. Each writer checks bounds, writes, drops a row that has become
 * empty, then repaints the cell and refreshes the editor if it shows that cell. The overrides keep
 * the storage in step with the base grid's column and row moves and size changes before the owner
 * is told. Edit text reads the stored string and offers it to the owner's handler. Written edit
 * text is stored only when it differs from the stored string.
 */
#include "grid/TKW_StringGrid.h"

#include "grid/EInvalidGridOperation.h"
#include "grid/GridMessages.h"

#include <QFontMetrics>
#include <QPainter>

namespace grid {

void TKW_StringGrid::CheckCell(int col, int row) const
{
    // Bounds follow the current counts, so a cell beyond a shrunk grid raises.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        throw EInvalidGridOperation(kGridIndexOutOfRange);
}

QString TKW_StringGrid::Cells(int col, int row) const
{
    CheckCell(col, row);
    // Before the first write every cell reads as an empty string.
    if (!m_data)
        return QString();
    const TStringSparseList* cells = m_data->Get(row);
    return cells ? cells->Get(col) : QString();
}

void TKW_StringGrid::SetCells(int col, int row, const QString& text)
{
    CheckCell(col, row);
    // Writing an empty string to an untouched grid allocates nothing.
    if (!m_data && text.isEmpty())
        return;
    if (!m_data)
        m_data = std::make_unique<TSparseList<TStringSparseList>>();
    m_data->Ensure(row).Put(col, text);
    // An empty string may leave the row with no items. Dropping it keeps StoredRowCount to rows
    // that actually hold something.
    DropEmptyRow(row);
    CellChanged(col, row);
}

QVariant TKW_StringGrid::Objects(int col, int row) const
{
    CheckCell(col, row);
    if (!m_data)
        return QVariant();
    const TStringSparseList* cells = m_data->Get(row);
    return cells ? cells->GetObject(col) : QVariant();
}

void TKW_StringGrid::SetObjects(int col, int row, const QVariant& object)
{
    CheckCell(col, row);
    // Get does not create a row, unlike Ensure.
    TStringSparseList* cells = m_data ? m_data->Get(row) : nullptr;
    if (!cells) {
        // Only a valid object raises here. An empty QVariant on an unstored row is a no-op.
        if (object.isValid())
            throw EStringSparseListError(kPutObjectError);
        return;
    }
    cells->PutObject(col, object);
    DropEmptyRow(row);
}

void TKW_StringGrid::SetItem(int col, int row, const QString& text, const QVariant& object)
{
    CheckCell(col, row);
    if (!m_data && text.isEmpty() && !object.isValid())
        return;
    if (!m_data)
        m_data = std::make_unique<TSparseList<TStringSparseList>>();
    // Ensure creates the row if needed, so string and object land together without the lone-object
    // error.
    m_data->Ensure(row).PutItem(col, text, object);
    DropEmptyRow(row);
    CellChanged(col, row);
}

// Expects m_data to exist; each caller has created it or checked it before calling.
void TKW_StringGrid::DropEmptyRow(int row)
{
    const TStringSparseList* cells = m_data->Get(row);
    if (cells && cells->Empty())
        m_data->Take(row);
}

void TKW_StringGrid::CellChanged(int col, int row)
{
    InvalidateCell(col, row);
    // Keeps the open editor from showing text that is out of date.
    if (EditorShowsCell(col, row))
        RefreshEditorText();
}

int TKW_StringGrid::StoredRowCount() const
{
    if (!m_data)
        return 0;
    int count = 0;
    // ForEach visits only stored rows, so this counts rows with items, not RowCount.
    m_data->ForEach([&](int, const TStringSparseList&) { ++count; });
    return count;
}

// The string at 2 pixels right of and below the cell's corner, clipped to the cell, on the cell
// filled with the background the grid chose; then OnDrawCell.
void TKW_StringGrid::DrawCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    if (DefaultDrawing()) {
        QPainter* canvas = Canvas();
        canvas->save();
        canvas->setClipRect(rect, Qt::IntersectClip);
        // Fills with the brush already set on the painter.
        canvas->fillRect(rect, canvas->brush());
        const QFontMetrics metrics(canvas->font());
        // The baseline is ascent below the text top. For a rect top of 10 and an ascent of 12, the
        // baseline is at 24, so the glyph tops sit 2 pixels into the cell.
        canvas->drawText(rect.left() + 2, rect.top() + 2 + metrics.ascent(), Cells(col, row));
        canvas->restore();
    }
    // The owner's OnDrawCell runs after the default text, so it can paint over it.
    TKWDrawGrid::DrawCell(col, row, rect, state);
}

QString TKW_StringGrid::GetEditText(int col, int row)
{
    QString value = Cells(col, row);
    // The handler starts from the stored string and may replace it.
    if (OnGetEditText)
        OnGetEditText(this, col, row, value);
    return value;
}

void TKW_StringGrid::SetEditText(int col, int row, const QString& value)
{
    // Storing only a changed value avoids a repaint and an editor refresh. The owner's
    // OnSetEditText still runs every time.
    if (value != Cells(col, row))
        SetCells(col, row, value);
    TKWDrawGrid::SetEditText(col, row, value);
}

// The strings move with their column before the owner hears of the move.
void TKW_StringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (m_data)
        m_data->ForEach([&](int, TStringSparseList& cells) { cells.Move(fromIndex, toIndex); });
    TKWDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TKW_StringGrid::RowMoved(int fromIndex, int toIndex)
{
    // The row list moves as a whole, so empty rows need no special case.
    if (m_data)
        m_data->Move(fromIndex, toIndex);
    TKWDrawGrid::RowMoved(fromIndex, toIndex);
}

// Cells that no longer belong to the grid are dropped, so that a grid that grows again starts
// with empty cells.
void TKW_StringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    // The base step runs first. After it, RowCount and ColCount are the new counts.
    TKWDrawGrid::SizeChanged(oldColCount, oldRowCount);
    if (!m_data)
        return;
    // Rows at or past the new row count are discarded.
    m_data->Truncate(RowCount());
    if (ColCount() < oldColCount) {
        // Emptied rows are gathered and taken only after ForEach ends, so the list is not changed
        // while it is walked.
        std::vector<int> empty;
        m_data->ForEach([&](int row, TStringSparseList& cells) {
            cells.Truncate(ColCount());
            if (cells.Empty())
                empty.push_back(row);
        });
        for (int row : empty)
            m_data->Take(row);
    }
}

} // namespace grid
