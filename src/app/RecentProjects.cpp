/*
 * Keeps the list of recent project directories in the program settings. RecentProjects reads and
 * tidies it, WithRecentProject moves one directory to the front, and RememberRecentProject writes
 * the result back.
 */
#include "app/RecentProjects.h"

#include "statement/ui/ProgramSettings.h"

namespace app {
namespace {
const char* const kRecentKey = "recent/projects";
} // namespace

QStringList WithRecentProject(QStringList list, const QString& dir)
{
    // removeAll before prepend keeps each directory once. With [b, a, c] and a, the list becomes
    // [a, b, c]; a ninth entry falls off the end.
    list.removeAll(dir);
    list.prepend(dir);
    while (list.size() > kRecentProjectCount)
        list.removeLast();
    return list;
}

QStringList RecentProjects()
{
    QStringList list = statement::ProgramSettings().value(QString::fromLatin1(kRecentKey)).toStringList();
    // Empty entries are dropped before the count is capped.
    list.removeAll(QString());
    return list.mid(0, kRecentProjectCount);
}

void RememberRecentProject(const QString& dir)
{
    statement::ProgramSettings().setValue(QString::fromLatin1(kRecentKey), WithRecentProject(RecentProjects(), dir));
}

} // namespace app
