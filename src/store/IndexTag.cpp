/*
 * Keeps, for one tag, a flat key buffer indexed by record number and a vector of record numbers
 * sorted by (key, record number). Build evaluates every key and then sorts. Update and Insert keep
 * the order by erasing and reinserting single records at the place PositionOf finds. Every change
 * of order bumps m_version, which also retires the cached position table. A longer key widens
 * every slot through Relayout, so all keys share one length and are padded with NUL.
 */
#include "store/IndexTag.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace store {

IndexTag::IndexTag(std::string name, std::unique_ptr<Expression> key) : m_name(std::move(name)), m_key(std::move(key)) {}

// Breaking ties by record number makes the order strict and total, so each record has exactly one
// place and lower_bound on the record itself finds it.
bool IndexTag::Less(std::uint32_t a, std::uint32_t b) const
{
    const int c = std::memcmp(m_keys.data() + static_cast<std::size_t>(a - 1) * m_keyLength,
                              m_keys.data() + static_cast<std::size_t>(b - 1) * m_keyLength, m_keyLength);
    return c < 0 || (c == 0 && a < b);
}

// Only widens. Old keys are copied into the new, longer slots and the tails stay zero. For
// example, 3 records widened from length 4 to 6 give an 18-byte buffer.
void IndexTag::Relayout(std::size_t keyLength)
{
    if (keyLength <= m_keyLength)
        return;
    const std::size_t count = m_keyLength == 0 ? 0 : m_keys.size() / m_keyLength;
    std::vector<char> keys(count * keyLength, '\0');
    for (std::size_t r = 0; r < count; ++r)
        std::memcpy(keys.data() + r * keyLength, m_keys.data() + r * m_keyLength, m_keyLength);
    m_keys = std::move(keys);
    m_keyLength = keyLength;
}

void IndexTag::StoreKey(std::uint32_t recno, const std::string& key)
{
    if (key.size() > m_keyLength)
        Relayout(key.size());
    // An appended record one past the end gets a fresh zeroed slot here.
    const std::size_t needed = static_cast<std::size_t>(recno) * m_keyLength;
    if (m_keys.size() < needed)
        m_keys.resize(needed, '\0');
    char* slot = m_keys.data() + static_cast<std::size_t>(recno - 1) * m_keyLength;
    // Clearing the slot first keeps a shorter new key from inheriting the tail bytes of the old
    // one.
    std::memset(slot, 0, m_keyLength);
    std::memcpy(slot, key.data(), key.size());
}

void IndexTag::Build(const DbfFile& file)
{
    const std::uint32_t count = file.RecordCount();
    std::vector<std::string> keys;
    keys.reserve(count);
    // Starting at 1 keeps m_keyLength nonzero after a build, even with no records or all keys
    // empty, so the slot arithmetic and the divisions by m_keyLength stay defined.
    std::size_t length = 1;
    for (std::uint32_t r = 1; r <= count; ++r) {
        keys.push_back(m_key->EvaluateText(file.Record(r)));
        length = std::max(length, keys.back().size());
    }
    m_keyLength = length;
    m_keys.assign(static_cast<std::size_t>(count) * length, '\0');
    for (std::uint32_t r = 1; r <= count; ++r)
        std::memcpy(m_keys.data() + static_cast<std::size_t>(r - 1) * length, keys[r - 1].data(), keys[r - 1].size());
    keys.clear();
    keys.shrink_to_fit();

    m_sorted.resize(count);
    for (std::uint32_t r = 1; r <= count; ++r)
        m_sorted[r - 1] = r;
    // Statements are mostly stored in key order already; sorting is then a single check.
    auto less = [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); };
    if (!std::is_sorted(m_sorted.begin(), m_sorted.end(), less))
        std::sort(m_sorted.begin(), m_sorted.end(), less);
    ++m_version;
    m_built = true;
}

void IndexTag::Invalidate()
{
    m_built = false;
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_sorted.clear();
    m_sorted.shrink_to_fit();
    m_keyLength = 0;
    ++m_version;
}

std::size_t IndexTag::PositionOf(std::uint32_t recno) const
{
    // A cached position is used only if it was built at the current version and the slot there
    // really holds recno.
    if (m_positionsVersion == m_version && recno >= 1 && recno <= m_positions.size()) {
        const std::size_t position = m_positions[recno - 1];
        if (position < m_sorted.size() && m_sorted[position] == recno)
            return position; // a record is in the order once: this is where lower_bound lands
    }
    if (m_lookupsVersion != m_version) {
        m_lookupsVersion = m_version;
        m_lookups = 0;
    }
    // A few lookups between changes of the order search; many at one version pay for the table.
    if (++m_lookups == 64 && m_sorted.size() < std::numeric_limits<std::uint32_t>::max()) {
        m_positions.assign(m_keyLength == 0 ? 0 : m_keys.size() / m_keyLength, 0);
        for (std::size_t p = 0; p < m_sorted.size(); ++p)
            if (m_sorted[p] >= 1 && m_sorted[p] <= m_positions.size())
                m_positions[m_sorted[p] - 1] = static_cast<std::uint32_t>(p);
        m_positionsVersion = m_version;
    }
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), recno,
                               [this](std::uint32_t a, std::uint32_t b) { return Less(a, b); });
    return static_cast<std::size_t>(it - m_sorted.begin());
}

std::size_t IndexTag::LowerBound(std::string_view key) const
{
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                               [this](std::uint32_t r, std::string_view k) { return KeyOf(r) < k; });
    return static_cast<std::size_t>(it - m_sorted.begin());
}

std::size_t IndexTag::PrefixEnd(std::size_t from, std::string_view prefix) const
{
    // This is a valid search only when `from` starts the run of keys with this prefix, such as
    // LowerBound(prefix). In sorted order those keys are contiguous.
    auto it = std::partition_point(m_sorted.begin() + static_cast<std::ptrdiff_t>(from), m_sorted.end(),
                                   [this, prefix](std::uint32_t r) { return KeyOf(r).substr(0, prefix.size()) == prefix; });
    return static_cast<std::size_t>(it - m_sorted.begin());
}

void IndexTag::Update(std::uint32_t recno, const char* record)
{
    if (!m_built)
        return;
    const std::string key = m_key->EvaluateText(record);
    std::string_view old = KeyOf(recno);
    // The key is unchanged when it matches the stored slot over its own length and the rest of the
    // slot is NUL padding. Then nothing moves and the version stays, so cached positions remain
    // good.
    if (key.size() <= m_keyLength && old.substr(0, key.size()) == key &&
        old.find_first_not_of('\0', key.size()) == std::string_view::npos)
        return;
    // The position must be found with the old key still stored. After the erase, PositionOf
    // searches an order without recno, so lower_bound with the new key is the insertion point.
    const std::size_t from = PositionOf(recno);
    m_sorted.erase(m_sorted.begin() + static_cast<std::ptrdiff_t>(from));
    StoreKey(recno, key);
    const std::size_t to = PositionOf(recno);
    m_sorted.insert(m_sorted.begin() + static_cast<std::ptrdiff_t>(to), recno);
    ++m_version;
}

// recno must not already be in m_sorted, or it would appear in the order twice.
void IndexTag::Insert(std::uint32_t recno, const char* record)
{
    if (!m_built)
        return;
    StoreKey(recno, m_key->EvaluateText(record));
    const std::size_t to = PositionOf(recno);
    m_sorted.insert(m_sorted.begin() + static_cast<std::ptrdiff_t>(to), recno);
    ++m_version;
}

} // namespace store
