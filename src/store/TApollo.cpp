/*
 * Gives the application's engine calls a single entry point by forwarding them to the work area of
 * the attached record set, which is the only state it reads apart from its own error text and
 * pending table definition. A new table is made in three steps: CreateNew starts a definition,
 * CreateField adds fields one at a time, and CreateExec checks the count and writes the file.
 * Failures are returned as false with the reason in m_error, except that calls routed through
 * Area() throw StoreError when no record set is attached.
 */
#include "store/TApollo.h"

#include "store/StoreError.h"

namespace store {

// Throwing here means every forwarding method that goes through Area() raises StoreError without a
// record set, while Query and Filter test m_set themselves and return false or an empty text
// instead.
WorkArea& TApollo::Area() const
{
    if (!m_set)
        throw StoreError("테이블이 연결되어 있지 않습니다");
    return m_set->Area();
}

// The earlier pending definition is cleared first, so a rejected call leaves none and the -1 count
// makes CreateField and CreateExec fail. Examples of rejected input: an 11-letter alias, index
// kind 4, or field count 0 or 256. The alias and index kind are only checked here and are not
// kept.
bool TApollo::CreateNew(const std::string& path, const std::string& alias, int indexKind, int fieldCount)
{
    m_newPath.clear();
    m_newFields.clear();
    m_newFieldCount = -1;
    if (path.empty() || alias.empty() || alias.size() > 10 || indexKind < 1 || indexKind > 3 || fieldCount < 1 ||
        fieldCount > 255) {
        m_error = "새 테이블의 정의가 올바르지 않습니다";
        return false;
    }
    m_newPath = path;
    m_newFieldCount = fieldCount;
    return true;
}

// Fields are only collected here and their number is checked in CreateExec. The type must be
// exactly one character: "N" is accepted, "NUM" is refused.
bool TApollo::CreateField(const std::string& name, const std::string& type, int width, int decimals)
{
    if (m_newFieldCount < 0 || type.size() != 1)
        return false;
    m_newFields.push_back(DbfField{name, type[0], width, decimals, 0});
    return true;
}

// The definition is dropped whether or not the write succeeds, so a retry must start again with
// CreateNew. For example, 3 declared fields with 2 added writes nothing and reports the path. When
// the count matches, any write error comes from DbfFile::Create.
bool TApollo::CreateExec()
{
    if (m_newFieldCount < 0)
        return false;
    const bool complete = static_cast<int>(m_newFields.size()) == m_newFieldCount;
    const bool ok = complete && DbfFile::Create(m_newPath, m_newFields, m_error);
    if (!complete)
        m_error = m_newPath + ": 필드 수가 정의와 맞지 않습니다";
    m_newPath.clear();
    m_newFields.clear();
    m_newFieldCount = -1;
    return ok;
}

// The option argument is ignored. Only a tag in the table's own index, ascending and with no
// condition, reaches the work area.
bool TApollo::IndexTag(const std::string& file, const std::string& tag, const std::string& expression, int /*option*/,
                       bool descending, const std::string& condition)
{
    if (!file.empty() || descending || !condition.empty()) {
        m_error = "이 색인 형식은 지원하지 않습니다";
        return false;
    }
    return Area().CreateTag(tag, expression, m_error);
}

bool TApollo::SetOrder(int order) { return Area().SetOrder(order); }
int TApollo::Order() const { return Area().Order(); }
bool TApollo::Seek(const std::string& key) { return Area().Seek(key); }

// After a successful change on an open table, the cursor moves to the first record, which places
// it inside the new filter.
bool TApollo::Query(const std::string& expression)
{
    if (!m_set)
        return false;
    const bool ok = m_set->SetQuery(expression);
    if (!ok)
        m_error = m_set->LastError();
    else if (m_set->Active())
        m_set->First();
    return ok;
}

const std::string& TApollo::Filter() const
{
    // A function-local static lets a reference be returned even when no record set is attached.
    static const std::string empty;
    return m_set ? m_set->Query() : empty;
}

void TApollo::Pack() { Area().Pack(); }
std::uint32_t TApollo::Count() { return Area().Count(); }
void TApollo::GoTop() { Area().GoTop(); }
void TApollo::GoBottom() { Area().GoBottom(); }
void TApollo::Go(std::uint32_t recno) { Area().Go(recno); }
long TApollo::Skip(long n) { return Area().Skip(n); }
bool TApollo::Eof() const { return Area().Eof(); }
bool TApollo::Bof() const { return Area().Bof(); }
std::uint32_t TApollo::RecNo() const { return Area().RecNo(); }
std::uint32_t TApollo::OrderRecNo() const { return Area().OrderRecNo(); }
int TApollo::FieldCount() const { return static_cast<int>(Area().Fields().size()); }

// Field numbers start at 1; 0 or any number past the last field gives an empty name.
std::string TApollo::FieldName(int number) const
{
    const auto& fields = Area().Fields();
    if (number < 1 || number > static_cast<int>(fields.size()))
        return {};
    return fields[static_cast<std::size_t>(number - 1)].name;
}

// FieldType treats a negative index from FieldIndex as an absent name; adding 1 turns that case
// into the 0 the header promises.
int TApollo::FieldNum(const std::string& name) const { return Area().FieldIndex(name) + 1; }

std::string TApollo::FieldType(const std::string& name) const
{
    const int index = Area().FieldIndex(name);
    return index < 0 ? std::string() : std::string(1, Area().Fields()[static_cast<std::size_t>(index)].type);
}

std::string TApollo::GetString(const std::string& name) const { return m_set->GetString(name); }
double TApollo::GetFloat(const std::string& name) const { return m_set->GetFloat(name); }
long TApollo::GetInteger(const std::string& name) const { return m_set->GetInteger(name); }

} // namespace store
