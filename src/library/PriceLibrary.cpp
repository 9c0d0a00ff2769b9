/*
 * Keeps a library of recorded statement prices in SQLite or PostgreSQL through Qt SQL. Open
 * creates a uniquely named connection, sets the backend's options and brings the schema up to
 * kSchemaVersion in one transaction. Record replaces a project's lines by identity, writing every
 * line to prices and each key's first own price to key_prices. History and RecentPrices read them
 * back joined with their projects. Each failure goes through Fail, which stores the text in
 * m_error and returns false; writing steps roll back their transaction before that.
 */
#include "library/PriceLibrary.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <set>
#include <string_view>

namespace library {

namespace {

QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::string S(const QVariant& value)
{
    return value.toString().toStdString();
}

std::string Trimmed(const std::string& text)
{
    // Only space, tab, CR and LF count as blanks here; an all-blank text gives the empty string.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string SqlError(const QSqlError& error)
{
    // The database's own text is preferred; the driver's text is used when the server gave none.
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    return text.toStdString();
}

// The columns of one price line as they are inserted, in order.
constexpr int kInsertColumns = 10;
// Lines per INSERT: few round trips to a server. Not more: Qt's SQLite driver matches every
// parameter of a statement by name on each execution, which grows with the square of their number.
constexpr int kInsertChunk = 50;
// Keys per lookup query.
constexpr int kLookupChunk = 400;

// Builds one ten-placeholder tuple per row, joined by commas, for positional binding: rows 2 gives
// 20 parameters, and column c of row r binds at r * kInsertColumns + c.
QString InsertStatement(int rows)
{
    QString sql = QStringLiteral("INSERT INTO prices (project_id, match_key, name, size, unit, price, material, "
                                 "labour, expense, fixed) VALUES ");
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

QString Placeholders(int count)
{
    QString text;
    // Two characters are reserved per placeholder; count 3 gives "?,?,?".
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return text;
}

std::string LocalTime(const QString& utcIso)
{
    // Recorded times are stored as UTC ISO text with milliseconds; a text that does not parse is
    // shown as stored rather than dropped.
    const QDateTime time = QDateTime::fromString(utcIso, Qt::ISODateWithMs);
    if (!time.isValid())
        return utcIso.toStdString();
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

// Reads ten consecutive columns starting at first, in the order of kHistoryColumns; fixed is
// stored as an integer, and any non-zero value counts as true.
HistoryEntry ReadHistory(const QSqlQuery& q, int first)
{
    HistoryEntry h;
    h.price = q.value(first).toLongLong();
    h.material = q.value(first + 1).toLongLong();
    h.labour = q.value(first + 2).toLongLong();
    h.expense = q.value(first + 3).toLongLong();
    h.fixed = q.value(first + 4).toInt() != 0;
    h.projectId = q.value(first + 5).toLongLong();
    h.project = S(q.value(first + 6));
    h.mtno = S(q.value(first + 7));
    h.auth = S(q.value(first + 8));
    h.recorded = LocalTime(q.value(first + 9).toString());
    return h;
}

// The columns ReadHistory reads, after whatever comes first.
const char* const kHistoryColumns = "p.price, p.material, p.labour, p.expense, p.fixed, pr.id, pr.name, pr.mtno, "
                                    "pr.auth, pr.recorded";

} // namespace

std::string DefaultSqlitePath()
{
    // The desktop program's own data directory (what AppDataLocation is for the program "bid"),
    // named outright so that bidctl finds the same file.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // writableLocation returns an empty string when the location cannot be determined, so the home
    // directory's .local/share is used instead.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share");
    return (dir + QStringLiteral("/bid/prices.sqlite")).toStdString();
}

std::string ProjectIdentity(const LibraryProject& project)
{
    const std::string mtno = Trimmed(project.mtno);
    // A project with a management number is identified by that number alone; only when it is blank
    // does the trimmed name decide. Two blank-numbered projects with the same name therefore
    // replace each other on Record.
    return mtno.empty() ? "공사명:" + Trimmed(project.name) : "관리번호:" + mtno;
}

struct PriceLibrary::Connection {
    QString name;
    QSqlDatabase db;
    // The handle is reset before removeDatabase, because Qt removes a connection cleanly only once
    // no QSqlDatabase object still refers to it.
    ~Connection()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

PriceLibrary::PriceLibrary() = default;

PriceLibrary::~PriceLibrary()
{
    Close();
}

void PriceLibrary::Close()
{
    // Destroying the connection closes it and unregisters its name; with no connection, IsOpen
    // reports false.
    m_connection.reset();
}

bool PriceLibrary::IsOpen() const
{
    return m_connection && m_connection->db.isOpen();
}

bool PriceLibrary::Fail(const std::string& what, const std::string& detail)
{
    // The detail, when present, is appended in parentheses; callers return this false directly.
    m_error = detail.empty() ? what : what + " (" + detail + ")";
    return false;
}

bool PriceLibrary::Open(const LibraryConfig& config)
{
    // Reopening drops any earlier connection first, so a failed Open leaves the library closed.
    Close();
    m_error.clear();
    m_backend = config.backend;
    // The serial gives every Open its own connection name, so libraries in one process never share
    // a Qt connection.
    static std::atomic<int> serial{0};
    const bool postgres = config.backend == Backend::Postgres;
    const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return Fail(postgres ? "PostgreSQL 드라이버가 설치되어 있지 않습니다." : "SQLite 드라이버가 설치되어 있지 않습니다.",
                    "");

    // On any early return below, the unique_ptr destroys the connection, which unregisters it
    // again.
    auto connection = std::make_unique<Connection>();
    connection->name = QStringLiteral("bid-price-library-%1").arg(++serial);
    connection->db = QSqlDatabase::addDatabase(driver, connection->name);
    QSqlDatabase& db = connection->db;
    if (postgres) {
        if (!config.host.empty())
            db.setHostName(Q(config.host));
        db.setPort(config.port);
        db.setDatabaseName(Q(config.database));
        db.setUserName(Q(config.user));
        db.setPassword(Q(config.password));
        // A server that does not answer must not hold the estimator up for long.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    } else {
        const QString path = Q(config.sqlitePath.empty() ? DefaultSqlitePath() : config.sqlitePath);
        // mkpath also succeeds when the folder already exists; it fails only when the folder
        // cannot be created.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return Fail("단가 라이브러리 폴더를 만들 수 없습니다: " + QFileInfo(path).absolutePath().toStdString(), "");
        db.setDatabaseName(path);
        // Another program recording into the same file holds it for a moment: wait for it.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    if (!db.open())
        return Fail("단가 라이브러리에 연결할 수 없습니다.", SqlError(db.lastError()));
    // The connection is kept only once it is open, because Begin and EnsureSchema work through
    // m_connection.
    m_connection = std::move(connection);
    // A negative cache_size is counted in KiB, so -131072 asks for 128 MiB.
    if (!postgres) {
        QSqlQuery q(m_connection->db);
        // Readers keep reading while another program records.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // The key indexes of a library of a million lines do not fit SQLite's default page cache
        // of 2 MB; every insert would then read index pages back from the disk.
        q.exec(QStringLiteral("PRAGMA cache_size=-131072"));
    }
    if (!EnsureSchema()) {
        Close();
        return false;
    }
    return true;
}

bool PriceLibrary::Begin()
{
    // Needs m_connection to be set; callers check IsOpen, or run inside Open after the connection
    // is kept.
    QSqlQuery q(m_connection->db);
    // SQLite: take the write lock at once, so that two recorders wait for each other instead of
    // failing halfway when both upgrade from reading to writing.
    const QString sql = m_backend == Backend::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    if (!q.exec(sql))
        return Fail("단가 라이브러리를 사용할 수 없습니다.", SqlError(q.lastError()));
    return true;
}

bool PriceLibrary::Commit()
{
    QSqlQuery q(m_connection->db);
    if (!q.exec(QStringLiteral("COMMIT"))) {
        // The error detail is read before Rollback, so the message reports why the commit failed.
        const std::string detail = SqlError(q.lastError());
        Rollback();
        return Fail("단가 라이브러리에 저장할 수 없습니다.", detail);
    }
    return true;
}

void PriceLibrary::Rollback()
{
    QSqlQuery q(m_connection->db);
    q.exec(QStringLiteral("ROLLBACK"));
}

bool PriceLibrary::EnsureSchema()
{
    const bool postgres = m_backend == Backend::Postgres;
    if (!Begin())
        return false;
    QSqlQuery q(m_connection->db);
    auto fail = [&](const QSqlQuery& failed) {
        const std::string detail = SqlError(failed.lastError());
        Rollback();
        return Fail("단가 라이브러리를 준비할 수 없습니다.", detail);
    };
    // Two programs opening a new office library at the same moment must not both create it.
    if (postgres && !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(4917017)")))
        return fail(q);
    // A missing library_schema table means a new library at version 0; the table is created inside
    // the same transaction.
    const bool exists = m_connection->db.tables().contains(QStringLiteral("library_schema"));
    int version = 0;
    if (exists) {
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM library_schema")))
            return fail(q);
        // An empty library_schema also reads as version 0, so the schema is built from the first
        // step.
        if (q.next())
            version = q.value(0).toInt();
    } else if (!q.exec(QStringLiteral("CREATE TABLE library_schema (version INTEGER NOT NULL)"))) {
        return fail(q);
    }
    // A library at a newer schema is refused, and the transaction is rolled back before the
    // message.
    if (version > kSchemaVersion) {
        Rollback();
        return Fail("단가 라이브러리가 이 프로그램보다 새 버전의 프로그램으로 만들어졌습니다.",
                    "버전 " + std::to_string(version));
    }
    // Each backend's syntax for an auto-increment key.
    const QString id = postgres ? QStringLiteral("BIGSERIAL PRIMARY KEY") : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    // Each step brings the schema from the version before it to its own.
    const std::vector<std::vector<QString>> steps = {
        {
            QStringLiteral("CREATE TABLE projects (id %1, identity TEXT NOT NULL UNIQUE, name TEXT NOT NULL, "
                           "mtno TEXT NOT NULL, auth TEXT NOT NULL, recorded TEXT NOT NULL)")
                .arg(id),
            QStringLiteral("CREATE TABLE prices (id %1, project_id BIGINT NOT NULL REFERENCES projects(id), "
                           "match_key TEXT NOT NULL, name TEXT NOT NULL, size TEXT NOT NULL, unit TEXT NOT NULL, "
                           "price BIGINT NOT NULL, material BIGINT NOT NULL, labour BIGINT NOT NULL, "
                           "expense BIGINT NOT NULL, fixed INTEGER NOT NULL)")
                .arg(id),
            QStringLiteral("CREATE INDEX prices_key ON prices (match_key)"),
            QStringLiteral("CREATE INDEX prices_project ON prices (project_id)"),
            // The company's own price of each key in each project (its first line in statement
            // order), so that a fill reads one row per project and key however often a statement
            // repeats an item.
            QStringLiteral("CREATE TABLE key_prices (project_id BIGINT NOT NULL REFERENCES projects(id), "
                           "match_key TEXT NOT NULL, recorded TEXT NOT NULL, price BIGINT NOT NULL, "
                           "material BIGINT NOT NULL, labour BIGINT NOT NULL, expense BIGINT NOT NULL, "
                           "PRIMARY KEY (match_key, project_id))"),
            QStringLiteral("CREATE INDEX key_prices_project ON key_prices (project_id)"),
        },
    };
    // steps[v] takes the schema from v to v + 1, so the list must hold an entry for every version
    // below kSchemaVersion. For example, version 0 runs steps[0]; a library already at
    // kSchemaVersion runs no step.
    for (int v = version; v < kSchemaVersion; ++v) {
        for (const QString& sql : steps[static_cast<std::size_t>(v)])
            if (!q.exec(sql))
                return fail(q);
    }
    if (version < kSchemaVersion) {
        // The table keeps a single row: the old rows are removed before the new version is
        // written.
        if (!q.exec(QStringLiteral("DELETE FROM library_schema")))
            return fail(q);
        q.prepare(QStringLiteral("INSERT INTO library_schema (version) VALUES (?)"));
        q.addBindValue(kSchemaVersion);
        if (!q.exec())
            return fail(q);
    }
    // The schema steps and the version row commit together, so a failure anywhere leaves the
    // library as it was.
    return Commit();
}

bool PriceLibrary::Record(const LibraryProject& project, const std::vector<LibraryEntry>& entries)
{
    // Cleared so that a successful call leaves no text from an earlier failure.
    m_error.clear();
    if (!IsOpen())
        return Fail("단가 라이브러리가 열려 있지 않습니다.", "");
    if (!Begin())
        return false;
    QSqlQuery q(m_connection->db);
    auto fail = [&](const QSqlQuery& failed) {
        const std::string detail = SqlError(failed.lastError());
        Rollback();
        return Fail("단가 라이브러리에 등록할 수 없습니다.", detail);
    };
    // One recorder at a time: two estimators recording the same project would otherwise both
    // remove the old entries and then collide on its identity. Readers are not held up.
    if (m_backend == Backend::Postgres &&
        !q.exec(QStringLiteral("LOCK TABLE projects IN SHARE ROW EXCLUSIVE MODE")))
        return fail(q);

    const QString identity = Q(ProjectIdentity(project));
    q.prepare(QStringLiteral("SELECT id FROM projects WHERE identity = ?"));
    q.addBindValue(identity);
    if (!q.exec())
        return fail(q);
    // The ids are collected first, because q is reused for the deletes and would lose the result
    // set.
    std::vector<qlonglong> old;
    while (q.next())
        old.push_back(q.value(0).toLongLong());
    // Each old project's lines go from prices and key_prices before the project row that both
    // tables reference.
    for (const qlonglong id : old) {
        for (const QString& table : {QStringLiteral("prices"), QStringLiteral("key_prices")}) {
            q.prepare(QStringLiteral("DELETE FROM %1 WHERE project_id = ?").arg(table));
            q.addBindValue(id);
            if (!q.exec())
                return fail(q);
        }
        q.prepare(QStringLiteral("DELETE FROM projects WHERE id = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return fail(q);
    }

    q.prepare(QStringLiteral("INSERT INTO projects (identity, name, mtno, auth, recorded) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(identity);
    q.addBindValue(Q(Trimmed(project.name)));
    q.addBindValue(Q(Trimmed(project.mtno)));
    q.addBindValue(Q(Trimmed(project.auth)));
    // The project row and all its key_prices rows share this one timestamp, so RecentPrices orders
    // them together.
    const QString recorded = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    q.addBindValue(recorded);
    if (!q.exec())
        return fail(q);
    // The new id is read back by identity, which works the same way on both backends.
    q.prepare(QStringLiteral("SELECT id FROM projects WHERE identity = ?"));
    q.addBindValue(identity);
    if (!q.exec() || !q.next())
        return fail(q);
    const qlonglong projectId = q.value(0).toLongLong();

    QSqlQuery insert(m_connection->db);
    int prepared = 0;
    // 120 entries run as chunks of 50, 50 and 20 rows; the statement is prepared again only when
    // the row count changes, so twice here.
    for (std::size_t start = 0; start < entries.size(); start += kInsertChunk) {
        const int rows = static_cast<int>(std::min<std::size_t>(kInsertChunk, entries.size() - start));
        if (rows != prepared) {
            if (!insert.prepare(InsertStatement(rows)))
                return fail(insert);
            prepared = rows;
        }
        for (int r = 0; r < rows; ++r) {
            const LibraryEntry& e = entries[start + static_cast<std::size_t>(r)];
            // Each row's ten parameters follow the column order of InsertStatement.
            const int base = r * kInsertColumns;
            insert.bindValue(base + 0, projectId);
            insert.bindValue(base + 1, Q(e.key));
            insert.bindValue(base + 2, Q(e.name));
            insert.bindValue(base + 3, Q(e.size));
            insert.bindValue(base + 4, Q(e.unit));
            insert.bindValue(base + 5, static_cast<qlonglong>(e.price));
            insert.bindValue(base + 6, static_cast<qlonglong>(e.material));
            insert.bindValue(base + 7, static_cast<qlonglong>(e.labour));
            insert.bindValue(base + 8, static_cast<qlonglong>(e.expense));
            insert.bindValue(base + 9, e.fixed ? 1 : 0);
        }
        if (!insert.exec())
            return fail(insert);
    }

    // The first of the company's own prices of each key.
    std::vector<const LibraryEntry*> own;
    // seen holds views into the keys of entries, which outlive this loop. Only lines with fixed
    // false count, and the first one wins: keys A (fixed), A, B, A yield the second A and the B.
    std::set<std::string_view> seen;
    for (const LibraryEntry& e : entries)
        if (!e.fixed && seen.insert(e.key).second)
            own.push_back(&e);
    prepared = 0;
    for (std::size_t start = 0; start < own.size(); start += kInsertChunk) {
        const int rows = static_cast<int>(std::min<std::size_t>(kInsertChunk, own.size() - start));
        if (rows != prepared) {
            QString sql = QStringLiteral("INSERT INTO key_prices (project_id, match_key, recorded, price, material, "
                                         "labour, expense) VALUES ");
            for (int r = 0; r < rows; ++r)
                sql += r == 0 ? QStringLiteral("(?,?,?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?,?,?)");
            if (!insert.prepare(sql))
                return fail(insert);
            prepared = rows;
        }
        for (int r = 0; r < rows; ++r) {
            const LibraryEntry& e = *own[start + static_cast<std::size_t>(r)];
            // Seven parameters per row, matching the column list and the tuple above.
            const int base = r * 7;
            insert.bindValue(base + 0, projectId);
            insert.bindValue(base + 1, Q(e.key));
            insert.bindValue(base + 2, recorded);
            insert.bindValue(base + 3, static_cast<qlonglong>(e.price));
            insert.bindValue(base + 4, static_cast<qlonglong>(e.material));
            insert.bindValue(base + 5, static_cast<qlonglong>(e.labour));
            insert.bindValue(base + 6, static_cast<qlonglong>(e.expense));
        }
        if (!insert.exec())
            return fail(insert);
    }
    // Readers see none of the deletes or inserts until this commit; any failure above rolls all of
    // them back.
    return Commit();
}

bool PriceLibrary::History(const std::string& key, std::vector<HistoryEntry>& out)
{
    out.clear();
    m_error.clear();
    if (!IsOpen())
        return Fail("단가 라이브러리가 열려 있지 않습니다.", "");
    QSqlQuery q(m_connection->db);
    // Forward-only, because the rows are read once and in order, so the driver need not keep them.
    q.setForwardOnly(true);
    // Newest project first, with ties going to the higher project id, then line order within a
    // project.
    q.prepare(QStringLiteral("SELECT %1 FROM prices p JOIN projects pr ON pr.id = p.project_id "
                             "WHERE p.match_key = ? ORDER BY pr.recorded DESC, pr.id DESC, p.id")
                  .arg(QLatin1String(kHistoryColumns)));
    q.addBindValue(Q(key));
    if (!q.exec())
        return Fail("단가 라이브러리를 읽을 수 없습니다.", SqlError(q.lastError()));
    while (q.next())
        out.push_back(ReadHistory(q, 0));
    return true;
}

bool PriceLibrary::RecentPrices(const std::vector<std::string>& keys, int lastProjects,
                                std::map<std::string, std::vector<HistoryEntry>>& out)
{
    out.clear();
    m_error.clear();
    if (!IsOpen())
        return Fail("단가 라이브러리가 열려 있지 않습니다.", "");
    const auto failed = [this](const QSqlQuery& q) { return Fail("단가 라이브러리를 읽을 수 없습니다.", SqlError(q.lastError())); };
    QSqlQuery q(m_connection->db);
    q.setForwardOnly(true);

    // The projects are few: read once, joined here.
    struct ProjectRow {
        std::string name, mtno, auth, recorded;
    };
    std::map<qlonglong, ProjectRow> projects;
    // Projects are read before the keys; a key_prices row whose project is not in this map is
    // skipped below.
    if (!q.exec(QStringLiteral("SELECT id, name, mtno, auth, recorded FROM projects")))
        return failed(q);
    while (q.next())
        projects[q.value(0).toLongLong()] = {S(q.value(1)), S(q.value(2)), S(q.value(3)), LocalTime(q.value(4).toString())};

    // A key passed more than once is queried once; the set also sorts the keys.
    const std::set<std::string> unique(keys.begin(), keys.end());
    const std::vector<std::string> wanted(unique.begin(), unique.end());
    int prepared = 0;
    for (std::size_t start = 0; start < wanted.size(); start += kLookupChunk) {
        // For example, 900 keys run as 400, 400 and 100 keys, so the statement is prepared twice.
        const int count = static_cast<int>(std::min<std::size_t>(kLookupChunk, wanted.size() - start));
        if (count != prepared) {
            // Each key's projects newest first; the primary key finds the keys.
            const QString sql = QStringLiteral("SELECT match_key, project_id, price, material, labour, expense FROM "
                                               "key_prices WHERE match_key IN (%1) ORDER BY match_key, recorded DESC, "
                                               "project_id DESC")
                                    .arg(Placeholders(count));
            if (!q.prepare(sql))
                return failed(q);
            prepared = count;
        }
        for (int i = 0; i < count; ++i)
            q.bindValue(i, Q(wanted[start + static_cast<std::size_t>(i)]));
        if (!q.exec())
            return failed(q);
        QString key;
        std::vector<HistoryEntry>* list = nullptr;
        while (q.next()) {
            const QString rowKey = q.value(0).toString();
            // Rows come grouped by key, so the list pointer changes only when the key does;
            // std::map keeps it valid while other keys are added.
            if (!list || rowKey != key) {
                key = rowKey;
                list = &out[key.toStdString()];
            }
            // Once a key has lastProjects entries, its remaining older rows are skipped. A key
            // with rows gets an entry in out even when lastProjects is 0 or less; a key without
            // rows gets none.
            if (static_cast<int>(list->size()) >= lastProjects)
                continue;
            const auto project = projects.find(q.value(1).toLongLong());
            if (project == projects.end())
                continue; // recorded by another estimator after this read began
            // fixed is not set here, because key_prices holds only lines whose fixed was false.
            HistoryEntry h;
            h.projectId = project->first;
            h.price = q.value(2).toLongLong();
            h.material = q.value(3).toLongLong();
            h.labour = q.value(4).toLongLong();
            h.expense = q.value(5).toLongLong();
            h.project = project->second.name;
            h.mtno = project->second.mtno;
            h.auth = project->second.auth;
            h.recorded = project->second.recorded;
            list->push_back(std::move(h));
        }
    }
    return true;
}

bool PriceLibrary::Counts(std::int64_t& projects, std::int64_t& entries)
{
    // Both counts stay zero whenever the call fails.
    projects = entries = 0;
    if (!IsOpen())
        return Fail("단가 라이브러리가 열려 있지 않습니다.", "");
    QSqlQuery q(m_connection->db);
    // Two scalar subqueries return both counts in a single row.
    if (!q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM projects), (SELECT COUNT(*) FROM prices)")) ||
        !q.next())
        return Fail("단가 라이브러리를 읽을 수 없습니다.", SqlError(q.lastError()));
    projects = q.value(0).toLongLong();
    entries = q.value(1).toLongLong();
    return true;
}

} // namespace library
