/*
 * Reads and writes the library connection and the fill depth in the user-scoped native settings of
 * the program "bid", under the PriceLibrary group. Each call opens its own QSettings, so nothing
 * is cached between calls.
 */
#include "library/LibrarySettings.h"

#include <QSettings>

namespace library {

namespace {

// The desktop program's settings file, named outright so that bidctl reads the same.
QSettings Settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("bid"), QStringLiteral("bid"));
}

} // namespace

LibraryConfig LoadLibraryConfig()
{
    QSettings s = Settings();
    s.beginGroup(QStringLiteral("PriceLibrary"));
    LibraryConfig c;
    // Any stored backend other than exactly "postgres", including none at all, reads as SQLite.
    c.backend = s.value(QStringLiteral("backend")).toString() == QStringLiteral("postgres") ? Backend::Postgres
                                                                                            : Backend::Sqlite;
    c.sqlitePath = s.value(QStringLiteral("sqlitePath")).toString().toStdString();
    c.host = s.value(QStringLiteral("host")).toString().toStdString();
    // 5432 is used when no port was saved.
    c.port = s.value(QStringLiteral("port"), 5432).toInt();
    c.database = s.value(QStringLiteral("database")).toString().toStdString();
    c.user = s.value(QStringLiteral("user")).toString().toStdString();
    return c;
}

void SaveLibraryConfig(const LibraryConfig& config)
{
    QSettings s = Settings();
    s.beginGroup(QStringLiteral("PriceLibrary"));
    s.setValue(QStringLiteral("backend"),
               config.backend == Backend::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite"));
    s.setValue(QStringLiteral("sqlitePath"), QString::fromStdString(config.sqlitePath));
    s.setValue(QStringLiteral("host"), QString::fromStdString(config.host));
    s.setValue(QStringLiteral("port"), config.port);
    s.setValue(QStringLiteral("database"), QString::fromStdString(config.database));
    s.setValue(QStringLiteral("user"), QString::fromStdString(config.user));
    // The password is never written, and any password entry already in the group is removed.
    s.remove(QStringLiteral("password"));
}

int LoadFillProjects()
{
    QSettings s = Settings();
    const int n = s.value(QStringLiteral("PriceLibrary/fillProjects"), 5).toInt();
    // A missing, non-numeric or below-one value falls back to 5; for example, a stored "0" or
    // "abc" reads as 5.
    return n >= 1 ? n : 5;
}

void SaveFillProjects(int projects)
{
    QSettings s = Settings();
    s.setValue(QStringLiteral("PriceLibrary/fillProjects"), projects);
}

} // namespace library
