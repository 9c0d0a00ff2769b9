#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace app {

// The data directory the program starts on. `arguments` are the program's arguments without its
// own name. A directory named there is taken (made absolute and clean); without one, `programDir`
// is used when it holds BID.DBF, the program being installed next to the data; otherwise
// `askFolder` lets the user point at the project. An empty result means the user cancelled.
QString StartDirectory(const QStringList& arguments, const QString& programDir,
                       const std::function<QString()>& askFolder);

} // namespace app
