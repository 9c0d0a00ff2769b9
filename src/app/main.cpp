// bid: the desktop program. Started without arguments it works on the data files in its own
// directory; `bid DIR` opens the data directory DIR instead.
//
// BID_SCREENSHOT=file.png (for checking the window without looking at a screen): once the show
// sequence is over, the main window is saved to that file and the program ends. Before that,
// BID_SCREENSHOT_ROW=r puts the cursor on row r and BID_SCREENSHOT_TAB=0|1|2 changes to that tab
// the way a click on it does; BID_SCREENSHOT_CALC=1 then runs 내역서계산 and the whole screen is
// saved while its message is up.
#include "app/BidApplication.h"
#include "app/MessageLayer.h"
#include "app/TFm_BidMain.h"
#include "statement/ui/TBidPanel.h"

#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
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
        QObject::connect(&window, &app::TFm_BidMain::ShowSequenceFinished, &window, [&window, file](bool ok) {
            const char* row = std::getenv("BID_SCREENSHOT_ROW");
            if (ok && row && window.Panel())
                window.Panel()->SetCursorRow(std::atoi(row));
            if (const char* tab = std::getenv("BID_SCREENSHOT_TAB"); ok && tab)
                window.MainTabs()->setCurrentIndex(std::atoi(tab));
            // Let the maximised window settle and paint first.
            if (std::getenv("BID_SCREENSHOT_CALC")) {
                // The completion message is modal: the screen is saved from inside its loop, and
                // the program ends there (the calculation has written its files already).
                QTimer::singleShot(800, [file] {
                    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
                    std::_Exit(0);
                });
                QTimer::singleShot(300, &window, [&window] { window.CalculateCommand(); });
                return;
            }
            QTimer::singleShot(500, &window, [&window, file] {
                window.grab().save(file);
                QCoreApplication::exit(0);
            });
        });
    }
    window.show();
    return application.exec();
}
