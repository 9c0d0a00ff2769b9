#pragma once

#include <QDialog>

#include <functional>

class QRadioButton;
class QPushButton;

namespace app {

// The submission diskette dialog (제출디스켓 만들기): drive A or B, or any other folder.
class TFm_BidDisk : public QDialog {
    Q_OBJECT

public:
    explicit TFm_BidDisk(QWidget* parent = nullptr);

    // After 확인: "A", "B", or empty for another folder (Folder()).
    const QString& Drive() const { return m_drive; }
    const QString& Folder() const { return m_folder; }
    bool Confirmed() const { return m_confirmed; }

    QRadioButton* DriveA() const { return m_a; }
    QRadioButton* DriveB() const { return m_b; }
    QRadioButton* OtherFolder() const { return m_other; }
    QPushButton* OkButton() const { return m_ok; }

    // Where the folder dialog opens: the data directory.
    QString startDirectory;
    // Asks for the other folder; tests answer instead.
    std::function<QString()> askFolder;

private:
    void Confirm();

    QRadioButton* m_a = nullptr;
    QRadioButton* m_b = nullptr;
    QRadioButton* m_other = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_drive;
    QString m_folder;
    bool m_confirmed = false;
};

} // namespace app
