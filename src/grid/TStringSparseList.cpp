/*
 * Stores a string and a QVariant per position in a TSparseList and takes a position's item out
 * whenever both are empty, so only filled positions take memory. Put keeps the object already
 * there; PutObject needs an existing item.
 */
#include "grid/TStringSparseList.h"

#include <cstdio>

namespace grid {

std::string ListIndexErrorText(int index)
{
    char text[64];
    std::snprintf(text, sizeof text, kListIndexError, index);
    return text;
}

QString TStringSparseList::Get(int index) const
{
    const Item* item = m_list.Get(index);
    return item ? item->text : QString();
}

void TStringSparseList::Put(int index, const QString& text)
{
    Item* item = m_list.Get(index);
    // The stored object is passed on, so changing the text never drops it.
    PutItem(index, text, item ? item->object : QVariant());
}

QVariant TStringSparseList::GetObject(int index) const
{
    const Item* item = m_list.Get(index);
    return item ? item->object : QVariant();
}

void TStringSparseList::PutObject(int index, const QVariant& object)
{
    Item* item = m_list.Get(index);
    if (item) {
        item->object = object;
        // With no text and a null object nothing is left worth keeping, so the position is
        // emptied.
        if (item->text.isEmpty() && !object.isValid())
            m_list.Take(index);
    } else if (object.isValid()) {
        throw EStringSparseListError(kPutObjectError);
    }
}

void TStringSparseList::PutItem(int index, const QString& text, const QVariant& object)
{
    if (text.isEmpty() && !object.isValid())
        m_list.Take(index);
    else
        m_list.Put(index, Item{text, object});
}

void TStringSparseList::Insert(int index, const QString& text)
{
    // The items behind index move back even for an empty text; the empty item is then taken out so
    // that position reads as empty.
    m_list.Insert(index, Item{text, QVariant()});
    if (text.isEmpty())
        m_list.Take(index);
}

} // namespace grid
