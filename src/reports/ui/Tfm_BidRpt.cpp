/*
 * A dialog that picks a bid report, its first page number, orientation and margins, then runs it
 * through a preview and an optional print. The constructor builds the controls and fills the list;
 * compound projects get one extra first entry. SelectionChanged and SplitToggled keep m_kind and
 * the portrait/split controls in step. RunReport builds a ReportContext, prepares either the cover
 * or a work table as the page source, and shows the preview modally. Only after the preview closes
 * and the work table is closed does it print the range the preview returned.
 */
#include "reports/ui/Tfm_BidRpt.h"

#include "grid/TNumberEdit.h"
#include "reports/ui/PageDrawing.h"
#include "reports/ui/TFM_BidPreview.h"
#include "store/MessageSink.h"
#include "store/TOrvTable.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {
namespace {

// A whole-number edit limited to 0..max that starts at value; the first page uses 0..900 and the
// margins use 0..20.
grid::TNumberEdit* NumberEdit(QWidget* parent, int max, int value)
{
    auto* e = new grid::TNumberEdit(parent);
    e->SetDigits(0);
    e->SetMin(0);
    e->SetMax(max);
    e->SetValue(value);
    return e;
}

// The static_cast drops any fraction toward zero.
int Whole(const grid::TNumberEdit* edit)
{
    return static_cast<int>(edit->Value());
}

} // namespace

Tfm_BidRpt::Tfm_BidRpt(const ReportSetup& setup, QWidget* parent) : QDialog(parent), m_setup(setup)
{
    setObjectName(QStringLiteral("Tfm_BidRpt"));
    setWindowTitle(QStringLiteral("보고서"));
    m_state.projectType = setup.projectType;
    m_state.subWork = setup.subWork;

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("보 고 서  선택"), this), 0, 0);
    reportList = new QListWidget(this);
    layout->addWidget(reportList, 1, 0, 4, 1);

    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(new QLabel(QStringLiteral("첫장의 페이지 번호"), this));
    firstPageEdit = NumberEdit(this, 900, 1);
    pageRow->addWidget(firstPageEdit);
    pageRow->addWidget(new QLabel(QStringLiteral("(0은 페이지 인쇄 않함)"), this));
    layout->addLayout(pageRow, 0, 1);

    auto* orientation = new QGroupBox(QStringLiteral("인쇄방향"), this);
    auto* orientationLayout = new QHBoxLayout(orientation);
    portraitButton = new QRadioButton(QStringLiteral("종방향"), orientation);
    landscapeButton = new QRadioButton(QStringLiteral("횡방향"), orientation);
    landscapeButton->setChecked(true);
    orientationLayout->addWidget(portraitButton);
    orientationLayout->addWidget(landscapeButton);
    layout->addWidget(orientation, 1, 1);

    auto* margins = new QGroupBox(QStringLiteral("여백"), this);
    auto* marginLayout = new QGridLayout(margins);
    rightEdit = NumberEdit(margins, 20, 4);
    bottomEdit = NumberEdit(margins, 20, 0);
    leftEdit = NumberEdit(margins, 20, 4);
    topEdit = NumberEdit(margins, 20, 8);
    // Two edits per grid row: the label goes in column (row%2)*2 and the edit beside it. Right and
    // bottom fill grid row 0; left and top fill grid row 1.
    const std::pair<const char*, grid::TNumberEdit*> marginEdits[] = {
        {"오른여백", rightEdit}, {"아래여백", bottomEdit}, {"왼쪽여백", leftEdit}, {"위쪽여백", topEdit}};
    int row = 0;
    for (const auto& [text, edit] : marginEdits) {
        marginLayout->addWidget(new QLabel(QString::fromUtf8(text), margins), row / 2, (row % 2) * 2);
        marginLayout->addWidget(edit, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    layout->addWidget(margins, 2, 1);

    splitCheck = new QCheckBox(QStringLiteral("재/노/경 인쇄"), this);
    layout->addWidget(splitCheck, 3, 1);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    ok->setObjectName(QStringLiteral("C_Btn_Ok"));
    cancel->setObjectName(QStringLiteral("C_Btn_Cancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 5, 0, 1, 2);

    // Every project type but compound works lists the single work's three reports, so that an
    // entry always builds the report it names.
    const bool compound = setup.projectType == "2";
    if (compound)
        reportList->addItem(QStringLiteral("총괄 집계장"));
    reportList->addItem(QStringLiteral("총괄 내역서"));
    reportList->addItem(QStringLiteral("입찰 내역서"));
    reportList->addItem(QStringLiteral("입찰 표  지"));

    connect(reportList, &QListWidget::currentRowChanged, this, &Tfm_BidRpt::SelectionChanged);
    connect(splitCheck, &QCheckBox::toggled, this, &Tfm_BidRpt::SplitToggled);
    connect(ok, &QPushButton::clicked, this, &Tfm_BidRpt::RunReport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // SelectionChanged is called directly as well, so m_kind and the control states come from row
    // 0 whether or not the signal fired; a second run only derives the same state again.
    reportList->setCurrentRow(0);
    SelectionChanged();
}

void Tfm_BidRpt::SelectionChanged()
{
    const int row = reportList->currentRow();
    if (row < 0)
        return;
    // The cover is matched by its text because its row moves: row 3 for compound projects, row 2
    // otherwise. Other rows map to ReportKind directly for compound projects and shifted by one
    // otherwise. For example, row 0 of a single work becomes kind 1.
    if (reportList->item(row)->text() == QStringLiteral("입찰 표  지"))
        m_kind = kBidCover;
    else
        m_kind = static_cast<ReportKind>(m_setup.projectType == "2" ? row : row + 1);
    // The split box keeps its state across selections, so selecting the statement while it is
    // ticked gives the split kind.
    if (m_kind == kBidStatement && splitCheck->isChecked())
        m_kind = kBidStatementSplit;
    const bool statement = m_kind == kBidStatement || m_kind == kBidStatementSplit;
    splitCheck->setEnabled(statement);
    portraitButton->setEnabled(m_kind != kBidStatementSplit);
}

void Tfm_BidRpt::SplitToggled(bool checked)
{
    // Toggling changes the kind only while a statement is selected; otherwise the box takes effect
    // at the next SelectionChanged.
    if (checked && m_kind == kBidStatement) {
        m_kind = kBidStatementSplit;
        // The split statement is printed sideways only.
        landscapeButton->setChecked(true);
        portraitButton->setEnabled(false);
    } else if (!checked && m_kind == kBidStatementSplit) {
        m_kind = kBidStatement;
        portraitButton->setEnabled(true);
    }
}

ReportContext Tfm_BidRpt::Context() const
{
    ReportContext context;
    context.kind = m_kind;
    // MarginsFromTyped takes top, right, left, bottom, which is not the order the edits appear on
    // screen.
    context.margins = MarginsFromTyped(Whole(topEdit), Whole(rightEdit), Whole(leftEdit), Whole(bottomEdit));
    context.startPage = Whole(firstPageEdit);
    context.subWorkCaption = m_setup.subWorkCaption;
    context.companyName = m_setup.companyName;
    context.memPath = m_setup.memPath;
    return context;
}

void Tfm_BidRpt::RunReport()
{
    ReportContext context = Context();
    const bool landscape = landscapeButton->isChecked();
    // A4 in millimetres; for landscape the long side is passed first.
    const double shortMm = 210;
    const double longMm = 297;
    const PageSize picture = landscape ? PictureSize(longMm, shortMm) : PictureSize(shortMm, longMm);

    TFM_BidPreview preview(this);
    preview.landscape = landscape;
    preview.picture = picture;
    // Declared outside the branch because the table lambda holds a reference to it. It must
    // outlive the preview, and it is closed only after the preview returns.
    store::TOrvTable work;
    if (m_kind == kBidCover) {
        // An amount the cover cannot state is refused before anything is shown or printed.
        const std::string amountError = CoverAmountError(context.memPath);
        if (!amountError.empty()) {
            store::ReportMessage(amountError, store::kCaptionError, store::MessageIcon::Error);
            return;
        }
        preview.SetUpCover();
        // The cover draws without a table; context and picture are copied into the lambda.
        preview.drawPage = [context, picture](int page) { return PicturePage(context, picture, nullptr, page); };
    } else {
        const std::string base = WorkTableBaseName(m_kind);
        // A missing bid table, a failed build or a failed open all give the same message and
        // return before any preview.
        if (m_setup.bid == nullptr ||
            !CreateWorkTable(m_kind, base, m_setup.dataDir, context.startPage, m_state, *m_setup.bid) ||
            !work.OpenShared(m_setup.dataDir, base + ".DBF", "CDX")) {
            store::ReportMessage("보고서 작업 파일(" + base + ".DBF)을 만들 수 없습니다.", store::kCaptionError,
                                 store::MessageIcon::Error);
            return;
        }
        const int last = LastPageOf(work);
        // The preview spans the typed start page through the table's last page and opens on the
        // start page.
        preview.SetUpTable(context.startPage, last, context.startPage);
        preview.drawPage = [context, picture, &work](int page) { return PicturePage(context, picture, &work, page); };
    }
    // Tests supply runPreview to answer in place of the modal exec.
    if (runPreview)
        runPreview(preview);
    else
        preview.exec();
    work.Close();
    // Printing happens only after the preview has closed, using the range the preview returned.
    if (preview.PrintRequested())
        Print(context, preview.RangeFirst(), preview.RangeLast());
}

QString Tfm_BidRpt::PdfDirectory() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_setup.dataDir));
}

bool Tfm_BidRpt::DefaultPrinter(QPrinter& printer)
{
    // When any printer exists, the printer is left on its default.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return true;
    // Without a printer the report goes to a PDF file of the user's choice.
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("PDF로 인쇄"), PdfDirectory(),
                                                      QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Appends .pdf unless the name already ends in it in any case: "bid" becomes "bid.pdf", and
    // "BID.PDF" stays as it is.
    printer.setOutputFileName(file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? file
                                                                                         : file + QStringLiteral(".pdf"));
    return true;
}

void Tfm_BidRpt::Print(const ReportContext& context, int first, int last)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscapeButton->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("BID"));
    // The choosePrinter hook replaces DefaultPrinter; false from either ends the print without a
    // message.
    if (!(choosePrinter ? choosePrinter(printer) : DefaultPrinter(printer)))
        return;
    std::string error;
    // The text PrintReport puts into error is appended to the message shown.
    if (!PrintReport(printer, context, m_setup.dataDir, first, last, &error))
        store::ReportMessage("인쇄할 수 없습니다: " + error, store::kCaptionError, store::MessageIcon::Error);
}

} // namespace reports
