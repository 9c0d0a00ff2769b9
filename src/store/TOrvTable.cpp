/*
 * Opens a table by file name and index kind through one record set, with a TApollo wired to that
 * same record set so engine calls act on whatever table is currently open. Both open paths run
 * Prepare first, which assigns the names and checks that the file exists and the kind is known,
 * and then call RecordSet::Open. A shared open stays silent and leaves the reason in m_error; an
 * exclusive open shows a message box on failure and, on success, removes leftover temporary files
 * from the directory.
 */
#include "store/TOrvTable.h"

#include "store/FilePath.h"
#include "store/MessageSink.h"
#include "store/SaveFile.h"
#include "store/StoreError.h"

#include <filesystem>

namespace store {
namespace {

// Strips spaces and tabs at both ends; a text made only of those gives an empty string.
std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

} // namespace

TOrvTable::TOrvTable()
{
    // Only the address is stored; both objects are members of this table, so the data source lives
    // exactly as long as the record set it points to.
    m_apollo.SetDataSource(&m_set);
}

bool TOrvTable::ParseIndexKind(const std::string& text, IndexKind& kind)
{
    // The comparison is case-insensitive, so "cdx" and "Ntx" are accepted; on false, kind is left
    // unchanged.
    const std::string upper = UpperAscii(text);
    if (upper == "CDX")
        kind = IndexKind::Cdx;
    else if (upper == "NTX")
        kind = IndexKind::Ntx;
    else if (upper == "NSX")
        kind = IndexKind::Nsx;
    else
        return false;
    return true;
}

bool TOrvTable::Prepare(const std::string& directory, const std::string& fileName, const std::string& indexKind)
{
    // The names are assigned before the checks, so even a failed Prepare leaves Directory(),
    // FileName() and the record set naming the table that was asked for.
    m_directory = directory;
    m_fileName = fileName;
    m_set.SetDatabaseName(directory);
    m_set.SetTableName(fileName);
    if (!FileExistsIn(directory, fileName)) {
        m_error = JoinPath(directory, fileName) + ": 파일이 없습니다";
        return false;
    }
    IndexKind kind;
    if (!ParseIndexKind(indexKind, kind)) {
        m_error = "색인 형식 \"" + indexKind + "\"은(는) 알 수 없습니다";
        return false;
    }
    m_set.SetTableType(kind);
    return true;
}

bool TOrvTable::OpenShared(const std::string& directory, const std::string& fileName, const std::string& indexKind)
{
    m_error.clear();
    const std::string& dir = directory; // taken as given: "proj " is not "proj"
    const std::string name = Trim(fileName);
    if (m_open)
        Close();
    if (!Prepare(dir, name, indexKind))
        return false;
    // An exception from opening, such as a StoreError for a damaged table, is turned into a false
    // result with its text in LastError(), which keeps this path silent.
    try {
        if (!m_set.Open()) {
            m_error = m_set.LastError();
            return false;
        }
    } catch (const std::exception& e) {
        m_error = e.what();
        return false;
    }
    m_open = true;
    return true;
}

bool TOrvTable::OpenExclusive(const std::string& directory, const std::string& fileName, const std::string& indexKind)
{
    m_error.clear();
    if (m_set.Active())
        m_set.Close();
    if (!Prepare(directory, fileName, indexKind))
        return false;
    const std::string path = JoinPath(directory, fileName);
    m_set.SetExclusive(true);
    if (m_set.Open()) {
        // Held exclusively, the directory has no other writer of this program: temporary files
        // left by a crash are removed now instead of staying for ever.
        RemoveLeftovers(directory);
        return true;
    }
    m_error = m_set.LastError();
    // Only the busy fault gets the path-and-user message; every other failure shows the engine's
    // own error text.
    if (m_set.Fault() == OpenFault::Busy)
        ReportMessage(path + "\r" + "다른 사용자가 사용하고 있습니다.", kCaptionError, MessageIcon::Error);
    else
        ReportMessage(m_error, kCaptionError, MessageIcon::Error);
    return false;
}

void TOrvTable::Close()
{
    m_open = false;
    m_set.Close();
}

} // namespace store
