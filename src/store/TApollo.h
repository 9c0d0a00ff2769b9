#pragma once

#include "store/DbfFile.h"
#include "store/RecordSet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace store {

// Engine operations on the table of its data source (a record set): table creation, index tags,
// orders, seek, the query filter, pack, counts and field metadata.
class TApollo {
public:
    TApollo() = default;

    void SetDataSource(RecordSet* set) { m_set = set; }
    RecordSet* DataSource() const { return m_set; }

    // --- creation of a new table -----------------------------------------------------------------
    // Starts a table definition: the path, an alias of one to ten letters, the index kind
    // (1 NTX, 2 CDX, 3 NSX) and the number of fields to come.
    bool CreateNew(const std::string& path, const std::string& alias, int indexKind, int fieldCount);
    bool CreateField(const std::string& name, const std::string& type, int width, int decimals);
    // Writes the empty table (it is left closed). False when the definition is incomplete or the
    // file cannot be written.
    bool CreateExec();

    // --- index and filter ------------------------------------------------------------------------
    // Creates a tag in the table's compound index (`file` empty) and makes it the current order.
    // Descending tags and conditions are not supported: false.
    bool IndexTag(const std::string& file, const std::string& tag, const std::string& expression, int option,
                  bool descending, const std::string& condition);
    bool SetOrder(int order);
    int Order() const;
    bool Seek(const std::string& key);
    // Stores the filter and applies it when the table is open (and again whenever it opens); an
    // empty text removes it.
    bool Query(const std::string& expression);
    const std::string& Filter() const;
    void Pack();
    std::uint32_t Count();

    // --- movement --------------------------------------------------------------------------------
    void GoTop();
    void GoBottom();
    void Go(std::uint32_t recno);
    long Skip(long n);
    bool Eof() const;
    bool Bof() const;
    std::uint32_t RecNo() const;
    std::uint32_t OrderRecNo() const;

    // --- fields ----------------------------------------------------------------------------------
    int FieldCount() const;
    std::string FieldName(int number) const; // from 1
    int FieldNum(const std::string& name) const; // 0 when absent
    std::string FieldType(const std::string& name) const;
    std::string GetString(const std::string& name) const;
    double GetFloat(const std::string& name) const;
    long GetInteger(const std::string& name) const;

    const std::string& LastError() const { return m_error; }

private:
    WorkArea& Area() const;

    RecordSet* m_set = nullptr;
    std::string m_error;
    // The table definition between CreateNew and CreateExec.
    std::string m_newPath;
    int m_newFieldCount = -1;
    std::vector<DbfField> m_newFields;
};

} // namespace store
