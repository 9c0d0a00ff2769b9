/*
 * Tests the table-page drawing, the report dialog and the preview, plus printing to PDF. A
 * recording paint device keeps every text and line that PaintTablePage draws, in page units. Lines
 * joins the drawn pieces into baseline texts, and the drawing tests compare those against a
 * TableLayout's bands and column bounds. The dialog tests check the report list for each project
 * type and the split/orientation rules. The preview tests cover paging, zoom limits, Home/End
 * handling and the print range. The print tests build a 40-line bid table and print it through the
 * dialog or the bidctl executable to a PDF. They then count the PDF's pages or read its text layer
 * with pdftotext.
 */
#include "BidFixture.h"

#include "grid/TNumberEdit.h"
#include "reports/model/PageLayout.h"
#include "reports/ui/PageDrawing.h"
#include "reports/ui/TFM_BidPreview.h"
#include "reports/ui/Tfm_BidRpt.h"
#include "store/Cp949.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTextItem>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace reports;

namespace {

// A paint device that keeps the texts drawn on it and where (in the painter's logical space).
class RecordingEngine : public QPaintEngine {
public:
    // One drawTextItem call, its start point and end mapped through the painter's world transform.
    struct Text {
        QString text;
        QPointF at;
        double right = 0; // x of the end of the text, in the page's units
    };
    std::vector<Text> texts;
    // Line segments drawn, summed over every drawLines call; rectangles and paths are not counted.
    int lines = 0;

    // Claims every feature, so QPainter hands its text items and lines to this engine instead of
    // turning them into other primitives.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // begin and end always succeed, so a QPainter on the device is always active.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawLines(const QLineF*, int count) override { lines += count; }
    void drawLines(const QLine*, int count) override { lines += count; }
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // In the page's units: the device is unscaled, so only the world transform applies.
        const QTransform& t = painter()->worldTransform();
        // right is the mapped x of the start plus the item's advance width; Lines compares a
        // following piece's start against it.
        texts.push_back({item.text(), t.map(p), t.map(QPointF(p.x() + item.width(), p.y())).x()});
    }
    Type type() const override { return User; }
};

// A 3000 by 3000 device at 96 dpi, large enough for both the 935 by 661 and the 2970 by 2100 page
// layouts used here.
class RecordingDevice : public QPaintDevice {
public:
    // paintEngine is const in QPaintDevice, hence the mutable engine it returns.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& Engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 3000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatioScaled:
            // Returning the scale itself means a device pixel ratio of 1, so no extra scaling
            // enters the recorded coordinates.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            // Every other metric, depth included, is 1.
            return 1;
        }
    }

private:
    mutable RecordingEngine m_engine;
};

// Test texts are written in UTF-8 but the page texts are CP949; value() expects the conversion to
// succeed.
std::string Cp(const char* utf8)
{
    return cp949::FromUtf8(utf8).value();
}

// The reverse conversion, used to compare drawn texts with the CP949 cell texts.
std::string Utf8(const std::string& cp)
{
    return cp949::ToUtf8(cp).value();
}

// The texts as read along their baselines: pieces drawn one after another on the same baseline
// (words and the blanks between them) make one text. A piece joins the one before it when it
// starts no further than a unit after its end (rounded advances may overlap a little); the texts
// of neighbouring cells stay apart by the cells' insets.
struct Line {
    QString text;
    QPointF at;
    double right = 0;
};

std::vector<Line> Lines(const std::vector<RecordingEngine::Text>& texts)
{
    std::vector<Line> lines;
    for (const auto& t : texts) {
        // Joins on the same baseline (within 0.01) when the piece starts right of the line's start
        // and at most one unit past its end. Example: after a piece ending at x 100, a piece at
        // 100.8 joins but one at 101.5 starts a new line.
        if (!lines.empty() && std::abs(lines.back().at.y() - t.at.y()) < 0.01 &&
            t.at.x() > lines.back().at.x() && t.at.x() <= lines.back().right + 1) {
            lines.back().text += t.text;
            // The joined line now ends where the new piece ends, so a third piece is measured from
            // there.
            lines.back().right = t.right;
        } else {
            lines.push_back({t.text, t.at, t.right});
        }
    }
    return lines;
}

} // namespace

TEST(PageDrawingTest, TablePageDrawsTitlesHeaderRowsAndFooter)
{
    // Zero margins on a 935 by 661 page, so the layout's coordinates are the page's own.
    TableLayout layout = PictureTableLayout(kBidStatement, {935, 661}, Margins{});
    TablePageTexts texts;
    texts.headerLeft = Cp(" <제1공구> ");
    texts.headerRight = "Page : 3 ";
    texts.footer = Cp("한빛건설(주)");
    // Cells in column order, already in CP949 and carrying the blanks the report puts around them;
    // texts are trimmed before comparison.
    texts.rows = {{Cp("  철근 "), " ", "2.5  ", "m3 ", "", "1,000  ", " "}};
    RecordingDevice device;
    QPainter painter(&device);
    PaintTablePage(painter, layout, texts, 1);
    painter.end();
    QStringList shown;
    for (const auto& t : Lines(device.Engine().texts))
        shown << t.text.trimmed();
    // The column titles are spaced as they are printed, so they must match with their inner
    // blanks.
    for (const char* expected : {"명           칭", "규      격", "단      가", "비  고", "<제1공구>", "Page : 3",
                                 "한빛건설(주)", "철근", "2.5", "m3", "1,000"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    // The row is drawn inside its band (row 1: from y 99 to 127).
    for (const auto& t : device.Engine().texts) {
        // Only the amount cell's position is checked: the baseline must lie in row 1's band,
        // allowing one unit below it.
        if (t.text.trimmed() == QStringLiteral("1,000")) {
            EXPECT_TRUE(t.at.y() > 99 && t.at.y() <= 127 + 1) << t.at.y();
            // Right-aligned in the 금액 column (696 to 832), 3 units inside its rule.
            EXPECT_GT(t.at.x(), 760);
            EXPECT_LT(t.at.x(), 829);
        }
    }
    // The box is drawn with 17 row lines, the title separator and six column rules.
    EXPECT_GE(device.Engine().lines, 24);
}

// No figure is printed with a digit missing: a cell text wider than its cell is condensed until it
// fits; a description that would need less than 60 % is cut at a character, a number never.
TEST(PageDrawingTest, EveryCellTextFitsItsCellAndNumbersStayWhole)
{
    // One row per case, with a very long description and spec, a wide quantity, a unit, the
    // fixed-price remark, and a money figure at the case's width in the columns between.
    struct Case {
        const char* what;
        ReportKind kind;
        bool sheet;
        const char* number;
    };
    const Case cases[] = {
        {"kind 2 picture, 1 trillion", kBidStatement, false, "999,999,999,999"},
        {"kind 3 picture, 100억", kBidStatementSplit, false, "10,000,000,000"},
        {"kind 3 picture, 1 trillion", kBidStatementSplit, false, "999,999,999,999"},
        {"kind 3 sheet, 1 trillion", kBidStatementSplit, true, "999,999,999,999"},
        {"kind 2 sheet, negative", kBidStatement, true, "-999,999,999,999"},
    };
    const QString name = QStringLiteral("철근콘크리트구조물공사용거푸집설치및해체작업합판거푸집");
    for (const Case& c : cases) {
        // Sheet layouts are built on a 2970 by 2100 page, picture layouts on 935 by 661.
        const TableLayout layout = c.sheet ? SheetTableLayout(c.kind, {2970, 2100}, Margins{})
                                           : PictureTableLayout(c.kind, {935, 661}, Margins{});
        // Every cell first gets the number; columns 0 to 3 and the last are then overwritten, so
        // only the money columns keep it.
        std::vector<std::string> row(layout.columns.size(), c.number);
        row[0] = Cp(name.toUtf8().constData());
        row[1] = Cp("D13~D25 SD400 이형철근 가공조립");
        row[2] = "123,456.789";
        row[3] = Cp("M3");
        row.back() = Cp("단가고정");
        TablePageTexts texts;
        texts.rows = {row};
        RecordingDevice device;
        QPainter painter(&device);
        PaintTablePage(painter, layout, texts, 1);
        painter.end();
        // Texts outside row 0's band (headers, titles, footer) and blank texts are skipped.
        const auto [top, bottom] = layout.rows[0];
        int cellsSeen = 0;
        for (const Line& line : Lines(device.Engine().texts)) {
            if (line.at.y() <= top || line.at.y() > bottom + 1 || line.text.trimmed().isEmpty())
                continue;
            std::size_t col = 0;
            // The column is the last one whose left bound the text starts at or past.
            while (col + 1 < layout.columns.size() && line.at.x() >= layout.bounds[col + 1])
                ++col;
            // The text must lie within the cell less its inset on both sides, half a unit allowed
            // for rounding.
            const double left = layout.bounds[col] + layout.cellInset;
            const double right = layout.bounds[col + 1] - layout.cellInset;
            const QString expected = QString::fromStdString(Utf8(row[col]));
            ++cellsSeen;
            EXPECT_GE(line.at.x(), left - 0.5) << c.what << " column " << col << " " << line.text.toStdString();
            EXPECT_LE(line.right, right + 0.5) << c.what << " column " << col << " " << line.text.toStdString();
            // Money columns (2 and up, except unit column 3 and the remark) must print every
            // digit. The description, spec, unit and remark may be cut, but only at the end, so
            // what is drawn is a prefix of the full text.
            if (col >= 2 && col + 1 < layout.columns.size() && col != 3)
                EXPECT_EQ(line.text.trimmed(), expected) << c.what << " column " << col; // whole
            else
                EXPECT_TRUE(expected.startsWith(line.text.trimmed())) << c.what << " column " << col;
        }
        // As many row texts as columns, so each cell's text was joined into a single line.
        EXPECT_EQ(cellsSeen, static_cast<int>(layout.columns.size())) << c.what;
        // The remark reads whole: "단가고정" is condensed, not cut.
        bool remark = false;
        for (const Line& line : Lines(device.Engine().texts))
            remark = remark || line.text.trimmed() == QStringLiteral("단가고정");
        EXPECT_TRUE(remark) << c.what;
    }
}

TEST(ReportDialogTest, ListsAndKindsByProjectType)
{
    struct Case {
        std::string type;
        QStringList entries;
        std::vector<ReportKind> kinds;
    };
    // Types 1 and 3 offer three reports; type 2 also lists the summary ledger, first. The i-th
    // entry maps to the i-th kind.
    const Case cases[] = {
        {"1", {"총괄 내역서", "입찰 내역서", "입찰 표  지"}, {kSummaryStatement, kBidStatement, kBidCover}},
        {"2",
         {"총괄 집계장", "총괄 내역서", "입찰 내역서", "입찰 표  지"},
         {kSummaryLedger, kSummaryStatement, kBidStatement, kBidCover}},
        {"3", {"총괄 내역서", "입찰 내역서", "입찰 표  지"}, {kSummaryStatement, kBidStatement, kBidCover}},
    };
    for (const Case& c : cases) {
        ReportSetup setup;
        setup.projectType = c.type;
        Tfm_BidRpt dialog(setup);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("보고서"));
        QStringList entries;
        for (int i = 0; i < dialog.reportList->count(); ++i)
            entries << dialog.reportList->item(i)->text();
        EXPECT_EQ(entries, c.entries) << c.type;
        for (int i = 0; i < dialog.reportList->count(); ++i) {
            dialog.reportList->setCurrentRow(i);
            EXPECT_EQ(dialog.Kind(), c.kinds[static_cast<std::size_t>(i)]) << c.type << i;
            // The split option is enabled only while the bid statement is selected.
            EXPECT_EQ(dialog.splitCheck->isEnabled(), dialog.Kind() == kBidStatement) << c.type << i;
        }
    }
}

TEST(ReportDialogTest, SplitStatementIsPrintedSideways)
{
    ReportSetup setup;
    setup.projectType = "1";
    Tfm_BidRpt dialog(setup);
    EXPECT_EQ(dialog.firstPageEdit->text(), QStringLiteral("1"));
    EXPECT_TRUE(dialog.landscapeButton->isChecked());
    // The defaults are first page 1, landscape, and margins 160 top, 80 left and right, 0 bottom.
    const ReportContext defaults = dialog.Context();
    EXPECT_EQ(defaults.margins.top, 160);
    EXPECT_EQ(defaults.margins.right, 80);
    EXPECT_EQ(defaults.margins.left, 80);
    EXPECT_EQ(defaults.margins.bottom, 0);

    // Row 1 is the bid statement for project type 1.
    dialog.reportList->setCurrentRow(1);
    dialog.portraitButton->setChecked(true);
    // Ticking split turns portrait back to landscape and disables portrait; unticking re-enables
    // portrait and returns the kind to the plain statement.
    dialog.splitCheck->setChecked(true);
    EXPECT_EQ(dialog.Kind(), kBidStatementSplit);
    EXPECT_TRUE(dialog.landscapeButton->isChecked());
    EXPECT_FALSE(dialog.portraitButton->isEnabled());
    dialog.splitCheck->setChecked(false);
    EXPECT_EQ(dialog.Kind(), kBidStatement);
    EXPECT_TRUE(dialog.portraitButton->isEnabled());
}

TEST(PreviewTest, PagingZoomAndPrintRange)
{
    TFM_BidPreview preview;
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("미리보기"));
    std::vector<int> drawn;
    // drawPage is called with the page number each time a page is shown; the last one recorded is
    // the page on screen.
    preview.drawPage = [&](int page) {
        drawn.push_back(page);
        return ReportPage{};
    };
    // First page 1, last page 5.
    preview.SetUpTable(1, 5, 1);
    preview.show();
    EXPECT_FALSE(preview.firstButton->isEnabled());
    EXPECT_TRUE(preview.nextButton->isEnabled());
    preview.goToEdit->setText(QStringLiteral("999"));
    // A page past the end is clamped to the last page, the edit is rewritten with it, and the
    // last-page button is disabled.
    preview.GoToPage(999);
    EXPECT_EQ(preview.CurrentPage(), 5);
    EXPECT_EQ(preview.goToEdit->text(), QStringLiteral("5"));
    EXPECT_FALSE(preview.lastButton->isEnabled());
    EXPECT_EQ(drawn.back(), 5);
    EXPECT_EQ(preview.totalLabel->text(), QStringLiteral("/ 5"));

    // Zoom starts at 100 and each step adds 10: nine steps give 190, the tenth gives the maximum
    // of 200. After that the button is disabled and further steps leave the zoom unchanged.
    for (int i = 0; i < 9; ++i)
        preview.ZoomInCommand();
    EXPECT_EQ(preview.Zoom(), 190);
    preview.ZoomInCommand();
    EXPECT_EQ(preview.Zoom(), 200);
    EXPECT_FALSE(preview.zoomInButton->isEnabled());
    preview.ZoomInCommand();
    EXPECT_EQ(preview.Zoom(), 200);
    // The fit zoom depends on orientation: 70 for landscape, 50 for portrait.
    preview.landscape = true;
    preview.FitCommand();
    EXPECT_EQ(preview.Zoom(), 70);
    preview.landscape = false;
    preview.FitCommand();
    EXPECT_EQ(preview.Zoom(), 50);

    preview.fromEdit->setText(QStringLiteral("2"));
    preview.toEdit->setText(QStringLiteral("3"));
    // PrintCommand records that printing was asked for, with the range read from the from and to
    // edits (2 to 3).
    preview.PrintCommand();
    EXPECT_TRUE(preview.PrintRequested());
    EXPECT_EQ(preview.RangeFirst(), 2);
    EXPECT_EQ(preview.RangeLast(), 3);
}

// Home and End page to the first and the last page wherever the focus is, the tool bar's edits
// included (they have it at first).
TEST(PreviewTest, HomeAndEndWorkInEveryControl)
{
    TFM_BidPreview preview;
    preview.drawPage = [](int) { return ReportPage{}; };
    preview.SetUpTable(1, 7, 3);
    preview.show();
    // Activating the window lets setFocus take effect, so the key clicks are tested with each
    // control focused.
    QApplication::setActiveWindow(&preview);
    for (QWidget* focus : std::initializer_list<QWidget*>{preview.goToEdit, preview.fromEdit, preview.copiesEdit,
                                                          preview.scrollBox}) {
        focus->setFocus();
        // Each round starts from a middle page, so both End and Home must move it.
        preview.GoToPage(4);
        QTest::keyClick(focus, Qt::Key_End);
        EXPECT_EQ(preview.CurrentPage(), 7) << focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_Home);
        EXPECT_EQ(preview.CurrentPage(), 1) << focus->metaObject()->className();
    }
    // The print range edits still hold the whole range, 1 to 7.
    EXPECT_EQ(preview.fromEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(preview.toEdit->text(), QStringLiteral("7"));
}

TEST(PreviewTest, PrintAndZoomButtonsHaveIcons)
{
    TFM_BidPreview preview;
    for (QToolButton* b : {preview.printButton, preview.zoomInButton, preview.zoomOutButton, preview.fitButton,
                           preview.widthButton})
        EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
    // Not the diskette of "save".
    EXPECT_NE(preview.printButton->icon().cacheKey(),
              preview.style()->standardIcon(QStyle::SP_DialogSaveButton).cacheKey());
}

TEST(PreviewTest, OnePageReportHasNoPaging)
{
    TFM_BidPreview preview;
    // A cover has a single page, so all four paging buttons stay disabled.
    preview.SetUpCover();
    preview.show();
    for (QToolButton* b : {preview.firstButton, preview.priorButton, preview.nextButton, preview.lastButton})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(preview.pageNumberLabel->text(), QStringLiteral("Page 시작:1"));
}

namespace {

// Counts page objects in the raw PDF: each "/Type /Page" not followed by 's', which marks the
// /Pages node, 11 bytes after the match. Returns -1 when the file cannot be opened, which the
// failing bidctl cases expect.
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        if (bytes.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

// Same as the work-table items but with a unit, for printing.
std::vector<BidLine> Items(int count)
{
    std::vector<BidLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back({.part = "U ", .seq = i, .level = "2", .qqty = 1, .pric = 10, .cost = 10, .unit = "EA"});
    return lines;
}

} // namespace

class ReportPrintTest : public BidTableTest {};

TEST_F(ReportPrintTest, DialogPrintsThePreviewsRangeToPdf)
{
    // 40 lines and the totals on 18-line pages make three pages.
    Build(Items(40));
    ReportSetup setup;
    setup.projectType = "1";
    setup.dataDir = m_dir.str();
    setup.memPath = MemPath();
    setup.bid = &m_table;
    Tfm_BidRpt dialog(setup);
    dialog.reportList->setCurrentRow(1); // 입찰 내역서: 40 lines, pages 1 to 3
    int lastPage = 0;
    // runPreview is called instead of running the preview. It reads the last page offered, saves a
    // screenshot when BID_TEST_SHOTS names a directory, then asks to print pages 2 to 3.
    dialog.runPreview = [&](TFM_BidPreview& preview) {
        lastPage = preview.toEdit->text().toInt();
        if (const char* shots = std::getenv("BID_TEST_SHOTS")) {
            preview.resize(900, 640);
            preview.show();
            QCoreApplication::processEvents();
            preview.grab().save(QString::fromLocal8Bit(shots) + "/preview.png");
        }
        preview.fromEdit->setText(QStringLiteral("2"));
        preview.toEdit->setText(QStringLiteral("3"));
        preview.PrintCommand();
    };
    const QString pdf = QString::fromStdString(m_dir.file("out.pdf"));
    // choosePrinter sends the output to out.pdf as PDF and returns true so printing goes on.
    dialog.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    dialog.RunReport();
    EXPECT_EQ(lastPage, 3);
    // Only the two pages of the chosen range reach the PDF.
    EXPECT_EQ(PdfPages(pdf), 2);
}

TEST_F(ReportPrintTest, BidctlPrintsEveryPage)
{
    Build(Items(40));
    // Build leaves the table open exclusively; it is closed so the bidctl process can open it.
    m_table.Close();
    struct Case {
        QStringList args;
        int exitCode;
        int pages;
    };
    const QString dir = QString::fromStdString(m_dir.str());
    const QString pdf = QString::fromStdString(m_dir.file("r.pdf"));
    // Kinds 2 and 3 print the three pages, also with first page 0, and kind 1 prints one page.
    // Kind 0 fails with exit code 1 in this single-work project, and kind 9 fails with code 2;
    // neither writes a PDF.
    const Case cases[] = {
        {{"--kind", "2"}, 0, 3},
        {{"--kind", "3", "--first-page", "0"}, 0, 3},
        {{"--kind", "1"}, 0, 1},
        {{"--kind", "0"}, 1, -1}, // a single-work project has no 총괄 집계장
        {{"--kind", "9"}, 2, -1},
    };
    for (const Case& c : cases) {
        // Removed first so a run that writes nothing cannot leave an earlier PDF to be counted.
        QFile::remove(pdf);
        QProcess process;
        process.start(QStringLiteral(BIDCTL_PATH), QStringList{"report", dir} + c.args + QStringList{"--out", pdf});
        // A run that does not finish within 60 seconds fails the test.
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(PdfPages(pdf), c.pages) << c.args.join(' ').toStdString();
    }
}

// The text layer of a printed PDF reads as printed, blanks as blanks (the Korean face's blank glyph
// would otherwise come out as U+0001), for a tabular report and for the cover.
TEST_F(ReportPrintTest, PdfTextLayerReadsAsPrinted)
{
    // Without pdftotext the text layer cannot be read, so the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Build(Items(3));
    m_table.Close();
    const QString dir = QString::fromStdString(m_dir.str());
    const QString pdf = QString::fromStdString(m_dir.file("t.pdf"));
    struct Case {
        const char* kind;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"2", {"Page : 1"}},
        {"3", {"Page : 1", "재 료 비", "노 무 비"}},
    };
    for (const Case& c : cases) {
        QFile::remove(pdf);
        QProcess report;
        report.start(QStringLiteral(BIDCTL_PATH), QStringList{"report", dir, "--kind", c.kind, "--out", pdf});
        ASSERT_TRUE(report.waitForFinished(60000));
        ASSERT_EQ(report.exitCode(), 0) << c.kind;
        QProcess text;
        // pdftotext writes one blank between words whatever their distance.
        text.start(QStringLiteral("pdftotext"), QStringList{pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        // A U+0001 would show blanks were drawn with the wrong glyph.
        EXPECT_FALSE(read.contains(QChar(0x0001))) << c.kind;
        for (const char* e : c.expected)
            EXPECT_TRUE(read.contains(QString::fromUtf8(e))) << c.kind << ": " << e;
    }
}
