#pragma once

#include "store/TOrvTable.h"

#include <cstdint>
#include <string>

namespace statement {

// Restores filter, order and record pointer of the table when leaving a pass over all its lines.
class TablePlace {
public:
    explicit TablePlace(store::TOrvTable& table)
        : m_table(table), m_filter(table.Apollo().Filter()), m_order(table.Apollo().Order()),
          m_recno(table.Table().Area().RecNo()), m_eof(table.Table().Eof())
    {
    }
    ~TablePlace()
    {
        if (!m_table.IsOpen())
            return;
        store::TApollo& apollo = m_table.Apollo();
        apollo.SetOrder(m_order);
        apollo.Query(m_filter);
        if (m_eof)
            apollo.GoBottom(), apollo.Skip(1);
        else
            apollo.Go(m_recno);
    }
    TablePlace(const TablePlace&) = delete;
    TablePlace& operator=(const TablePlace&) = delete;

private:
    store::TOrvTable& m_table;
    std::string m_filter;
    int m_order;
    std::uint32_t m_recno;
    bool m_eof;
};

} // namespace statement
