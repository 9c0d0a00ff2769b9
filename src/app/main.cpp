// bid: the desktop program. Started without arguments it works on the data files in its own
// directory; `bid DIR` opens the data directory DIR instead.
//
// BID_SCREENSHOT=file.png (for checking the window without looking at a screen): once the show
// sequence is over, the main window is saved to that file and the program ends.
#include "app/BidApplication.h"
#include "app/MessageLayer.h"
#include "app/TFm_BidMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>

#include <cstdlib>

int main(int argc, char** argv)
{
    app::BidApplication application(argc, argv);
    app::InstallStoreMessageSink();

    const QStringList args = QCoreApplication::arguments();
    const QString dir = args.size() > 1 ? QDir::cleanPath(QFileInfo(args.at(1)).absoluteFilePath())
                                        : QCoreApplication::applicationDirPath();

    app::TFm_BidMain window(app::StartOptions{QFile::encodeName(dir).toStdString()});
    if (!window.Data().started)
        return 1;

    if (const char* shot = std::getenv("BID_SCREENSHOT"); shot && *shot) {
        const QString file = QFile::decodeName(shot);
        QObject::connect(&window, &app::TFm_BidMain::ShowSequenceFinished, &window, [&window, file](bool) {
            // Let the maximised window settle and paint first.
            QTimer::singleShot(500, &window, [&window, file] {
                window.grab().save(file);
                QCoreApplication::exit(0);
            });
        });
    }
    window.show();
    return application.exec();
}
