#pragma once

#include "grid/EStringSparseListError.h"
#include "grid/GridMessages.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace grid {

// A list of T in which only the positions that hold an item take memory: a grid of 100,000 rows
// with a screenful of text costs a screenful. Positions run from 0 to kMaxGridExtent - 1; an index
// outside that raises EStringSparseListError. Count is one past the highest position that holds an
// item. Delete, Insert and Move shift the items behind the position the way a list does.
template <typename T>
class TSparseList {
public:
    int Count() const { return m_items.empty() ? 0 : m_items.rbegin()->first + 1; }
    bool Empty() const { return m_items.empty(); }

    // The item at index, nullptr where there is none.
    const T* Get(int index) const
    {
        Check(index);
        const auto it = m_items.find(index);
        return it == m_items.end() ? nullptr : &it->second;
    }

    T* Get(int index)
    {
        Check(index);
        const auto it = m_items.find(index);
        return it == m_items.end() ? nullptr : &it->second;
    }

    // The item at index, created empty when there is none.
    T& Ensure(int index)
    {
        Check(index);
        return m_items[index];
    }

    void Put(int index, T item)
    {
        Check(index);
        m_items.insert_or_assign(index, std::move(item));
    }

    std::optional<T> Take(int index)
    {
        Check(index);
        auto node = m_items.extract(index);
        if (node.empty())
            return std::nullopt;
        return std::optional<T>(std::move(node.mapped()));
    }

    // Removes the item at index; the items behind it move one position forward.
    void Delete(int index)
    {
        Check(index);
        m_items.erase(index);
        Shift(index + 1, kMaxGridExtent, -1);
    }

    // Puts item at index; the items from index on move one position back.
    void Insert(int index, T item)
    {
        Check(index);
        Shift(index, kMaxGridExtent, +1);
        m_items.insert_or_assign(index, std::move(item));
    }

    void Exchange(int index1, int index2)
    {
        Check(index1);
        Check(index2);
        if (index1 == index2)
            return;
        auto first = Take(index1);
        auto second = Take(index2);
        if (first)
            m_items.insert_or_assign(index2, std::move(*first));
        if (second)
            m_items.insert_or_assign(index1, std::move(*second));
    }

    // Takes the item at curIndex out and puts it back at newIndex; the items between close the gap.
    void Move(int curIndex, int newIndex)
    {
        Check(curIndex);
        Check(newIndex);
        if (curIndex == newIndex)
            return;
        auto item = Take(curIndex);
        if (curIndex < newIndex)
            Shift(curIndex + 1, newIndex + 1, -1);
        else
            Shift(newIndex, curIndex, +1);
        if (item)
            m_items.insert_or_assign(newIndex, std::move(*item));
    }

    // Drops every item at count and beyond.
    void Truncate(int count) { m_items.erase(m_items.lower_bound(count < 0 ? 0 : count), m_items.end()); }

    void Clear() { m_items.clear(); }

    // Calls f(index, item) for every item, in index order.
    template <typename F>
    void ForEach(F f)
    {
        for (auto& [index, item] : m_items)
            f(index, item);
    }

private:
    static void Check(int index)
    {
        if (index < 0 || index >= kMaxGridExtent)
            throw EStringSparseListError(ListIndexErrorText(index));
    }

    // Moves the items in positions [from, to) by delta (+1 or -1).
    void Shift(int from, int to, int delta)
    {
        std::vector<int> keys;
        for (auto it = m_items.lower_bound(from); it != m_items.end() && it->first < to; ++it)
            keys.push_back(it->first);
        if (delta > 0 && !keys.empty() && keys.back() + delta >= kMaxGridExtent)
            throw EStringSparseListError(ListIndexErrorText(keys.back() + delta));
        auto moveOne = [&](int key) {
            auto node = m_items.extract(key);
            node.key() = key + delta;
            m_items.insert(std::move(node));
        };
        if (delta > 0) {
            for (auto it = keys.rbegin(); it != keys.rend(); ++it)
                moveOne(*it);
        } else {
            for (int key : keys)
                moveOne(key);
        }
    }

    std::map<int, T> m_items;
};

} // namespace grid
