#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The company's price library: every priced line of every statement recorded, found again by its
// match key. One schema on two back ends: an SQLite file on this machine (the default) or a
// PostgreSQL database that several estimators share. Texts are UTF-8, money whole won.
//
// Qt SQL loads its drivers as plugins, which needs a QCoreApplication (or QApplication) to exist
// before Open.
namespace library {

enum class Backend { Sqlite, Postgres };

struct LibraryConfig {
    Backend backend = Backend::Sqlite;
    // SQLite: the file; empty means DefaultSqlitePath().
    std::string sqlitePath;
    // PostgreSQL: a host name, an address, or the directory of a Unix socket; empty means the
    // local default socket.
    std::string host;
    int port = 5432;
    std::string database;
    std::string user;
    // Only ever held in memory (or handed to the desktop keyring); never written to a file.
    std::string password;
};

// <the user's application data directory>/prices.sqlite
std::string DefaultSqlitePath();

// The project a recording belongs to.
struct LibraryProject {
    std::string name; // 공사명
    std::string mtno; // 관리번호
    std::string auth; // 수요기관
};

// What identifies a project in the library: its 관리번호 when it has one, else its 공사명
// (blanks around them ignored). Recording a project with the same identity replaces it.
std::string ProjectIdentity(const LibraryProject& project);

// One priced line as recorded.
struct LibraryEntry {
    std::string key;  // MatchKey of the three texts below
    std::string name; // 명칭, 규격, 단위 as the statement shows them (trimmed)
    std::string size;
    std::string unit;
    std::int64_t price = 0;    // 단가
    std::int64_t material = 0; // 재료비 share
    std::int64_t labour = 0;   // 노무비 share
    std::int64_t expense = 0;  // 경비 share
    bool fixed = false;        // 단가고정: the authority's price, not the company's
};

// One recorded price of a key with its project.
struct HistoryEntry {
    std::string project; // 공사명
    std::string mtno;
    std::string auth;
    std::string recorded; // local date and time of the recording, "yyyy-MM-dd HH:mm"
    std::int64_t projectId = 0;
    std::int64_t price = 0;
    std::int64_t material = 0;
    std::int64_t labour = 0;
    std::int64_t expense = 0;
    bool fixed = false;
};

class PriceLibrary {
public:
    // The schema this program creates and reads. Older schemas are upgraded on open; a newer one
    // (written by a later program) is refused rather than misread.
    static constexpr int kSchemaVersion = 1;

    PriceLibrary();
    ~PriceLibrary();
    PriceLibrary(const PriceLibrary&) = delete;
    PriceLibrary& operator=(const PriceLibrary&) = delete;

    // Connects, and creates or upgrades the schema. False with ErrorString() when the library
    // cannot be reached or used.
    bool Open(const LibraryConfig& config);
    void Close();
    bool IsOpen() const;
    const std::string& ErrorString() const { return m_error; }
    Backend CurrentBackend() const { return m_backend; }

    // Records the lines of one project in one transaction, replacing what the project held
    // before: afterwards the library holds either all of the new lines or, after a failure, the
    // project as it was.
    bool Record(const LibraryProject& project, const std::vector<LibraryEntry>& entries);

    // Every recorded price of `key`, the fixed ones included, newest project first.
    bool History(const std::string& key, std::vector<HistoryEntry>& out);

    // The company's own prices (fixed prices left out) of each key, one per project (its first
    // line in statement order), from the `lastProjects` newest projects that priced the key,
    // newest first. Keys without any are absent from `out`.
    bool RecentPrices(const std::vector<std::string>& keys, int lastProjects,
                      std::map<std::string, std::vector<HistoryEntry>>& out);

    // Number of projects and of recorded lines.
    bool Counts(std::int64_t& projects, std::int64_t& entries);

private:
    struct Connection;
    bool Fail(const std::string& what, const std::string& detail);
    bool EnsureSchema();
    bool Begin();
    bool Commit();
    void Rollback();

    std::unique_ptr<Connection> m_connection;
    Backend m_backend = Backend::Sqlite;
    std::string m_error;
};

} // namespace library
