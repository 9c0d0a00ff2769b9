/*
 * Works out where everything on a report page goes, in the preview picture's units or the printed
 * sheet's, and fills in the texts the page shows. ColumnLayout gives the columns that
 * PictureTableLayout and SheetTableLayout place between fractional boundaries, together with
 * rules, title rectangles and row bands. PageRows and RangeSheets read the records of an open work
 * table by F_PAGE and turn each into cell texts through CellText. TableHeaderTexts and the cover
 * functions supply the header, footer and cover texts, the cover's read from the MEM file.
 * PicturePage joins one layout and its texts into a ReportPage.
 */
#include "reports/model/PageLayout.h"

#include "reports/model/KoreanAmount.h"
#include "statement/model/NumberFunctions.h"
#include "store/Cp949.h"
#include "store/DecimalText.h"
#include "store/MemFile.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"
#include "store/WorkArea.h"

#include <cmath>

namespace reports {
namespace {


// Strips trailing blanks only, so leading blanks such as the level indent in F_DES stay; "  ab  "
// gives "  ab", and an all-blank or empty text gives "".
std::string RightTrimmed(const std::string& s)
{
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Inner column boundaries as fractions: of the box's right x coordinate on the picture, of the
// usable width on the sheet.
const std::vector<double>& PictureFractions(ReportKind kind)
{
    // Each list holds one entry per inner boundary, so its size is the column count minus one: 6
    // for the 7 plain columns and 12 for the 13 split ones.
    static const std::vector<double> plain = {0.28, 0.46, 0.56, 0.62, 0.77, 0.92};
    static const std::vector<double> split = {0.2,   0.265, 0.32, 0.354, 0.425, 0.496,
                                              0.571, 0.646, 0.72, 0.795, 0.869, 0.944};
    return kind == kBidStatementSplit ? split : plain;
}

// These have the same counts as the picture fractions, so both layouts give bounds of columns + 1
// entries.
const std::vector<double>& SheetFractions(ReportKind kind)
{
    static const std::vector<double> plain = {0.28, 0.46, 0.56, 0.62, 0.77, 0.92};
    static const std::vector<double> split = {0.2,   0.26,  0.32,  0.364, 0.427, 0.501,
                                              0.578, 0.656, 0.733, 0.81,  0.887, 0.964};
    return kind == kBidStatementSplit ? split : plain;
}

// The titles of a tabular layout over the boundaries. One title row (kinds 0 to 2) in
// [top, middle]; two rows (kind 3): the single titles over the whole band [top, bottom], the
// group titles over their two columns in [top, middle] and 단 가 / 금 액 in [middle, bottom].
std::vector<PlacedText> Titles(const std::vector<ReportColumn>& columns, const std::vector<int>& bounds, int top,
                               int middle, int bottom)
{
    // The bounds must hold columns.size() + 1 entries, because every column reads bounds[i + 1]
    // and the group titles read bounds[i + 2].
    std::vector<PlacedText> titles;
    const bool twoRows = columns.size() > 7;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Rect cell{bounds[i], top, bounds[i + 1], twoRows ? bottom : middle};
        // Columns 4 to 11 form four pairs of unit price and amount. The even member of each pair
        // adds the group title across both columns, and every member adds its own lower title, so
        // the split layout yields 5 + 4 + 8 = 17 titles.
        const bool grouped = twoRows && i >= 4 && i <= 11;
        if (!grouped) {
            titles.push_back({cell, columns[i].title, 'C', false});
            continue;
        }
        if (i % 2 == 0)
            titles.push_back({Rect{bounds[i], top, bounds[i + 2], middle}, columns[i].title, 'C', false});
        titles.push_back({Rect{bounds[i], middle, bounds[i + 1], bottom}, columns[i].lowerTitle, 'C', false});
    }
    return titles;
}

// Vertical rules at the inner boundaries; in the split statement those left of the amount columns
// (6, 8, 10, 12) start at the line under the group titles.
void VerticalRules(TableLayout& layout, int top, int middle, int bottom)
{
    const bool twoRows = layout.columns.size() > 7;
    // Only the inner boundaries get a rule, since the box's own edges frame the outer ones; with 8
    // bounds that is i = 1 to 6.
    for (std::size_t i = 1; i + 1 < layout.bounds.size(); ++i) {
        // Bounds 5, 7, 9 and 11 lie between the two halves of a group, so their rules start under
        // the group title and leave it uncut.
        const bool underGroup = twoRows && (i == 5 || i == 7 || i == 9 || i == 11);
        layout.rules.push_back({layout.bounds[i], underGroup ? middle : top, layout.bounds[i], bottom});
    }
}

// The cell texts of the current work record.
std::vector<std::string> RowCells(const store::RecordSet& w, const std::vector<ReportColumn>& columns)
{
    // Text columns are read as strings and every other kind as numbers; CellText ignores whichever
    // argument its kind does not use.
    std::vector<std::string> cells;
    for (const ReportColumn& c : columns)
        cells.push_back(c.cellKind == 'S' ? CellText(c, w.GetString(c.field), 0)
                                          : CellText(c, std::string(), w.GetFloat(c.field)));
    return cells;
}

} // namespace

Margins MarginsFromTyped(int top, int right, int left, int bottom)
{
    // The dialog's typed values are kept ×20: a typed top of 8 is stored as 160, which is the
    // default in Margins.
    return Margins{top * 20, right * 20, left * 20, bottom * 20};
}

std::vector<ReportColumn> ColumnLayout(ReportKind kind)
{
    const std::string name = cp949::Literal("명           칭");
    const std::string size = cp949::Literal("규      격");
    const std::string qty = cp949::Literal("수   량");
    const std::string unit = cp949::Literal("단 위");
    // The cover draws no table, so its column list is empty and ColumnLayout must not be used for
    // its bounds.
    if (kind == kBidCover)
        return {};
    if (kind != kBidStatementSplit) {
        return {
            {"F_DES", 'S', 'L', "", name, name},
            {"F_SIZE", 'S', 'L', "", size, size},
            {"F_QQTY", 'F', 'R', "0", qty, qty},
            {"F_QUNIT", 'S', 'C', "", unit, unit},
            {"F_PRIC", 'F', 'R', "0", cp949::Literal("단      가"), cp949::Literal("단      가")},
            {"F_COST", 'F', 'R', "0", cp949::Literal("금      액"), cp949::Literal("금      액")},
            {"F_BIGO", 'S', 'L', "", cp949::Literal("비  고"), cp949::Literal("비  고")},
        };
    }
    // In the split layout the group columns share the group's title and differ only in the lower
    // title; Titles and VerticalRules rely on this by column index (4 to 11).
    const std::string price = cp949::Literal("단 가");
    const std::string amount = cp949::Literal("금 액");
    return {
        {"F_DES", 'S', 'L', "", name, name},
        {"F_SIZE", 'S', 'L', "", size, size},
        {"F_QQTY", 'F', 'R', "0", qty, qty},
        {"F_QUNIT", 'S', 'C', "", unit, unit},
        {"F_MA0", 'F', 'R', "0", cp949::Literal("재  료  비"), price},
        {"F_MA", 'F', 'R', "0", cp949::Literal("재  료  비"), amount},
        {"F_LA0", 'F', 'R', "0", cp949::Literal("노  무  비"), price},
        {"F_LA", 'F', 'R', "0", cp949::Literal("노  무  비"), amount},
        {"F_EQ0", 'F', 'R', "0", cp949::Literal("경      비"), price},
        {"F_EQ", 'F', 'R', "0", cp949::Literal("경      비"), amount},
        {"F_PRIC", 'F', 'R', "0", cp949::Literal("합      계"), price},
        {"F_COST", 'F', 'R', "0", cp949::Literal("합      계"), amount},
        {"F_BIGO", 'S', 'L', "", cp949::Literal("비 고"), cp949::Literal("비 고")},
    };
}

int RoundHalfEven(double x)
{
    // nearbyint follows the current floating-point rounding mode, so this result depends on that
    // mode staying at its default.
    return static_cast<int>(std::nearbyint(x)); // the default rounding mode: to nearest, ties to even
}

int RoundNearest(double x)
{
    return static_cast<int>(std::lround(x));
}

PageSize PictureSize(double paperWidthMm, double paperHeightMm)
{
    // A4 landscape: 297 / 25.4 × 80 = 935.4 gives 935, and 210 / 25.4 × 80 = 661.4 gives 661.
    return {RoundHalfEven(paperWidthMm / 25.4 * 80), RoundHalfEven(paperHeightMm / 25.4 * 80)};
}

PageSize SheetSize(double paperWidthMm, double paperHeightMm)
{
    // A4 landscape gives 2970 × 2100 tenths of a millimetre.
    return {RoundNearest(paperWidthMm * 10), RoundNearest(paperHeightMm * 10)};
}

TableLayout PictureTableLayout(ReportKind kind, PageSize picture, const Margins& margins)
{
    TableLayout layout;
    layout.page = picture;
    layout.framePage = true;
    layout.columns = ColumnLayout(kind);
    layout.cellInset = 3;
    const bool split = kind == kBidStatementSplit;
    layout.frameFont = layout.bodyFont = split ? FontSize{9, 4} : FontSize{12, 5};

    // The stored margins are divided by 3 here. The defaults (160, 80, 80, 0) on a 935 × 661
    // picture give L = 26, T = 53, R = 904, Yf = 641 and Yb = 616.
    const int L = margins.left / 3;
    const int T = margins.top / 3;
    const int R = picture.width - (margins.right / 3 + 5);
    const int Yf = picture.height - (margins.bottom / 3 + 20);
    const int Yb = Yf - 25;
    layout.box = {L, T, R, Yb};
    layout.footerBand = {L, Yb, R, Yf};
    // The header band sits 25 units above the box and the footer band is the 25 units below it, so
    // the box bottom Yb is also the footer's top.
    layout.headerBand = {L, T - 25, R, T};

    layout.bounds.push_back(L);
    for (double f : PictureFractions(kind))
        layout.bounds.push_back(RoundNearest(R * f));
    layout.bounds.push_back(R);

    if (!split) {
        // With Yb = 616: rem = 16, hb = 30 and S = 53 + 30 + 16 = 99, and each of the
        // kLinesPerPage rows gets rh = (616 − 99) / kLinesPerPage.
        const int rem = Yb % 20;
        const int hb = Yb / 20;
        const int S = T + hb + rem;
        const int rh = (Yb - S) / kLinesPerPage;
        layout.rules.push_back({L, S, R, S});
        for (int k = 1; k < kLinesPerPage; ++k)
            layout.rules.push_back({L, S + k * rh, R, S + k * rh});
        VerticalRules(layout, T, T, Yb);
        // Plain titles occupy the single band of one row height ending at S, which is the first
        // horizontal rule.
        layout.titles = Titles(layout.columns, layout.bounds, T + hb - rh, S, S);
        for (int n = 1; n <= kLinesPerPage; ++n)
            layout.rows.emplace_back(S + (n - 1) * rh, n == kLinesPerPage ? Yb : S + n * rh);
        return layout;
    }
    // The split statement divides the box height into 20 equal rows, with the remainder pushed to
    // the top. With T = 53 and Yb = 616: rem = 3, rh = 28, base = 56.
    const int rem = (Yb - T) % 20;
    const int rh = (Yb - T) / 20;
    const int base = T + rem;
    for (int k = 2; k <= 19; ++k)
        layout.rules.push_back({L, base + k * rh, R, base + k * rh});
    // The half-height rule under the group titles spans only the grouped columns, bounds[4] to
    // bounds[12]; with the example it sits at y = 84.
    layout.rules.push_back({layout.bounds[4], base + rh, layout.bounds[12], base + rh});
    VerticalRules(layout, T, base + rh, Yb);
    layout.titles = Titles(layout.columns, layout.bounds, T, base + rh, base + 2 * rh);
    for (int n = 1; n <= kLinesPerPage; ++n)
        layout.rows.emplace_back(base + (n + 1) * rh, base + (n + 2) * rh);
    return layout;
}

TableLayout SheetTableLayout(ReportKind kind, PageSize sheet, const Margins& margins)
{
    TableLayout layout;
    layout.page = sheet;
    layout.columns = ColumnLayout(kind);
    layout.cellInset = 10;
    const bool split = kind == kBidStatementSplit;
    // The sheet is in 0.1 mm units, so the fonts and the 10-unit inset are much larger numbers
    // than the picture's.
    layout.frameFont = split ? FontSize{35, 14} : FontSize{40, 16};
    layout.bodyFont = split ? FontSize{32, 12} : FontSize{40, 16};

    const int left = margins.left;
    const int top = margins.top;
    // Margins are taken directly in 0.1 mm. The defaults on an A4 landscape sheet give c = 2810, r
    // = 1940, bottom = 2000 and h = 97 (plain) or 92 (split).
    const int c = sheet.width - margins.right - margins.left;
    const int r = sheet.height - margins.top - margins.bottom;
    const int bottom = top + r - 100;
    const int h = r / (split ? 21 : 20);
    layout.box = {left, top, left + c, bottom};
    layout.footerBand = {left, bottom, left + c, top + r};
    layout.headerBand = {left, top - 100, left + c, top};

    // The split statement's first column starts the left margin inside the box.
    layout.bounds.push_back(split ? left + margins.left : left);
    for (double f : SheetFractions(kind))
        layout.bounds.push_back(left + RoundNearest(c * f));
    layout.bounds.push_back(left + c);

    if (!split) {
        for (int k = 1; k <= kLinesPerPage; ++k)
            layout.rules.push_back({left, top + k * h, left + c, top + k * h});
        VerticalRules(layout, top, top, bottom);
        layout.titles = Titles(layout.columns, layout.bounds, top, top + h, top + h);
        for (int n = 1; n <= kLinesPerPage; ++n)
            layout.rows.emplace_back(top + n * h, std::min(bottom, top + (n + 1) * h));
        return layout;
    }
    // Unlike the picture, the sheet's split rows start exactly at top with no remainder shift, and
    // the box may extend below the last rule.
    for (int k = 2; k <= 19; ++k)
        layout.rules.push_back({left, top + k * h, left + c, top + k * h});
    layout.rules.push_back({layout.bounds[4], top + h, layout.bounds[12], top + h});
    VerticalRules(layout, top, top + h, bottom);
    layout.titles = Titles(layout.columns, layout.bounds, top, top + h, top + 2 * h);
    for (int n = 1; n <= kLinesPerPage; ++n)
        layout.rows.emplace_back(top + (n + 1) * h, std::min(bottom, top + (n + 2) * h));
    return layout;
}

std::string CellText(const ReportColumn& column, const std::string& stored, double number)
{
    std::string text;
    if (column.cellKind == 'S') {
        // Centred text cells are trimmed on both sides; other text cells keep their leading
        // blanks, which carry the indent.
        text = column.align == 'C' ? statement::TrimmedText(stored) : RightTrimmed(stored);
    } else {
        // Quantities keep their own decimals: a quantity of 2.5 is printed as 2.5, never rounded.
        const int decimals = column.decimals.empty() ? 0 : std::stoi(column.decimals);
        // Any cell kind other than 'S' is formatted as a number, with the column's decimals string
        // parsed by stoi; an empty string means 0 decimals.
        text = statement::FormatNumber(decimals, 1, number);
        if (column.cellKind == 'F')
            text += ' ';
    }
    // Every cell ends in a blank, so an 'F' number ends in two and a text such as "ab" becomes "ab
    // ".
    return text + ' ';
}

std::vector<std::vector<std::string>> PageRows(store::TOrvTable& work, const std::vector<ReportColumn>& columns,
                                               int page)
{
    std::vector<std::vector<std::string>> rows;
    store::RecordSet& w = work.Table();
    store::WorkArea& area = w.Area();
    // An active index order or filter means the record numbers no longer follow the visit order,
    // so every record is scanned and compared with page.
    if (area.Order() != 0 || !area.FilterText().empty()) {
        for (w.First(); !w.Eof(); w.Next()) {
            if (w.GetInteger("F_PAGE") != page)
                continue;
            rows.push_back(RowCells(w, columns));
        }
        return rows;
    }
    // The work table holds its lines in page order: the page's first line is found by halving, so
    // a page of a report of any length is read in a few steps.
    const int field = area.FieldIndex("F_PAGE");
    // This is a lower-bound search over record numbers 1 to RecCount: low ends at the first record
    // whose F_PAGE is not below page, or at RecCount + 1 when there is none.
    std::uint32_t low = 1;
    std::uint32_t high = area.RecCount() + 1;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        area.Go(middle);
        if (area.GetNumber(field) < page)
            low = middle + 1;
        else
            high = middle;
    }
    // Reading stops at the first record of a later page, so the rows are the page's consecutive
    // run in table order.
    for (area.Go(low); !w.Eof() && w.GetInteger("F_PAGE") == page; w.Next())
        rows.push_back(RowCells(w, columns));
    return rows;
}

TablePageTexts TableHeaderTexts(const ReportContext& context, int pageNumber, bool sheet)
{
    TablePageTexts texts;
    // The footer is the company name on every kind of table page.
    texts.footer = statement::TrimmedText(context.companyName);
    const std::string caption = statement::TrimmedText(context.subWorkCaption);
    // The summary ledger never shows the sub-work caption; other kinds show it only when it is not
    // blank, e.g. " <caption> " in the picture and " caption " on a sheet.
    if (context.kind != kSummaryLedger && !caption.empty())
        texts.headerLeft = sheet ? " " + caption + " " : " <" + caption + "> ";
    if (context.kind == kSummaryStatement) {
        // The summary statement shows the author line in place of a page number, and reads
        // CMN_NAME from the MEM file on every call.
        texts.headerRight = cp949::Literal("(작성자 직책/성명 : ") +
                            statement::TrimmedText(store::ReadMemVar(context.memPath, "CMN_NAME")) + ") ";
    } else if (context.kind != kSummaryLedger && context.startPage != 0) {
        // A start page of 0 suppresses page numbers; for the picture, page 3 gives "Page : 3 ".
        texts.headerRight = "Page : " + std::to_string(pageNumber) + (sheet ? "" : " ");
    }
    return texts;
}

CoverLayout PictureCoverLayout(PageSize picture, const Margins& margins)
{
    CoverLayout layout;
    layout.page = picture;
    layout.framePage = true;
    layout.titleFont = {20, 8};
    layout.lineFont = {15, 5};
    const int L = margins.left / 3;
    const int T = margins.top / 3;
    const int R = picture.width - (margins.right / 3 + 5);
    // This repeats the table layout's box bottom, so the cover and table pages share one frame;
    // with the defaults Yb = 616.
    const int Yb = picture.height - (margins.bottom / 3 + 20) - 25;
    layout.box = {L, T, R, Yb};
    const int G = Yb / 20 + 10;
    const int M = picture.width / 2;
    layout.title = {L, T + 2 * G, R, T + 3 * G};
    for (int line = 4; line <= 9; ++line) {
        // Labels start 2G + L left of the page's centre, and values start L right of it; both run
        // to the box's right edge.
        layout.labels.push_back({M - 2 * G - L, T + line * G, R, T + (line + 1) * G});
        layout.values.push_back({M + L, T + line * G, R, T + (line + 1) * G});
    }
    layout.labelAlign = 'L';
    return layout;
}

CoverLayout SheetCoverLayout(PageSize sheet, const Margins& margins)
{
    CoverLayout layout;
    layout.page = sheet;
    // The sizes of the preview cover (20 and 15 units of 1/80 inch) in 0.1 mm, so that print and
    // preview agree whatever the printer's resolution.
    layout.titleFont = {64, 26};
    layout.lineFont = {48, 16};
    const int left = margins.left;
    const int top = margins.top;
    const int c = sheet.width - margins.right - margins.left;
    const int g = sheet.height - margins.top - margins.bottom;
    // As on table sheets, the box leaves the bottom 100 units of the usable height free.
    layout.box = {left, top, left + c, top + g - 100};
    const int a = g / 20;
    // The labels end at half the width and the values start at 51 %. Right-aligned labels sit
    // against that gap: on an A4 landscape sheet with the default margins, half = 1485 and
    // valueStart = 1513.
    const int half = left + RoundNearest(c * 0.5);
    const int valueStart = left + RoundNearest(c * 0.51);
    layout.title = {left + 10, top + 4 * a, left + c - 10, top + 5 * a};
    for (int band = 6; band <= 11; ++band) {
        layout.labels.push_back({left + 10, top + band * a, half - 10, top + (band + 1) * a});
        layout.values.push_back({valueStart + 10, top + band * a, left + c - 10, top + (band + 1) * a});
    }
    layout.labelAlign = 'R';
    return layout;
}

namespace {

// The bid amount of CMN_IPMT, or the reason it cannot go on the cover.
long double CoverAmount(const std::string& memPath, std::string& error)
{
    // The amount is returned even when an error is set, so callers must check error before using
    // it.
    error.clear();
    std::string amountText = statement::TrimmedText(store::ReadMemVar(memPath, "CMN_IPMT"));
    const std::string shown = cp949::ToUtf8Lossy(amountText);
    if (!statement::IsNumberText(amountText)) {
        error = "입찰금액 \"" + shown + "\"은(는) 숫자가 아닙니다";
        return 0;
    }
    const long double amount = statement::TextToNumber(amountText);
    // The figures text is built only for the range messages, from the amount rounded to whole won.
    const std::string figures = store::GroupThousands(store::FixedDecimal(amount, 0));
    // The range checks use the rounded amount, so −0.4 rounds to zero and passes, while
    // 9999999999999999.6 rounds to 10^16 and is refused.
    if (std::round(amount) < 0)
        error = "입찰금액 " + figures + "원은 0보다 작아 입찰 표지에 쓸 수 없습니다";
    else if (std::round(amount) >= 1e16L)
        error = "입찰금액 " + figures + "원은 1경 원 이상이어서 입찰 표지에 쓸 수 없습니다";
    return amount;
}

} // namespace

std::string CoverAmountError(const std::string& memPath)
{
    std::string error;
    // The amount is discarded; only the validation result is kept.
    CoverAmount(memPath, error);
    return error;
}

CoverTexts ReadCoverTexts(const std::string& memPath)
{
    auto var = [&](const char* name) { return statement::TrimmedText(store::ReadMemVar(memPath, name)); };
    CoverTexts texts;
    texts.title = var("CMN_DESC");
    std::string error;
    const long double amount = CoverAmount(memPath, error);
    // The check runs before any label or value is built, so a refused amount yields no partial
    // cover.
    if (!error.empty())
        throw store::StoreError(error);
    // The fourth label is empty because the fourth value, the amount in figures, continues the
    // words line of the label above it.
    texts.labels = {cp949::Literal("관  리    번  호 :"), cp949::Literal("시설공사코드번호 :"), cp949::Literal("입  찰    금  액 :"), std::string(),
                    cp949::Literal("회     사     명 :"), cp949::Literal("대     표     자 :")};
    texts.values = {var("CMN_MTNO"), var("CMN_CDNO"),  CoverWordsLine(amount), CoverFiguresLine(amount),
                    var("CMN_COMP"), var("CMN_CONA")};
    return texts;
}

ReportPage PicturePage(const ReportContext& context, PageSize picture, store::TOrvTable* work, int page)
{
    ReportPage result;
    // A cover page never touches the work table, and its bid amount errors propagate as StoreError
    // from ReadCoverTexts.
    if (context.kind == kBidCover) {
        result.cover = true;
        result.coverLayout = PictureCoverLayout(picture, context.margins);
        result.coverTexts = ReadCoverTexts(context.memPath);
        return result;
    }
    result.table = PictureTableLayout(context.kind, picture, context.margins);
    result.texts = TableHeaderTexts(context, page, false);
    // Without an open work table the page is drawn with its frame and header texts but no rows.
    if (work != nullptr && work->IsOpen())
        result.texts.rows = PageRows(*work, result.table.columns, page);
    return result;
}

int LastPageOf(store::TOrvTable& work)
{
    store::RecordSet& w = work.Table();
    w.Last();
    // Relies on the table's last record carrying the highest page, which holds when the records
    // are stored in page order; an empty table gives 0.
    return w.Eof() ? 0 : static_cast<int>(w.GetInteger("F_PAGE"));
}

std::string WorkTableBaseName(ReportKind kind)
{
    // The kind's numeric value plus one: kind 0 gives "BidRpt1".
    return "BidRpt" + std::to_string(static_cast<int>(kind) + 1);
}

std::vector<Sheet> RangeSheets(store::TOrvTable& work, const std::vector<ReportColumn>& columns, int first, int last)
{
    std::vector<Sheet> sheets;
    // sheetPage tracks the F_PAGE of the sheet being filled, so that a change of page always opens
    // a new sheet even if it is not full.
    int sheetPage = 0;
    store::RecordSet& w = work.Table();
    for (w.First(); !w.Eof(); w.Next()) {
        const int page = static_cast<int>(w.GetInteger("F_PAGE"));
        if (page < first || page > last)
            continue;
        // A sheet also closes after kLinesPerPage rows, so a page with more records than that
        // spills onto a further sheet.
        if (sheets.empty() || page != sheetPage ||
            sheets.back().rows.size() >= static_cast<std::size_t>(kLinesPerPage)) {
            // Sheets are numbered consecutively from first by their position, not from F_PAGE.
            // With first = 3 and one full page each for pages 3 and 4, the sheets are numbered 3
            // and 4.
            sheets.push_back(Sheet{first + static_cast<int>(sheets.size()), {}});
            sheetPage = page;
        }
        sheets.back().rows.push_back(RowCells(w, columns));
    }
    // A range with no records still prints one blank sheet numbered first.
    if (sheets.empty())
        sheets.push_back(Sheet{first, {}});
    return sheets;
}

} // namespace reports
