/*
 * Dialog that lists backup entries in a read-only, single-selection table, one row per entry in
 * the order given, and returns the chosen row through Chosen(). The restore button and a double
 * click share one handler: it stores the current row and accepts only when a row is current.
 * Cancel rejects and leaves Chosen() at -1.
 */
#include "app/TFm_BackupList.h"

#include "statement/model/SubmissionCheck.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

TFm_BackupList::TFm_BackupList(const std::vector<statement::BackupEntry>& backups, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Fm_BackupList"));
    setWindowTitle(QStringLiteral("백업에서 복원"));
    resize(520, 400);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("복원할 백업을 고르십시오. 지금의 자료도 먼저 백업됩니다."), this));
    // Row i shows backups[i], so the index from Chosen() points into the same vector the caller
    // passed.
    m_list = new QTableWidget(static_cast<int>(backups.size()), 3, this);
    m_list->setObjectName(QStringLiteral("C_Tbl_Backups"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("날짜"), QStringLiteral("입찰금액"), QStringLiteral("줄 수")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const statement::BackupEntry& b = backups[static_cast<std::size_t>(row)];
        m_list->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(b.when)));
        // WonText formats the bid amount for display; amounts and line counts are right-aligned.
        auto* amount = new QTableWidgetItem(QString::fromStdString(statement::WonText(b.bidAmount)));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(row, 1, amount);
        auto* lines = new QTableWidgetItem(QString::number(b.lineCount));
        lines->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_list->setItem(row, 2, lines);
    }
    // The first row starts selected, so restore works at once. With no backups there is no row to
    // select, and the button below is disabled instead.
    if (m_list->rowCount() > 0)
        m_list->selectRow(0);
    m_list->resizeColumnsToContents();
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* restore = new QPushButton(QStringLiteral("복원"), this);
    restore->setObjectName(QStringLiteral("C_Btn_Restore"));
    restore->setEnabled(m_list->rowCount() > 0);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    buttons->addWidget(restore);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // currentRow is -1 when no row is current; the dialog then stays open and m_chosen holds -1.
    auto choose = [this] {
        m_chosen = m_list->currentRow();
        if (m_chosen >= 0)
            accept();
    };
    connect(restore, &QPushButton::clicked, this, choose);
    // cellDoubleClicked passes a row and a column, which the argument-less lambda ignores.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace app
