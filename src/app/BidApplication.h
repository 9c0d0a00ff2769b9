#pragma once

#include <QApplication>

namespace app {

// The application object: Korean standard buttons, the face substitution, and the error handler
// for whatever an event handler lets escape.
class BidApplication : public QApplication {
public:
    BidApplication(int& argc, char** argv);

    // An exception that leaves an event handler is shown by the message layer and the program goes
    // on with the next event.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's Korean translation (qtbase_ko, for the standard button texts 예, 아니오, 확인, 취소)
// into `application`. False when it is not installed.
bool InstallKoreanQtTranslation(QCoreApplication& application);

// The forms name the face "굴림체"; NanumGothicCoding has the same half- and full-width cells.
void InstallFontSubstitutes();

} // namespace app
