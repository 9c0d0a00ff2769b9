/*
 * Turns a position in a row or column view into grid coordinates through CellCol and CellRow. It
 * then forwards each read and write to the string grid, so bounds checks, storage and repaints all
 * happen there. Insert and Delete always raise, because the view's length is fixed by the grid.
 */
#include "grid/TKW_StringGridStrings.h"

#include "grid/EInvalidGridOperation.h"
#include "grid/GridMessages.h"
#include "grid/TKW_StringGrid.h"

#include <algorithm>
#include <vector>

namespace grid {

int TKW_StringGridStrings::Count() const
{
    // A row is as long as the grid is wide. A column is as long as the grid is tall.
    return m_kind == Row ? m_grid->ColCount() : m_grid->RowCount();
}

QString TKW_StringGridStrings::Get(int index) const
{
    return m_grid->Cells(CellCol(index), CellRow(index));
}

void TKW_StringGridStrings::Put(int index, const QString& text)
{
    m_grid->SetCells(CellCol(index), CellRow(index), text);
}

QVariant TKW_StringGridStrings::Objects(int index) const
{
    return m_grid->Objects(CellCol(index), CellRow(index));
}

void TKW_StringGridStrings::PutObject(int index, const QVariant& object)
{
    m_grid->SetObjects(CellCol(index), CellRow(index), object);
}

// The source is read whole before the first cell is written, so a list may be assigned to a row
// that overlaps it. String and object go in together: a cell with an object and an empty string
// copies without error.
void TKW_StringGridStrings::Assign(const TKW_StringGridStrings& source)
{
    // Only the shorter length is copied. A 5-cell source into a 3-cell target writes 3 cells and
    // leaves the rest of the source unread.
    const int count = std::min(source.Count(), Count());
    std::vector<std::pair<QString, QVariant>> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items.emplace_back(source.Get(i), source.Objects(i));
    for (int i = 0; i < count; ++i)
        m_grid->SetItem(CellCol(i), CellRow(i), items[static_cast<std::size_t>(i)].first,
                        items[static_cast<std::size_t>(i)].second);
}

void TKW_StringGridStrings::Assign(const QStringList& source)
{
    const int count = std::min(static_cast<int>(source.size()), Count());
    for (int i = 0; i < count; ++i)
        m_grid->SetItem(CellCol(i), CellRow(i), source.at(i), QVariant());
}

// Has one entry per cell, with unwritten cells as empty strings.
QStringList TKW_StringGridStrings::ToStringList() const
{
    QStringList list;
    const int count = Count();
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(Get(i));
    return list;
}

void TKW_StringGridStrings::Clear()
{
    const int count = Count();
    // On a grid with no stored data, each SetItem returns early and nothing is allocated.
    for (int i = 0; i < count; ++i)
        m_grid->SetItem(CellCol(i), CellRow(i), QString(), QVariant());
}

void TKW_StringGridStrings::Insert(int, const QString&)
{
    // Raises whatever the arguments are.
    throw EInvalidGridOperation(kCannotInsertDelete);
}

void TKW_StringGridStrings::Delete(int)
{
    throw EInvalidGridOperation(kCannotInsertDelete);
}

} // namespace grid
