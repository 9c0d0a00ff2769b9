#pragma once

#include "library/PriceLibrary.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace app {

// 단가 라이브러리 설정: this computer's SQLite file or an office PostgreSQL server (host, port,
// database, user, password), and how many recent projects a fill looks at. The password stays in
// the dialog's result only: the caller keeps it in memory, or in the desktop keyring when asked.
class LibrarySettingsDialog : public QDialog {
public:
    LibrarySettingsDialog(const library::LibraryConfig& config, int fillProjects, QWidget* parent = nullptr);

    library::LibraryConfig Config() const;
    int FillProjects() const;
    // The user asked to keep the office password in the desktop keyring (offered only where the
    // program has keyring support).
    bool StoreInKeyring() const;

    // 연결 시험: opens the library as configured and shows what happened.
    void TestConnection();

    QRadioButton* SqliteChoice() const { return m_sqlite; }
    QRadioButton* PostgresChoice() const { return m_postgres; }
    QLineEdit* SqlitePathEdit() const { return m_sqlitePath; }
    QLineEdit* HostEdit() const { return m_host; }
    QSpinBox* PortEdit() const { return m_port; }
    QLineEdit* DatabaseEdit() const { return m_database; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QCheckBox* KeyringChoice() const { return m_keyring; }
    QLabel* TestResult() const { return m_testResult; }

private:
    void UpdateEnabled();

    QRadioButton* m_sqlite = nullptr;
    QRadioButton* m_postgres = nullptr;
    QLineEdit* m_sqlitePath = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_keyring = nullptr;
    QSpinBox* m_projects = nullptr;
    QLabel* m_testResult = nullptr;
};

// 단가 라이브러리 이력: every recorded price of one line's key, newest project first.
class LibraryHistoryDialog : public QDialog {
public:
    LibraryHistoryDialog(const std::string& lineText, const std::vector<library::HistoryEntry>& history,
                         QWidget* parent = nullptr);
};

// Column titles of the history table, in order.
QStringList LibraryHistoryColumns();
// One row of the history table as shown (prices with thousands separators).
QStringList LibraryHistoryRow(const library::HistoryEntry& entry);

} // namespace app
