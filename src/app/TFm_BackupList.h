#pragma once

#include "statement/model/SafetyCopies.h"

#include <QDialog>

#include <vector>

class QTableWidget;

namespace app {

// 백업에서 복원: the backups of the data directory, newest first, with date, bid amount and line
// count; 복원 returns the chosen one.
class TFm_BackupList : public QDialog {
    Q_OBJECT
public:
    TFm_BackupList(const std::vector<statement::BackupEntry>& backups, QWidget* parent = nullptr);

    QTableWidget* List() const { return m_list; }
    // The row chosen with 복원 (or a double click); -1 when none.
    int Chosen() const { return m_chosen; }

private:
    QTableWidget* m_list = nullptr;
    int m_chosen = -1;
};

} // namespace app
