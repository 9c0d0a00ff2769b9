#pragma once

#include "store/RecordSet.h"
#include "store/TApollo.h"

#include <string>

namespace store {

// The table component the application holds: one record set, the data source that points at it
// (the record set pointer of its TApollo) and one TApollo, opened by directory, file name and
// index kind ("CDX", "NTX" or "NSX").
class TOrvTable {
public:
    TOrvTable();
    TOrvTable(const TOrvTable&) = delete;
    TOrvTable& operator=(const TOrvTable&) = delete;

    // Silent: every failure is a false result (the reason stays in LastError()).
    bool OpenShared(const std::string& directory, const std::string& fileName, const std::string& indexKind);
    // A missing file or an unknown index kind is a silent false. When the engine refuses the table
    // because another opener holds it, the message directory/file + CR + "다른 사용자가 사용하고
    // 있습니다." (caption "오류") is reported; a damaged table reports what is wrong with it instead.
    // The exclusive flag stays set on the record set until the caller clears it.
    bool OpenExclusive(const std::string& directory, const std::string& fileName, const std::string& indexKind);
    void Close();

    RecordSet& Table() { return m_set; }
    const RecordSet& Table() const { return m_set; }
    TApollo& Apollo() { return m_apollo; }
    // The table is open, shared or exclusive. (The open flag that a shared open sets, and that makes
    // the next shared open close the table first, is kept apart.)
    bool IsOpen() const { return m_set.Active(); }
    const std::string& Directory() const { return m_directory; }
    const std::string& FileName() const { return m_fileName; }
    const std::string& LastError() const { return m_error; }

    // "CDX", "NTX", "NSX" to the table kind; false for any other text.
    static bool ParseIndexKind(const std::string& text, IndexKind& kind);

private:
    // Assigns directory and table name to the record set; false (silently) for a missing file or
    // an unknown index kind.
    bool Prepare(const std::string& directory, const std::string& fileName, const std::string& indexKind);

    TApollo m_apollo;
    RecordSet m_set;
    bool m_open = false;
    std::string m_directory;
    std::string m_fileName;
    std::string m_error;
};

} // namespace store
