#pragma once

#include "grid/TSparseList.h"

#include <QString>
#include <QVariant>

namespace grid {

// A sparse string list: one string and one object per position. A position holds an item only
// while its string is not empty or its object is set; reading an empty position gives the empty
// string and no object.
class TStringSparseList {
public:
    int Count() const { return m_list.Count(); }

    QString Get(int index) const;
    void Put(int index, const QString& text);

    QVariant GetObject(int index) const;
    // Raises "PutObject to undefined item" when a non-null object is set on a position without an
    // item; a null object there changes nothing.
    void PutObject(int index, const QVariant& object);

    // String and object together, as one item (an object on an empty string is kept).
    void PutItem(int index, const QString& text, const QVariant& object);

    void Delete(int index) { m_list.Delete(index); }
    void Insert(int index, const QString& text);
    void Exchange(int index1, int index2) { m_list.Exchange(index1, index2); }
    void Move(int curIndex, int newIndex) { m_list.Move(curIndex, newIndex); }
    void Truncate(int count) { m_list.Truncate(count); }
    void Clear() { m_list.Clear(); }
    bool Empty() const { return m_list.Empty(); }

private:
    struct Item {
        QString text;
        QVariant object;
    };
    TSparseList<Item> m_list;
};

} // namespace grid
