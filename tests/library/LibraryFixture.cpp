/*
 * Sets up libraries and projects for the library tests. PostgresAvailable finds the test cluster
 * through the state file named by BID_TEST_PG_STATE. FreshLibrary gives either an SQLite path or a
 * newly created, uniquely named PostgreSQL database. WithConnection opens a separate Qt SQL
 * connection for raw statements. WriteProject stamps sample projects with their own name and
 * number in BID.MEM. PriceProject then prices each unpriced line from a hash of its key through
 * PriceFor and returns those prices, so tests can predict what the library records and proposes.
 */
#include "LibraryFixture.h"

#include "SampleProject.h"
#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "library/StatementPrices.h"
#include "statement/model/PriceEntry.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/TOrvTable.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace libtest {

std::string BackendName(library::Backend backend)
{
    return backend == library::Backend::Sqlite ? "Sqlite" : "Postgres";
}

bool PostgresAvailable(std::string& socketDir)
{
    const char* state = std::getenv("BID_TEST_PG_STATE");
    // No variable means the tests run outside ctest: report unavailable, and the caller skips.
    if (!state)
        return false;
    std::ifstream in(state);
    // The first line of the state file is the cluster's socket directory.
    std::getline(in, socketDir);
    // The variable is set but the file gave nothing, so the cluster failed to start; that is a
    // failure, not a skip.
    EXPECT_FALSE(socketDir.empty()) << "the PostgreSQL test cluster did not start (" << state << ")";
    return !socketDir.empty();
}

namespace {

// Shared by connection names and database names; atomic, so every call gets a distinct number.
std::atomic<int> g_serial{0};

void Exec(QSqlDatabase& db, const std::string& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QString::fromStdString(sql))) << sql << ": " << q.lastError().text().toStdString();
}

// Runs `body` on a connection of its own to `database` of the configured server or file.
void WithConnection(const library::LibraryConfig& config, const std::string& database,
                    const std::function<void(QSqlDatabase&)>& body)
{
    // A unique name per call, so this connection never replaces another one registered under the
    // same name.
    const QString name = QStringLiteral("libtest-raw-%1").arg(++g_serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            config.backend == library::Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        if (config.backend == library::Backend::Sqlite) {
            db.setDatabaseName(QString::fromStdString(config.sqlitePath));
        } else {
            db.setHostName(QString::fromStdString(config.host));
            db.setPort(config.port);
            db.setUserName(QString::fromStdString(config.user));
            // Uses the database argument, not config.database, so FreshLibrary can connect to
            // "postgres" to create the new database.
            db.setDatabaseName(QString::fromStdString(database));
        }
        if (db.open())
            body(db);
        else
            ADD_FAILURE() << "cannot connect: " << db.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

library::LibraryConfig FreshLibrary(library::Backend backend, const TempDir& dir)
{
    library::LibraryConfig config;
    config.backend = backend;
    if (backend == library::Backend::Sqlite) {
        config.sqlitePath = dir.file("library/prices.sqlite");
        return config;
    }
    std::string socketDir;
    // The socket directory serves as the host, which the PostgreSQL client takes as a local socket
    // path.
    PostgresAvailable(socketDir);
    config.host = socketDir;
    config.port = 5432;
    config.user = "bid";
    // The process id plus the serial keeps databases distinct across parallel test processes and
    // repeated calls in one process.
    config.database = "lib_" + std::to_string(getpid()) + "_" + std::to_string(++g_serial);
    WithConnection(config, "postgres", [&](QSqlDatabase& db) { Exec(db, "CREATE DATABASE " + config.database); });
    return config;
}

void ExecRaw(const library::LibraryConfig& config, const std::vector<std::string>& statements)
{
    WithConnection(config, config.database, [&](QSqlDatabase& db) {
        for (const std::string& sql : statements)
            Exec(db, sql);
    });
}

void WriteProject(const std::string& dir, unsigned seed, const std::string& name, const std::string& mtno, int lines)
{
    SampleOptions options;
    options.type = 2;
    options.parts = 2;
    options.lines = lines;
    options.seed = seed;
    std::string error;
    ASSERT_TRUE(WriteSampleProject(dir, options, error)) << error;
    const std::string mem = store::ResolvePath(dir, "BID.MEM");
    // Reads the project's current memo values so that only the description and number are replaced
    // on rewrite.
    store::MemValues values = store::MemValuesForRewrite(mem);
    values[store::CMN_DESC] = cp949::Literal(name);
    values[store::CMN_MTNO] = mtno;
    ASSERT_TRUE(store::WriteMemFile(mem, values, &error)) << error;
}

Priced PriceFor(const std::string& key, std::int64_t offset)
{
    // The same key hashes alike within a run, so every line of that key, in every project, gets
    // the same base price.
    const std::size_t h = std::hash<std::string>{}(key);
    Priced p;
    // Keys whose hash is divisible by 3 get a material, labour and expense split; for example,
    // with h%97 = 5, h%89 = 2 and offset 70, material is 1120, labour 2020 and expense 300, for a
    // price of 3440.
    if (h % 3 == 0) {
        p.material = 1000 + static_cast<std::int64_t>(h % 97) * 10 + offset;
        p.labour = 2000 + static_cast<std::int64_t>(h % 89) * 10;
        p.expense = 300;
    } else {
        // Other keys get material only, leaving labour and expense at 0, so price equals material.
        p.material = 5000 + static_cast<std::int64_t>(h % 991) * 10 + offset;
    }
    p.price = p.material + p.labour + p.expense;
    return p;
}

std::map<std::string, Priced> PriceProject(const std::string& dir, std::int64_t offset)
{
    std::map<std::string, Priced> prices;
    app::BidData data;
    app::NoProgress progress;
    EXPECT_EQ(app::PrepareProject(data, dir, progress, nullptr), app::PrepareResult::Ready);
    // Without an opened table, nothing is priced and the map stays empty.
    if (!data.table)
        return prices;
    std::vector<library::FillLine> lines;
    std::string error;
    EXPECT_TRUE(library::CollectUnpricedLines(*data.table, lines, error)) << error;
    for (const library::FillLine& line : lines) {
        const Priced p = PriceFor(line.key, offset);
        // Positions the record set on the line, which the apply calls below write to.
        data.table->Table().Area().Go(line.recno);
        const statement::PriceResult r =
            p.labour != 0 ? statement::ApplySplitPrice(*data.table, p.material, p.labour, p.expense)
                          : statement::ApplyUnitPrice(*data.table, p.price);
        EXPECT_TRUE(r.written) << line.name << ": " << r.error;
        // Lines sharing a key get identical prices, so overwriting the map entry changes nothing.
        prices[line.key] = p;
    }
    data.table->Close();
    return prices;
}

} // namespace libtest
