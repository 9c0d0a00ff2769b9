/*
 * Sets up the application object: the constructor installs Qt's Korean translation and the face
 * substitution, and notify shows anything an event handler throws, then reports that event as
 * unhandled.
 */
#include "app/BidApplication.h"

#include "app/MessageLayer.h"

#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

BidApplication::BidApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    InstallKoreanQtTranslation(*this);
    InstallFontSubstitutes();
}

bool BidApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowUncaughtError(e);
    } catch (...) {
        ShowUnknownError();
    }
    return false;
}

bool InstallKoreanQtTranslation(QCoreApplication& application)
{
    // Parented to the application so it lives as long as the application does; it is deleted by
    // hand when loading fails, since it was never installed.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ko"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void InstallFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding"));
}

} // namespace app
