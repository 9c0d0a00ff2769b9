#pragma once

#include "store/WorkArea.h"

#include <memory>
#include <string>

namespace store {

// The record set bound to one table: open/close, the exclusive and read-only flags, field values by
// name, edit/append/post and movement. The engine operations it lacks are TApollo's.
class RecordSet {
public:
    RecordSet() = default;
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    void SetDatabaseName(const std::string& directory) { m_directory = directory; }
    const std::string& DatabaseName() const { return m_directory; }
    void SetTableName(const std::string& name) { m_tableName = name; }
    const std::string& TableName() const { return m_tableName; }
    void SetTableType(IndexKind kind) { m_kind = kind; }
    IndexKind TableType() const { return m_kind; }
    void SetExclusive(bool on) { m_exclusive = on; }
    bool Exclusive() const { return m_exclusive; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool ReadOnly() const { return m_readOnly; }

    // Opens directory/table name (letter case of the name ignored). Exclusive: mode 2; read-only:
    // mode 1; otherwise shared read-write. The stored query filter is applied again. On failure the
    // set stays closed and Fault()/LastError() tell why.
    bool Open();
    // Pending changes that were not posted are dropped; written ones are flushed to the file.
    void Close();
    bool Active() const { return m_area != nullptr; }
    OpenFault Fault() const { return m_fault; }
    const std::string& LastError() const { return m_error; }
    std::string Path() const;

    // Query filter kept across opens; an empty text removes it. False for an expression that does
    // not compile (the old filter stays).
    bool SetQuery(const std::string& expression);
    const std::string& Query() const { return m_query; }

    // Field values by name (letter case ignored). An unknown name throws StoreError.
    bool FindField(const std::string& name) const;
    std::string GetString(const std::string& name) const;
    double GetFloat(const std::string& name) const;
    long GetInteger(const std::string& name) const;
    char FieldType(const std::string& name) const;
    void SetString(const std::string& name, const std::string& value);
    void SetFloat(const std::string& name, double value);

    void Edit() { Area().Edit(); }
    void Append() { Area().Append(); }
    void Post() { Area().Post(); }
    void Cancel() { Area().Cancel(); }
    void Delete() { Area().Delete(); }
    void First() { Area().GoTop(); }
    void Last() { Area().GoBottom(); }
    void Next() { Area().Skip(1); }
    void Prior() { Area().Skip(-1); }
    long MoveBy(long n) { return Area().Skip(n); }
    bool Eof() const { return Area().Eof(); }
    bool Bof() const { return Area().Bof(); }
    std::uint32_t RecNo() const { return Area().RecNo(); }
    // Writes what was posted to the file now.
    void Commit() { Area().Commit(); }

    // The engine work area of the open table; throws StoreError when the set is closed.
    WorkArea& Area();
    const WorkArea& Area() const;

private:
    int Field(const std::string& name) const;

    std::string m_directory;
    std::string m_tableName;
    IndexKind m_kind = IndexKind::Cdx;
    bool m_exclusive = false;
    bool m_readOnly = false;
    std::string m_query;
    std::unique_ptr<WorkArea> m_area;
    OpenFault m_fault = OpenFault::None;
    std::string m_error;
};

} // namespace store
