#pragma once

#include "store/DbfFile.h"
#include "store/Expression.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace store {

// One index tag held in memory: the key of every record (fixed length, shorter keys padded with
// NUL) and the records sorted by (key, record number). Built from the table when the tag is created
// or the table opens; kept correct as records are written and appended.
class IndexTag {
public:
    IndexTag(std::string name, std::unique_ptr<Expression> key);

    const std::string& Name() const { return m_name; }
    const Expression& Key() const { return *m_key; }

    // Keys are built when the tag is first used, not when the table opens or the tag is created:
    // start-up opens and closes the statement several times before it reads it in order.
    void Build(const DbfFile& file);
    bool Built() const { return m_built; }
    // Drops the keys; the next use builds them again (after a pack).
    void Invalidate();

    std::size_t Size() const { return m_sorted.size(); }
    std::uint32_t RecordAt(std::size_t position) const { return m_sorted[position]; }
    std::string_view KeyOf(std::uint32_t recno) const
    {
        return {m_keys.data() + static_cast<std::size_t>(recno - 1) * m_keyLength, m_keyLength};
    }
    // Position of a record in key order.
    std::size_t PositionOf(std::uint32_t recno) const;
    // First position whose key is not less than `key`.
    std::size_t LowerBound(std::string_view key) const;
    // First position from `from` on whose key does not begin with `prefix`.
    std::size_t PrefixEnd(std::size_t from, std::string_view prefix) const;

    // The record was rewritten: recompute its key and move it in key order when the key changed.
    // A tag not built yet has nothing to keep up to date.
    void Update(std::uint32_t recno, const char* record);
    // A record was appended (its number is one past the last known record).
    void Insert(std::uint32_t recno, const char* record);

    // Changes whenever positions may have moved.
    std::uint64_t Version() const { return m_version; }

private:
    bool Less(std::uint32_t a, std::uint32_t b) const;
    void StoreKey(std::uint32_t recno, const std::string& key);
    void Relayout(std::size_t keyLength);

    std::string m_name;
    std::unique_ptr<Expression> m_key;
    std::size_t m_keyLength = 0;
    std::vector<char> m_keys;           // by record number
    std::vector<std::uint32_t> m_sorted; // record numbers in key order
    std::uint64_t m_version = 0;
    bool m_built = false;
    // Position of every record (by record number), for records looked up again and again while the
    // order stands still (a run writing its lines back one by one). Built once enough lookups were
    // made at one version; every answer is checked against m_sorted before it is used.
    mutable std::vector<std::uint32_t> m_positions;
    mutable std::uint64_t m_positionsVersion = ~std::uint64_t{0};
    mutable std::uint64_t m_lookupsVersion = ~std::uint64_t{0};
    mutable std::uint32_t m_lookups = 0;
};

} // namespace store
