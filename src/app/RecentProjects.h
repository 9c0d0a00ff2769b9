#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The project directories opened last, most recent first, kept in the program's settings.
inline constexpr int kRecentProjectCount = 8;

// `list` with `dir` put in front: once only, at most kRecentProjectCount entries.
QStringList WithRecentProject(QStringList list, const QString& dir);

QStringList RecentProjects();
void RememberRecentProject(const QString& dir);

} // namespace app
