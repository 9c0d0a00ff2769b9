#include "BidFixture.h"

#include "grid/TNumberEdit.h"
#include "reports/model/PageLayout.h"
#include "reports/ui/PageDrawing.h"
#include "reports/ui/TFM_BidPreview.h"
#include "reports/ui/Tfm_BidRpt.h"
#include "store/Cp949.h"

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
#include <QToolButton>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace reports;

namespace {

// A paint device that keeps the texts drawn on it and where (in the painter's logical space).
class RecordingEngine : public QPaintEngine {
public:
    struct Text {
        QString text;
        QPointF at;
    };
    std::vector<Text> texts;
    int lines = 0;

    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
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
        texts.push_back({item.text(), painter()->worldTransform().map(p)});
    }
    Type type() const override { return User; }
};

class RecordingDevice : public QPaintDevice {
public:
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
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 1;
        }
    }

private:
    mutable RecordingEngine m_engine;
};

std::string Cp(const char* utf8)
{
    return cp949::FromUtf8(utf8).value();
}

} // namespace

TEST(PageDrawingTest, TablePageDrawsTitlesHeaderRowsAndFooter)
{
    TableLayout layout = PictureTableLayout(kBidStatement, {935, 661}, Margins{});
    TablePageTexts texts;
    texts.headerLeft = Cp(" <제1공구> ");
    texts.headerRight = "Page : 3 ";
    texts.footer = Cp("한빛건설(주)");
    texts.rows = {{Cp("  철근 "), " ", "2.5  ", "m3 ", "", "1,000  ", " "}};
    RecordingDevice device;
    QPainter painter(&device);
    PaintTablePage(painter, layout, texts, 1);
    painter.end();
    QStringList shown;
    for (const auto& t : device.Engine().texts)
        shown << t.text.trimmed();
    for (const char* expected : {"명           칭", "규      격", "단      가", "비  고", "<제1공구>", "Page : 3",
                                 "한빛건설(주)", "철근", "2.5", "m3", "1,000"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    // The row is drawn inside its band (row 1: from y 99 to 127).
    for (const auto& t : device.Engine().texts) {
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

TEST(ReportDialogTest, ListsAndKindsByProjectType)
{
    struct Case {
        std::string type;
        QStringList entries;
        std::vector<ReportKind> kinds;
    };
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
    const ReportContext defaults = dialog.Context();
    EXPECT_EQ(defaults.margins.top, 160);
    EXPECT_EQ(defaults.margins.right, 80);
    EXPECT_EQ(defaults.margins.left, 80);
    EXPECT_EQ(defaults.margins.bottom, 0);

    dialog.reportList->setCurrentRow(1);
    dialog.portraitButton->setChecked(true);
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
    preview.drawPage = [&](int page) {
        drawn.push_back(page);
        return ReportPage{};
    };
    preview.SetUpTable(1, 5, 1);
    preview.show();
    EXPECT_FALSE(preview.firstButton->isEnabled());
    EXPECT_TRUE(preview.nextButton->isEnabled());
    preview.goToEdit->setText(QStringLiteral("999"));
    preview.GoToPage(999);
    EXPECT_EQ(preview.CurrentPage(), 5);
    EXPECT_EQ(preview.goToEdit->text(), QStringLiteral("5"));
    EXPECT_FALSE(preview.lastButton->isEnabled());
    EXPECT_EQ(drawn.back(), 5);
    EXPECT_EQ(preview.totalLabel->text(), QStringLiteral("/ 5"));

    for (int i = 0; i < 9; ++i)
        preview.ZoomInCommand();
    EXPECT_EQ(preview.Zoom(), 190);
    preview.ZoomInCommand();
    EXPECT_EQ(preview.Zoom(), 200);
    EXPECT_FALSE(preview.zoomInButton->isEnabled());
    preview.ZoomInCommand();
    EXPECT_EQ(preview.Zoom(), 200);
    preview.landscape = true;
    preview.FitCommand();
    EXPECT_EQ(preview.Zoom(), 70);
    preview.landscape = false;
    preview.FitCommand();
    EXPECT_EQ(preview.Zoom(), 50);

    preview.fromEdit->setText(QStringLiteral("2"));
    preview.toEdit->setText(QStringLiteral("3"));
    preview.PrintCommand();
    EXPECT_TRUE(preview.PrintRequested());
    EXPECT_EQ(preview.RangeFirst(), 2);
    EXPECT_EQ(preview.RangeLast(), 3);
}

TEST(PreviewTest, OnePageReportHasNoPaging)
{
    TFM_BidPreview preview;
    preview.SetUpCover();
    preview.show();
    for (QToolButton* b : {preview.firstButton, preview.priorButton, preview.nextButton, preview.lastButton})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(preview.pageNumberLabel->text(), QStringLiteral("Page 시작:1"));
}

namespace {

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
    Build(Items(40));
    ReportSetup setup;
    setup.projectType = "1";
    setup.dataDir = m_dir.str();
    setup.memPath = MemPath();
    setup.bid = &m_table;
    Tfm_BidRpt dialog(setup);
    dialog.reportList->setCurrentRow(1); // 입찰 내역서: 40 lines, pages 1 to 3
    int lastPage = 0;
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
    dialog.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    dialog.RunReport();
    EXPECT_EQ(lastPage, 3);
    EXPECT_EQ(PdfPages(pdf), 2);
}

TEST_F(ReportPrintTest, BidctlPrintsEveryPage)
{
    Build(Items(40));
    m_table.Close();
    struct Case {
        QStringList args;
        int exitCode;
        int pages;
    };
    const QString dir = QString::fromStdString(m_dir.str());
    const QString pdf = QString::fromStdString(m_dir.file("r.pdf"));
    const Case cases[] = {
        {{"--kind", "2"}, 0, 3},
        {{"--kind", "3", "--first-page", "0"}, 0, 3},
        {{"--kind", "1"}, 0, 1},
        {{"--kind", "0"}, 1, -1}, // a single-work project has no 총괄 집계장
        {{"--kind", "9"}, 2, -1},
    };
    for (const Case& c : cases) {
        QFile::remove(pdf);
        QProcess process;
        process.start(QStringLiteral(BIDCTL_PATH), QStringList{"report", dir} + c.args + QStringList{"--out", pdf});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_EQ(PdfPages(pdf), c.pages) << c.args.join(' ').toStdString();
    }
}
