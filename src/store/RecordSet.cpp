/*
 * Binds a table's directory, name, open flags and query to a WorkArea that exists only while the
 * set is open. Every field accessor and movement goes through Area(), which throws StoreError when
 * closed, and names resolve through Field(), which throws for unknown ones. The query is kept and
 * applied again on each Open.
 */
#include "store/RecordSet.h"

#include "store/FilePath.h"
#include "store/StoreError.h"

#include <cmath>

namespace store {

RecordSet::~RecordSet()
{
    // A destructor must not throw, so a StoreError from closing is swallowed here.
    try {
        Close();
    } catch (const StoreError&) {
    }
}

std::string RecordSet::Path() const
{
    return ResolvePath(m_directory, m_tableName);
}

bool RecordSet::Open()
{
    Close();
    m_error.clear();
    // Exclusive wins over read-only when both flags are set.
    const OpenMode mode = m_exclusive ? OpenMode::Exclusive : (m_readOnly ? OpenMode::ReadOnly : OpenMode::Shared);
    m_area = WorkArea::Open(Path(), mode, m_kind, m_fault, m_error);
    if (!m_area)
        return false;
    if (!m_query.empty()) {
        std::string error;
        if (!m_area->SetFilter(m_query, error)) {
            m_error = error;
            m_area.reset();
            // A stored filter that does not compile against this table is reported as a damaged
            // open, and the area is released so the set stays closed.
            m_fault = OpenFault::Damaged;
            return false;
        }
        m_area->GoTop();
    }
    return true;
}

void RecordSet::Close()
{
    if (!m_area)
        return;
    // m_area is emptied before WorkArea::Close runs, so Active() is already false even if that
    // Close throws.
    std::unique_ptr<WorkArea> area = std::move(m_area);
    area->Close();
}

bool RecordSet::SetQuery(const std::string& expression)
{
    if (m_area) {
        std::string error;
        if (!m_area->SetFilter(expression, error)) {
            m_error = error;
            return false;
        }
    }
    m_query = expression;
    return true;
}

WorkArea& RecordSet::Area()
{
    if (!m_area)
        throw StoreError(JoinPath(m_directory, m_tableName) + ": 테이블이 열려 있지 않습니다");
    return *m_area;
}

const WorkArea& RecordSet::Area() const
{
    return const_cast<RecordSet*>(this)->Area();
}

int RecordSet::Field(const std::string& name) const
{
    const int index = Area().FieldIndex(name);
    if (index < 0)
        throw StoreError(Area().Path() + ": 필드 " + name + "이(가) 없습니다");
    return index;
}

bool RecordSet::FindField(const std::string& name) const
{
    return m_area && m_area->FieldIndex(name) >= 0;
}

std::string RecordSet::GetString(const std::string& name) const
{
    return Area().GetString(Field(name));
}

double RecordSet::GetFloat(const std::string& name) const
{
    return Area().GetNumber(Field(name));
}

long RecordSet::GetInteger(const std::string& name) const
{
    // Truncates toward zero before rounding, so 2.9 gives 2 and -2.9 gives -2.
    return std::lround(std::trunc(GetFloat(name)));
}

char RecordSet::FieldType(const std::string& name) const
{
    return Area().Fields()[static_cast<std::size_t>(Field(name))].type;
}

void RecordSet::SetString(const std::string& name, const std::string& value)
{
    Area().SetString(Field(name), value);
}

void RecordSet::SetFloat(const std::string& name, double value)
{
    Area().SetNumber(Field(name), value);
}

} // namespace store
