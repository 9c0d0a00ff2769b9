// bid: the desktop program. Started without arguments it works on the data files in its own
// directory when BID.DBF is there, and otherwise asks for the project folder; `bid DIR` opens the
// data directory DIR instead. `bid --help` and `bid --version` print usage and version.
//
// BID_SCREENSHOT=file.png (for checking the window without looking at a screen): once the show
// sequence is over, the main window is saved to that file and the program ends. Before that,
// BID_SCREENSHOT_ROW=r puts the cursor on row r and BID_SCREENSHOT_TAB=0|1|2 changes to that tab
// the way a click on it does; BID_SCREENSHOT_CALC=1 then runs 내역서계산 and the whole screen is
// saved while its message is up.
#include "app/BidApplication.h"
#include "app/MessageLayer.h"
#include "app/StartDirectory.h"
#include "app/TFm_BidMain.h"
#include "statement/ui/TBidPanel.h"

#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kUsage =
    "사용법: bid [자료경로]\n"
    "  자료경로   BID.DBF와 BID.MEM이 있는 디렉토리 (없으면 프로그램이 있는 디렉토리,\n"
    "             그곳에 BID.DBF가 없으면 폴더를 묻습니다)\n"
    "  --help     이 설명을 보여 줍니다\n"
    "  --version  판번호를 보여 줍니다\n";

} // namespace

int main(int argc, char** argv)
{
    // Options are answered before any window or display is needed.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("bid %s\n", BID_VERSION);
            return 0;
        }
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "알 수 없는 옵션입니다: %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (argc > 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    app::BidApplication application(argc, argv);
    app::InstallStoreMessageSink();

    const auto askFolder = [] {
        // Not installed next to the data: the user points at the project.
        return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("공사 열기"), QDir::homePath());
    };
    const QString dir = app::StartDirectory(QCoreApplication::arguments().mid(1),
                                            QCoreApplication::applicationDirPath(), askFolder);
    if (dir.isEmpty())
        return 0;

    app::TFm_BidMain window(app::StartOptions{QFile::encodeName(dir).toStdString()});
    if (!window.Data().started)
        return 1;

    if (const char* shot = std::getenv("BID_SCREENSHOT"); shot && *shot) {
        const QString file = QFile::decodeName(shot);
        QObject::connect(&window, &app::TFm_BidMain::ShowSequenceFinished, &window, [&window, file](bool ok) {
            // The tab first: changing it loads its view with the cursor on the first row.
            if (const char* tab = std::getenv("BID_SCREENSHOT_TAB"); ok && tab)
                window.MainTabs()->setCurrentIndex(std::atoi(tab));
            const char* row = std::getenv("BID_SCREENSHOT_ROW");
            if (ok && row && window.Panel())
                window.Panel()->SetCursorRow(std::atoi(row));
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
    const int status = application.exec();
    // Data that could not be checked (a table that cannot be opened or written) is a failure.
    return window.DataFailed() ? 1 : status;
}
