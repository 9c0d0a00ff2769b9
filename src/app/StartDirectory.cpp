/*
 * Picks the starting data directory: an explicit argument first, then the program's own directory
 * when it holds BID.DBF, then the folder question.
 */
#include "app/StartDirectory.h"

#include "store/FilePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace app {

QString StartDirectory(const QStringList& arguments, const QString& programDir,
                       const std::function<QString()>& askFolder)
{
    // Only the first argument is used.
    if (!arguments.isEmpty())
        return QDir::cleanPath(QFileInfo(arguments.front()).absoluteFilePath());
    // The directory goes through Qt's local file-name encoding for the store's byte-string API.
    if (store::FileExistsIn(QFile::encodeName(programDir).toStdString(), "BID.DBF"))
        return programDir;
    return askFolder ? askFolder() : QString();
}

} // namespace app
