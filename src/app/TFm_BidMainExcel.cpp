// The Excel commands of the main window: export of the statement, and prices taken from a workbook
// through the review list.
#include "app/TFm_BidMain.h"

#include "app/MessageLayer.h"
#include "exchange/PriceImport.h"
#include "exchange/XlsxExport.h"
#include "exchange/XlsxReader.h"
#include "statement/model/PriceMatch.h"
#include "statement/ui/PriceReviewDialog.h"
#include "statement/ui/TBidPanel.h"
#include "statement/ui/WaitCursor.h"
#include "store/FilePath.h"

#include <QFile>
#include <QFileDialog>

namespace app {

namespace {

// Shows the save or open dialog, starting in the data directory, and returns the chosen path in
// the local 8-bit file encoding, or an empty string when cancelled. A save proposes 내역서.xlsx; an
// open also offers all files.
std::string AskWorkbook(QWidget* parent, const std::string& dataDir, bool save)
{
    const QString dir = QFile::decodeName(QByteArray::fromStdString(dataDir));
    const QString filter = QStringLiteral("엑셀 통합 문서 (*.xlsx)");
    QString file = save ? QFileDialog::getSaveFileName(parent, QStringLiteral("엑셀로 내보내기"), dir + QStringLiteral("/내역서.xlsx"), filter)
                        : QFileDialog::getOpenFileName(parent, QStringLiteral("엑셀에서 단가 가져오기"), dir,
                                                       filter + QStringLiteral(";;모든 파일 (*)"));
    // A save name typed without the extension gets .xlsx added. The check ignores case, so
    // "A.XLSX" stays as typed. A cancelled (empty) name stays empty so that the caller stops.
    if (save && !file.isEmpty() && !file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    return QFile::encodeName(file).toStdString();
}

} // namespace

void TFm_BidMain::ExportExcelCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_data.table || !m_data.table->IsOpen())
        return;
    // The test hook, when set, replaces the dialog. The argument true asks for a file to write.
    const std::string file = askWorkbookFile ? askWorkbookFile(true) : AskWorkbook(this, m_data.dataDir, true);
    if (file.empty())
        return;
    std::string error;
    bool ok = false;
    {
        // The wait cursor lives only in this block, so it is gone before the result message
        // appears.
        statement::WaitCursor wait;
        // The project's header comes from the kBidMemName file, resolved against the data
        // directory.
        const exchange::ExportProject project = exchange::ReadExportProject(store::ResolvePath(m_data.dataDir, kBidMemName));
        ok = exchange::ExportWorkbook(*m_data.table, project, file, {}, error);
    }
    if (ok)
        ShowMessageBox("엑셀 파일로 내보냈습니다.\r" + file, store::kCaptionNotice, MessageIcon::Information);
    else
        ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
}

void TFm_BidMain::ImportExcelCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_data.table || !m_data.table->IsOpen())
        return;
    const std::string file = askWorkbookFile ? askWorkbookFile(false) : AskWorkbook(this, m_data.dataDir, false);
    if (file.empty())
        return;
    // The list is filled inside the reading block and used after it. Each reading step stops the
    // import at its first failure, before anything is matched or written.
    statement::ReviewList list;
    std::string error;
    {
        statement::WaitCursor wait;
        exchange::XlsxWorkbook book;
        if (!exchange::ReadXlsxFile(file, book, error)) {
            ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
            return;
        }
        const exchange::PriceRowsResult rows = exchange::ReadPriceRows(book);
        // Any row error stops the whole import, so no part of a faulty workbook is matched.
        if (!rows.errors.empty()) {
            ShowMessageBox(exchange::JoinErrors(rows.errors), store::kCaptionError, MessageIcon::Error);
            return;
        }
        std::vector<statement::StatementLine> lines;
        if (!statement::ReadStatementLines(*m_data.table, lines, error)) {
            ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
            return;
        }
        list = statement::BuildReview(lines, rows.rows);
    }
    // A workbook whose rows match no line gives a notice and no review.
    if (list.proposals.empty()) {
        ShowMessageBox("엑셀 파일에 가져올 단가가 없습니다.", store::kCaptionNotice, MessageIcon::Information);
        return;
    }
    // The dialog works on its own copy. The list is replaced only on acceptance, so a cancel
    // leaves it as built and returns false.
    const bool apply = reviewPrices ? reviewPrices(list) : [&] {
        statement::PriceReviewDialog dialog(list, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        list = dialog.List();
        return true;
    }();
    // Without acceptance or with no ticks, nothing is written and RunChange is not called, so no
    // backup is taken.
    if (!apply || list.TickedCount() == 0)
        return;
    ApplyReviewedPrices("엑셀에서 단가 가져오기", list);
}

// Enters the ticked prices of a review list (the Excel import, the library fill) as one change:
// the run's backup first, one undo step, all lines or none.
void TFm_BidMain::ApplyReviewedPrices(const std::string& label, const statement::ReviewList& list)
{
    statement::ApplyResult result;
    // RunChange takes the backup and keeps the step as one undo entry. The result is captured by
    // reference so it can be read after the call.
    const bool ran = RunChange(label, [&] {
        statement::WaitCursor wait;
        result = statement::ApplyProposals(*m_data.table, list);
    });
    // The rows are reloaded in every case, before any message.
    m_panel->ReloadRows();
    if (!ran)
        return; // the backup could not be taken: nothing was written, and the user was told
    if (!result.ok) {
        std::string lines;
        // At most the first 10 line errors are listed, one per row. With 25 errors, 10 are shown,
        // followed by the closing sentence.
        for (std::size_t i = 0; i < result.lineErrors.size() && i < 10; ++i)
            lines += result.lineErrors[i] + "\r";
        ShowMessageBox(lines + "아무 단가도 넣지 않았습니다.", store::kCaptionError, MessageIcon::Error);
        // Each message of the result then gets its own box. A warning keeps its icon; any other
        // icon shows as an error.
        for (const store::Message& m : result.messages)
            ShowMessageBox(m.text, m.caption,
                           m.icon == store::MessageIcon::Warning ? MessageIcon::Warning : MessageIcon::Error);
        return;
    }
    ShowMessageBox(std::to_string(result.written) + "줄에 단가를 넣었습니다.\r내역서계산(F3)으로 금액을 다시 계산하십시오.",
                   store::kCaptionNotice, MessageIcon::Information);
}

} // namespace app
