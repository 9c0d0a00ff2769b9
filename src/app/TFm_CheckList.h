#pragma once

#include "statement/model/SubmissionCheck.h"

#include <QDialog>

#include <functional>

class QPrinter;
class QTableWidget;

namespace app {

// The findings of the pre-submission check: one row per finding (kind, part and line, description,
// figures). A double click goes to the line; 인쇄 prints the list (to a PDF file of the user's
// choice when no printer is installed).
class TFm_CheckList : public QDialog {
    Q_OBJECT
public:
    TFm_CheckList(const statement::CheckReport& report, QWidget* parent = nullptr);

    QTableWidget* List() const { return m_list; }
    const statement::CheckReport& Report() const { return m_report; }

    // Called with the finding of a double-clicked row that names a line; the dialog then closes.
    std::function<void(const statement::Finding&)> goToLine;
    // Prepares the printer; false cancels. Tests answer instead.
    std::function<bool(QPrinter&)> choosePrinter;
    // Where the PDF file dialog opens: the data directory.
    QString startDirectory;

    // The list as the printed page shows it (HTML).
    QString PrintText() const;
    void Print();
    void ActivateRow(int row);

private:
    bool DefaultPrinter(QPrinter& printer);

    statement::CheckReport m_report;
    QTableWidget* m_list = nullptr;
};

} // namespace app
