/*
 * Shows a pre-submission check report as a read-only table dialog, one row per finding, and
 * renders the same four columns as HTML for printing. The helpers LineOf, FiguresOf and Summary
 * format the line, the figures and the heading, so the screen and the printed page agree. A double
 * click passes the finding to the goToLine hook and closes the dialog. Print prepares a printer
 * through choosePrinter, or falls back to a PDF file when no printer is installed, then prints
 * PrintText through a QTextDocument. The dialog keeps its own copy of the report, which
 * ActivateRow and PrintText read.
 */
#include "app/TFm_CheckList.h"

#include "store/MessageSink.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace app {
namespace {

// A seq of 0 means no sequence; for example, part "A" with seq 12 gives "A 순번 12", and with seq 0
// gives "A".
QString LineOf(const statement::Finding& f)
{
    QString text = QString::fromStdString(f.part);
    if (f.seq != 0)
        text += QStringLiteral(" 순번 %1").arg(f.seq);
    return text;
}

// For example, figures ("금액","100") and ("합계","90") give "금액: 100, 합계: 90"; a finding with no
// figures gives an empty string.
QString FiguresOf(const statement::Finding& f)
{
    QStringList parts;
    for (const statement::Figure& figure : f.figures)
        parts << QString::fromStdString(figure.name) + QStringLiteral(": ") + QString::fromStdString(figure.value);
    return parts.join(QStringLiteral(", "));
}

// The same text is used for the on-screen label and the printed heading.
QString Summary(const statement::CheckReport& report)
{
    if (report.findings.empty())
        return QStringLiteral("%1줄을 검사했습니다. 찾은 문제가 없습니다.").arg(report.lineCount);
    return QStringLiteral("%1줄을 검사해 %2건을 찾았습니다. 두 번 누르면 그 줄로 갑니다.")
        .arg(report.lineCount)
        .arg(report.findings.size());
}

} // namespace

TFm_CheckList::TFm_CheckList(const statement::CheckReport& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("Fm_CheckList"));
    setWindowTitle(QStringLiteral("제출 전 검사"));
    resize(900, 480);
    auto* layout = new QVBoxLayout(this);
    auto* summary = new QLabel(Summary(report), this);
    summary->setObjectName(QStringLiteral("C_Lbl_CheckSummary"));
    layout->addWidget(summary);

    // The table gets one row per finding, and each row's index matches its finding's index in the
    // report.
    m_list = new QTableWidget(static_cast<int>(report.findings.size()), 4, this);
    m_list->setObjectName(QStringLiteral("C_Tbl_Findings"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("종류"), QStringLiteral("줄"), QStringLiteral("내용"),
                                       QStringLiteral("수치")});
    // The table is read-only with single, whole-row selection, so a double click always refers to
    // exactly one finding.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        const statement::Finding& f = report.findings[static_cast<std::size_t>(row)];
        const QString cells[] = {QString::fromUtf8(statement::FindingKindText(f.kind)), LineOf(f),
                                 QString::fromStdString(f.description), FiguresOf(f)};
        for (int col = 0; col < 4; ++col)
            m_list->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    m_list->resizeColumnsToContents();
    m_list->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);
    // The column is ignored. ActivateRow relies on the row index matching the finding's index,
    // which holds because sorting is not enabled.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ActivateRow(row); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* print = new QPushButton(QStringLiteral("인쇄"), this);
    print->setObjectName(QStringLiteral("C_Btn_Print"));
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    close->setObjectName(QStringLiteral("C_Btn_Close"));
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TFm_CheckList::Print);
    // Closing rejects the dialog; only ActivateRow accepts it.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Out-of-range rows are ignored. A finding with recno 0 does nothing and leaves the dialog open.
// Otherwise the dialog accepts even when no goToLine hook is set.
void TFm_CheckList::ActivateRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_report.findings.size()))
        return;
    const statement::Finding& f = m_report.findings[static_cast<std::size_t>(row)];
    if (f.recno == 0)
        return; // a removed line or BID.MEM: nothing to go to
    if (goToLine)
        goToLine(f);
    accept();
}

QString TFm_CheckList::PrintText() const
{
    // Every cell is HTML-escaped, so a character such as "<" in a description prints as text
    // rather than markup.
    QString html = QStringLiteral("<h3>제출 전 검사</h3><p>") + Summary(m_report).toHtmlEscaped() +
                   QStringLiteral("</p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
                                  "<tr><th>종류</th><th>줄</th><th>내용</th><th>수치</th></tr>");
    for (const statement::Finding& f : m_report.findings)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(QString::fromUtf8(statement::FindingKindText(f.kind)).toHtmlEscaped(),
                         LineOf(f).toHtmlEscaped(), QString::fromStdString(f.description).toHtmlEscaped(),
                         FiguresOf(f).toHtmlEscaped());
    return html + QStringLiteral("</table>");
}

// When any printer is installed, this returns true and leaves the QPrinter as constructed.
// Otherwise it asks for a PDF file, and a cancelled file dialog returns false. ".pdf" is appended
// unless the name already ends with it in any letter case; for example, "list" becomes "list.pdf"
// and "LIST.PDF" is kept.
bool TFm_CheckList::DefaultPrinter(QPrinter& printer)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return true;
    // Without a printer the list goes to a PDF file of the user's choice, as reports do.
    const QString file =
        QFileDialog::getSaveFileName(this, QStringLiteral("PDF로 인쇄"), startDirectory, QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file
                                                                                         : file + QStringLiteral(".pdf"));
    return true;
}

void TFm_CheckList::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("BID"));
    // A false answer from the hook or the fallback ends printing silently.
    if (!(choosePrinter ? choosePrinter(printer) : DefaultPrinter(printer)))
        return;
    QTextDocument document;
    QFont face(QStringLiteral("굴림체"));
    face.setPointSize(9);
    document.setDefaultFont(face);
    document.setHtml(PrintText());
    document.print(&printer);
    // Only an error state after printing is reported; an earlier cancel shows nothing.
    if (printer.printerState() == QPrinter::Error)
        store::ReportMessage("인쇄할 수 없습니다.", store::kCaptionError, store::MessageIcon::Error);
}

} // namespace app
