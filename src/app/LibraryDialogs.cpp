/*
 * Builds the two price-library dialogs. LibrarySettingsDialog chooses between a local SQLite file
 * and a PostgreSQL server, and it enables only the chosen backend's fields. Config reads the
 * fields back as they stand, and 연결 시험 uses that to open a throwaway library. LibraryHistoryDialog
 * shows one read-only table row per history entry, built from LibraryHistoryColumns and
 * LibraryHistoryRow, which must keep the same column order; amounts pass through Won for Korean
 * digit grouping.
 */
#include "app/LibraryDialogs.h"

#include "app/PasswordKeyring.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

QString Won(std::int64_t value)
{
    // Korean locale grouping, so 1234567 shows as "1,234,567".
    return QLocale(QLocale::Korean, QLocale::SouthKorea).toString(static_cast<qlonglong>(value));
}

} // namespace

LibrarySettingsDialog::LibrarySettingsDialog(const library::LibraryConfig& config, int fillProjects, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("단가 라이브러리 설정"));
    auto* layout = new QVBoxLayout(this);

    m_sqlite = new QRadioButton(QStringLiteral("이 컴퓨터 (SQLite 파일)"), this);
    layout->addWidget(m_sqlite);
    auto* sqliteForm = new QFormLayout;
    m_sqlitePath = new QLineEdit(QString::fromStdString(config.sqlitePath), this);
    m_sqlitePath->setPlaceholderText(QString::fromStdString(library::DefaultSqlitePath()));
    sqliteForm->addRow(QStringLiteral("파일"), m_sqlitePath);
    layout->addLayout(sqliteForm);

    m_postgres = new QRadioButton(QStringLiteral("사무실 서버 (PostgreSQL)"), this);
    layout->addWidget(m_postgres);
    auto* pgForm = new QFormLayout;
    m_host = new QLineEdit(QString::fromStdString(config.host), this);
    m_port = new QSpinBox(this);
    m_port->setRange(1, 65535);
    m_port->setValue(config.port);
    m_database = new QLineEdit(QString::fromStdString(config.database), this);
    m_user = new QLineEdit(QString::fromStdString(config.user), this);
    m_password = new QLineEdit(QString::fromStdString(config.password), this);
    m_password->setEchoMode(QLineEdit::Password);
    pgForm->addRow(QStringLiteral("서버"), m_host);
    pgForm->addRow(QStringLiteral("포트"), m_port);
    pgForm->addRow(QStringLiteral("데이터베이스"), m_database);
    pgForm->addRow(QStringLiteral("사용자"), m_user);
    pgForm->addRow(QStringLiteral("비밀번호"), m_password);
    auto* note = new QLabel(QStringLiteral("비밀번호는 프로그램을 마칠 때까지만 기억합니다."), this);
    pgForm->addRow(QString(), note);
    m_keyring = new QCheckBox(QStringLiteral("비밀번호를 데스크톱 키링에 저장"), this);
    // Hidden where keyring support is not built in; StoreInKeyring then stays false whatever the
    // box holds.
    m_keyring->setVisible(KeyringBuiltIn());
    pgForm->addRow(QString(), m_keyring);
    layout->addLayout(pgForm);

    auto* fillForm = new QFormLayout;
    m_projects = new QSpinBox(this);
    m_projects->setRange(1, 100);
    m_projects->setValue(fillProjects);
    fillForm->addRow(QStringLiteral("단가 채우기에 볼 최근 공사 수"), m_projects);
    layout->addLayout(fillForm);

    auto* test = new QPushButton(QStringLiteral("연결 시험"), this);
    m_testResult = new QLabel(this);
    m_testResult->setWordWrap(true);
    layout->addWidget(test);
    layout->addWidget(m_testResult);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    (config.backend == library::Backend::Postgres ? m_postgres : m_sqlite)->setChecked(true);
    // Both radio buttons share this parent and so exclude each other; toggling one toggles the
    // other, so watching m_sqlite alone catches every switch.
    connect(m_sqlite, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(test, &QPushButton::clicked, this, [this] { TestConnection(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Needed once here because setChecked ran before the connection existed, so no toggled signal
    // set the enabled state.
    UpdateEnabled();
}

void LibrarySettingsDialog::UpdateEnabled()
{
    const bool pg = m_postgres->isChecked();
    m_sqlitePath->setEnabled(!pg);
    // The keyring box is switched with the server fields, so it can be ticked only while
    // PostgreSQL is chosen.
    for (QWidget* w : {static_cast<QWidget*>(m_host), static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_database),
                       static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_password),
                       static_cast<QWidget*>(m_keyring)})
        w->setEnabled(pg);
}

library::LibraryConfig LibrarySettingsDialog::Config() const
{
    library::LibraryConfig c;
    c.backend = m_postgres->isChecked() ? library::Backend::Postgres : library::Backend::Sqlite;
    // Names are trimmed of surrounding spaces; the password below is taken as typed, so spaces in
    // it are kept.
    c.sqlitePath = m_sqlitePath->text().trimmed().toStdString();
    c.host = m_host->text().trimmed().toStdString();
    c.port = m_port->value();
    c.database = m_database->text().trimmed().toStdString();
    c.user = m_user->text().trimmed().toStdString();
    c.password = m_password->text().toStdString();
    return c;
}

bool LibrarySettingsDialog::StoreInKeyring() const
{
    // All three must hold: a box ticked under a PostgreSQL choice counts for nothing once SQLite
    // is chosen.
    return KeyringBuiltIn() && m_postgres->isChecked() && m_keyring->isChecked();
}

int LibrarySettingsDialog::FillProjects() const
{
    return m_projects->value();
}

void LibrarySettingsDialog::TestConnection()
{
    // A local library opened with the fields as they stand, before the dialog is accepted; it is
    // destroyed when the method returns.
    library::PriceLibrary priceLibrary;
    if (!priceLibrary.Open(Config())) {
        m_testResult->setText(QString::fromStdString(priceLibrary.ErrorString()));
        return;
    }
    std::int64_t projects = 0;
    std::int64_t entries = 0;
    priceLibrary.Counts(projects, entries);
    m_testResult->setText(QStringLiteral("연결되었습니다. 공사 %1개, 단가 %2줄이 들어 있습니다.")
                              .arg(Won(projects), Won(entries)));
}

QStringList LibraryHistoryColumns()
{
    // Nine titles; LibraryHistoryRow returns its cells in this same order, and the dialog
    // right-aligns indexes 4 to 7, the four amounts.
    return {QStringLiteral("등록일"), QStringLiteral("공사명"),  QStringLiteral("관리번호"),
            QStringLiteral("수요기관"), QStringLiteral("단가"), QStringLiteral("재료비"),
            QStringLiteral("노무비"), QStringLiteral("경비"),   QStringLiteral("구분")};
}

QStringList LibraryHistoryRow(const library::HistoryEntry& e)
{
    // Amounts go through Won; the last cell reads 단가고정 when the entry is fixed, else 자사.
    return {QString::fromStdString(e.recorded), QString::fromStdString(e.project), QString::fromStdString(e.mtno),
            QString::fromStdString(e.auth),     Won(e.price),                      Won(e.material),
            Won(e.labour),                      Won(e.expense),
            e.fixed ? QStringLiteral("단가고정") : QStringLiteral("자사")};
}

LibraryHistoryDialog::LibraryHistoryDialog(const std::string& lineText,
                                           const std::vector<library::HistoryEntry>& history, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("단가 라이브러리 이력"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QString::fromStdString(lineText), this);
    layout->addWidget(caption);
    const QStringList columns = LibraryHistoryColumns();
    // Sized up front to one row per entry and one column per title, so setItem below fills
    // existing cells; the table takes ownership of each item.
    auto* table = new QTableWidget(static_cast<int>(history.size()), static_cast<int>(columns.size()), this);
    table->setObjectName(QStringLiteral("history"));
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    for (int r = 0; r < static_cast<int>(history.size()); ++r) {
        const QStringList cells = LibraryHistoryRow(history[static_cast<std::size_t>(r)]);
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 4 to 7 are 단가, 재료비, 노무비 and 경비, aligned right so their digits line up.
            if (c >= 4 && c <= 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    // With no history the empty table still shows its headers, and a note below it says this line
    // is not in the library.
    if (history.empty())
        layout->addWidget(new QLabel(QStringLiteral("이 공종은 단가 라이브러리에 없습니다."), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // A Close-role button emits rejected, so closing ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 360);
}

} // namespace app
