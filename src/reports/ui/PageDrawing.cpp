#include "reports/ui/PageDrawing.h"

#include "grid/WidgetText.h"

#include "store/Cp949.h"
#include "store/SaveFile.h"
#include "store/TOrvTable.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace reports {
namespace {

// The face of every report; the application substitutes a Korean fixed-width face for it.
const char* const kFace = "굴림체";

// A font forced to a height and a half-width character width: the face at the height, and the
// horizontal scale that brings its half-width advance to the width.
struct ForcedFont {
    QFont font;
    double xScale = 1;
};

void DrawText(QPainter& painter, const ForcedFont& font, const Rect& r, const std::string& text, char align,
              bool clip);

ForcedFont MakeFont(FontSize size)
{
    ForcedFont f;
    f.font = QFont(QString::fromUtf8(kFace));
    f.font.setHintingPreference(QFont::PreferNoHinting);
    // Measured large so that hinting and rounding at small sizes do not distort the scale.
    QFont probe = f.font;
    probe.setPixelSize(1000);
    const double natural = QFontMetricsF(probe).horizontalAdvance(QLatin1Char('0')) * size.height / 1000.0;
    f.font.setPixelSize(std::max(1, size.height));
    if (natural > 0)
        f.xScale = size.width / natural;
    return f;
}

QRect ToQRect(const Rect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Below this horizontal scale a condensed description becomes unreadable; it is cut instead.
constexpr double kMinCondense = 0.6;

// A face whose blank maps to U+0020 in a PDF's text layer (the Korean face's blank glyph is shared
// with control characters, and a PDF writer names it by the first of them).
const char* const kBlankFace = "DejaVu Sans Mono";

bool IsNumberText(const QString& text)
{
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != QLatin1Char(',') && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+') &&
                 c != QLatin1Char(' '))
            return false;
    }
    return digit;
}

// Draws the text from a baseline point, each blank in the blank face scaled to the width of the
// Korean face's blank, so the text layer reads exactly as printed.
void DrawRuns(QPainter& painter, const QFont& face, const QFontMetricsF& metrics, QPointF origin, const QString& text)
{
    QFont blankFace(QString::fromLatin1(kBlankFace));
    blankFace.setPixelSize(face.pixelSize());
    blankFace.setHintingPreference(QFont::PreferNoHinting);
    const double blankNatural = QFontMetricsF(blankFace, painter.device()).horizontalAdvance(QLatin1Char(' '));
    const double blankScale = blankNatural > 0 ? metrics.horizontalAdvance(QLatin1Char(' ')) / blankNatural : 1;
    qsizetype start = 0;
    while (start < text.size()) {
        const bool blank = text.at(start) == QLatin1Char(' ');
        qsizetype end = start;
        while (end < text.size() && (text.at(end) == QLatin1Char(' ')) == blank)
            ++end;
        const double x = origin.x() + metrics.horizontalAdvance(text.left(start));
        if (!blank) {
            painter.setFont(face);
            painter.drawText(QPointF(x, origin.y()), text.mid(start, end - start));
        } else {
            painter.save();
            painter.setFont(blankFace);
            painter.translate(x, origin.y());
            painter.scale(blankScale, 1);
            painter.drawText(QPointF(0, 0), text.mid(start, end - start));
            painter.restore();
        }
        start = end;
    }
}

// A cell text wider than its cell is condensed horizontally until it fits; a description that
// would need less than kMinCondense is condensed that far and cut at a character boundary. A
// number is never cut.
void DrawText(QPainter& painter, const ForcedFont& font, const Rect& r, const QString& text, char align,
              bool clip)
{
    if (text.isEmpty())
        return;
    painter.save();
    if (clip)
        painter.setClipRect(ToQRect(r), Qt::IntersectClip);
    const QFontMetricsF metrics(font.font, painter.device());
    QString shown = text;
    double condense = 1;
    const double room = (r.right - r.left) / font.xScale;
    double natural = metrics.horizontalAdvance(shown);
    if (clip && natural > room && room > 0) {
        condense = room / natural;
        if (condense < kMinCondense && !IsNumberText(shown)) {
            condense = kMinCondense;
            while (!shown.isEmpty() && metrics.horizontalAdvance(shown) * condense > room)
                shown.chop(shown.size() >= 2 && shown.back().isLowSurrogate() ? 2 : 1);
            natural = metrics.horizontalAdvance(shown);
        }
    }
    const double xScale = font.xScale * condense;
    painter.scale(xScale, 1);
    const double left = r.left / xScale;
    const double width = (r.right - r.left) / xScale;
    double x = left;
    if (align == 'R')
        x = left + width - natural;
    else if (align == 'C')
        x = left + (width - natural) / 2;
    const double baseline = r.top + ((r.bottom - r.top) - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    DrawRuns(painter, font.font, metrics, QPointF(x, baseline), shown);
    painter.restore();
}

void DrawText(QPainter& painter, const ForcedFont& font, const Rect& r, const std::string& text, char align,
              bool clip)
{
    DrawText(painter, font, r, widgettext::FromCp949(text), align, clip);
}

void FramePage(QPainter& painter, PageSize page)
{
    painter.fillRect(QRect(0, 0, page.width, page.height), Qt::white);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(page.width - 1, page.height - 1)));
}

void PrepareLines(QPainter& painter, int penWidth)
{
    QPen pen(Qt::black);
    pen.setWidth(penWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

void DrawBox(QPainter& painter, const Rect& box)
{
    painter.drawRect(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
}

ReportContext WithKind(const ReportContext& context, ReportKind kind)
{
    ReportContext c = context;
    c.kind = kind;
    return c;
}

void DrawTabular(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page)
{
    PaintReportPage(painter, PicturePage(context, picture, &work, page));
}

} // namespace


void PaintTablePage(QPainter& painter, const TableLayout& layout, const TablePageTexts& texts, int penWidth)
{
    painter.save();
    PrepareLines(painter, penWidth);
    if (layout.framePage)
        FramePage(painter, layout.page);
    DrawBox(painter, layout.box);
    for (const Rule& rule : layout.rules)
        painter.drawLine(rule.x0, rule.y0, rule.x1, rule.y1);

    const ForcedFont frame = MakeFont(layout.frameFont);
    const ForcedFont body = MakeFont(layout.bodyFont);
    DrawText(painter, frame, layout.footerBand, texts.footer, 'R', false);
    DrawText(painter, frame, layout.headerBand, texts.headerLeft, 'L', false);
    DrawText(painter, frame, layout.headerBand, texts.headerRight, 'R', false);
    for (const PlacedText& title : layout.titles)
        DrawText(painter, body, title.rect, title.text, title.align, false);

    const std::size_t rows = std::min(texts.rows.size(), layout.rows.size());
    for (std::size_t n = 0; n < rows; ++n) {
        const auto [top, bottom] = layout.rows[n];
        const std::vector<std::string>& cells = texts.rows[n];
        for (std::size_t c = 0; c < cells.size() && c < layout.columns.size(); ++c) {
            const Rect cell{layout.bounds[c] + layout.cellInset, top, layout.bounds[c + 1] - layout.cellInset, bottom};
            DrawText(painter, body, cell, cells[c], layout.columns[c].align, true);
        }
    }
    painter.restore();
}

void PaintCoverPage(QPainter& painter, const CoverLayout& layout, const CoverTexts& texts, int penWidth)
{
    painter.save();
    PrepareLines(painter, penWidth);
    if (layout.framePage)
        FramePage(painter, layout.page);
    DrawBox(painter, layout.box);
    DrawText(painter, MakeFont(layout.titleFont), layout.title, texts.title, 'C', false);
    const ForcedFont line = MakeFont(layout.lineFont);
    for (std::size_t i = 0; i < layout.labels.size() && i < texts.labels.size(); ++i) {
        DrawText(painter, line, layout.labels[i], texts.labels[i], layout.labelAlign, false);
        // The code page's backslash is the won sign on Korean documents (the figures line ends " \)").
        QString value = widgettext::FromCp949(texts.values[i]);
        value.replace(QLatin1Char('\\'), QChar(0x20A9));
        DrawText(painter, line, layout.values[i], value, 'L', false);
    }
    painter.restore();
}

void PaintReportPage(QPainter& painter, const ReportPage& page)
{
    if (page.cover)
        PaintCoverPage(painter, page.coverLayout, page.coverTexts, page.penWidth);
    else
        PaintTablePage(painter, page.table, page.texts, page.penWidth);
}

void DrawMetaFile1(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page)
{
    DrawTabular(painter, picture, WithKind(context, kSummaryLedger), work, page);
}

void DrawMetaFile2(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page)
{
    DrawTabular(painter, picture, WithKind(context, kSummaryStatement), work, page);
}

void DrawMetaFile3(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page)
{
    DrawTabular(painter, picture, WithKind(context, kBidStatement), work, page);
}

void DrawMetaFile4(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page)
{
    DrawTabular(painter, picture, WithKind(context, kBidStatementSplit), work, page);
}

void DrawMetaFile5(QPainter& painter, PageSize picture, const ReportContext& context)
{
    PaintReportPage(painter, PicturePage(WithKind(context, kBidCover), picture, nullptr, 1));
}

void PaperSizeMm(const QPrinter& printer, double& width, double& height)
{
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    width = paper.width();
    height = paper.height();
}

namespace {

bool PaintReport(QPrinter& printer, const ReportContext& context, const std::string& dataDir, int first, int last,
                 std::string* error)
{
    // Sheet lines 0.2 mm wide.
    constexpr int kSheetPen = 2;
    printer.setFullPage(true);
    double widthMm = 0;
    double heightMm = 0;
    PaperSizeMm(printer, widthMm, heightMm);
    const PageSize sheet = SheetSize(widthMm, heightMm);

    store::TOrvTable work;
    std::vector<Sheet> sheets;
    CoverTexts cover;
    if (context.kind == kBidCover) {
        cover = ReadCoverTexts(context.memPath);
    } else {
        const std::string file = WorkTableBaseName(context.kind) + ".DBF";
        if (!work.OpenShared(dataDir, file, "CDX")) {
            if (error)
                *error = file + ": " + work.LastError();
            return false;
        }
        sheets = RangeSheets(work, ColumnLayout(context.kind), first, last);
        work.Close();
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = "cannot start printing";
        return false;
    }
    painter.setWindow(0, 0, sheet.width, sheet.height);
    painter.setViewport(0, 0, printer.width(), printer.height());
    painter.setRenderHint(QPainter::Antialiasing);
    try {
        if (context.kind == kBidCover) {
            PaintCoverPage(painter, SheetCoverLayout(sheet, context.margins), cover, kSheetPen);
        } else {
            const TableLayout layout = SheetTableLayout(context.kind, sheet, context.margins);
            for (std::size_t i = 0; i < sheets.size(); ++i) {
                if (i > 0)
                    printer.newPage();
                TablePageTexts texts = TableHeaderTexts(context, sheets[i].pageNumber, true);
                texts.rows = sheets[i].rows;
                PaintTablePage(painter, layout, texts, kSheetPen);
            }
        }
    } catch (...) {
        painter.end();
        throw;
    }
    return painter.end();
}

// Whether the PDF written to `fd` is complete: the printing engine does not report a write that
// failed, but a document cut short by a full disk lacks its closing "%%EOF".
bool PdfIsComplete(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || info.st_size < 5)
        return false;
    char tail[32] = {};
    const off_t length = std::min<off_t>(info.st_size, static_cast<off_t>(sizeof tail));
    if (::pread(fd, tail, static_cast<std::size_t>(length), info.st_size - length) != length)
        return false;
    return std::string_view(tail, static_cast<std::size_t>(length)).find("%%EOF") != std::string_view::npos;
}

} // namespace

bool PrintReport(QPrinter& printer, const ReportContext& context, const std::string& dataDir, int first, int last,
                 std::string* error)
{
    const QString pdf = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (pdf.isEmpty())
        return PaintReport(printer, context, dataDir, first, last, error);

    // A PDF file is written as every file of this program: under a temporary name beside it, checked
    // to be complete, flushed and renamed; a failure leaves no PDF that looks whole.
    store::SaveFile file(QFile::encodeName(pdf).toStdString());
    if (!file.Open()) {
        if (error)
            *error = file.Error();
        return false;
    }
    printer.setOutputFileName(QFile::decodeName(file.TempPath().c_str()));
    bool painted = false;
    try {
        painted = PaintReport(printer, context, dataDir, first, last, error);
    } catch (...) {
        printer.setOutputFileName(pdf);
        throw;
    }
    printer.setOutputFileName(pdf);
    if (!painted)
        return false;
    if (!PdfIsComplete(file.Handle())) {
        if (error)
            *error = file.TargetPath() + ": PDF 파일을 끝까지 쓸 수 없습니다 (디스크 공간이 부족하거나 쓸 수 없는 곳입니다)";
        return false;
    }
    if (!file.Commit()) {
        if (error)
            *error = file.Error();
        return false;
    }
    return true;
}

} // namespace reports
