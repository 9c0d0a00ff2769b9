#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace grid {

class TKW_StringGrid;

// One row or one column of a string grid as a string list: strings and objects by position. It
// holds no data of its own. Its size is the grid's column count (a row) or row count (a column);
// positions and rows cannot be inserted or deleted through it.
class TKW_StringGridStrings {
public:
    enum Kind { Row, Column };

    TKW_StringGridStrings(TKW_StringGrid* grid, Kind kind, int index) : m_grid(grid), m_kind(kind), m_index(index) {}
    TKW_StringGridStrings(const TKW_StringGridStrings&) = default;
    // Assigning one list to another copies the cells, as `grid->Rows(i) = grid->Rows(i + 1)` is
    // meant to; it never rebinds the list to another row.
    TKW_StringGridStrings& operator=(const TKW_StringGridStrings& source)
    {
        Assign(source);
        return *this;
    }

    int Count() const;
    QString Get(int index) const;
    QString operator[](int index) const { return Get(index); }
    void Put(int index, const QString& text);
    QVariant Objects(int index) const;
    void PutObject(int index, const QVariant& object);

    // Replaces the cells one by one, strings and objects, as far as both lists reach; cells beyond
    // the source keep their contents.
    void Assign(const TKW_StringGridStrings& source);
    void Assign(const QStringList& source);
    TKW_StringGridStrings& operator=(const QStringList& source)
    {
        Assign(source);
        return *this;
    }

    QStringList ToStringList() const;
    // Empties every cell of the row or column.
    void Clear();

    // Always raise "Cannot insert or delete rows from grid".
    [[noreturn]] void Insert(int index, const QString& text);
    [[noreturn]] void Delete(int index);

private:
    int CellCol(int index) const { return m_kind == Row ? index : m_index; }
    int CellRow(int index) const { return m_kind == Row ? m_index : index; }

    TKW_StringGrid* m_grid;
    Kind m_kind;
    int m_index;
};

} // namespace grid
