#pragma once

#include "reports/model/WorkTables.h"

#include <string>
#include <vector>

namespace store {
class TOrvTable;
}

// Layout of the report pages without a painter: the column table, where the box, rules, titles,
// rows and texts of a page go, and the texts a page shows. Two spaces are laid out:
//  - the preview picture, 80 units per inch of paper, y down from the paper's top-left corner;
//  - the printed sheet, 0.1 mm units, y down from the paper's top-left corner.
// Page drawing paints either layout with the same routine.
namespace reports {

// The margins as the report dialog keeps them: the typed value × 20. On the picture a margin is
// the stored value div 3 units; on the printed sheet the stored value is taken in 0.1 mm.
struct Margins {
    int top = 8 * 20;
    int right = 4 * 20;
    int left = 4 * 20;
    int bottom = 0;
};
Margins MarginsFromTyped(int top, int right, int left, int bottom);

// One column of a tabular report. Cell kind 'S' text, 'F' number followed by a blank, 'I' number
// without it; alignment 'L', 'C', 'R'; decimals "0" for numbers and empty for texts. Titles are
// CP949; lowerTitle is the second title row of the split statement (equal to title where the
// title spans both rows).
struct ReportColumn {
    std::string field;
    char cellKind = 'S';
    char align = 'L';
    std::string decimals;
    std::string title;
    std::string lowerTitle;
};

// 7 columns for kinds 0 to 2, 13 for kind 3, none for the cover.
std::vector<ReportColumn> ColumnLayout(ReportKind kind);

// Halves go to the even neighbour: the rounding the page picture's size is taken with.
int RoundHalfEven(double x);
// Halves away from zero, for column boundaries.
int RoundNearest(double x);

struct PageSize {
    int width = 0;
    int height = 0;
};
// The preview picture of a sheet of paper: 80 units per inch, to the nearest integer (halves to
// even). A4 landscape gives 935 × 661.
PageSize PictureSize(double paperWidthMm, double paperHeightMm);
// The printed sheet in 0.1 mm units.
PageSize SheetSize(double paperWidthMm, double paperHeightMm);

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Rule {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool operator==(const Rule&) const = default;
};

// A font of the face "굴림체" forced to a height and a half-width character width, in layout units.
struct FontSize {
    int height = 0;
    int width = 0;
    bool operator==(const FontSize&) const = default;
};

// A text drawn on one line inside a rectangle, vertically centred, aligned 'L', 'C' or 'R'.
struct PlacedText {
    Rect rect;
    std::string text; // CP949
    char align = 'L';
    // Where it may not spill over (cells): drawn clipped to the rectangle.
    bool clip = false;
};

// Everything of a tabular page but its texts.
struct TableLayout {
    PageSize page;
    // The preview picture is filled white and framed one unit inside its edges; a sheet is not.
    bool framePage = false;
    Rect box;
    Rect headerBand;
    Rect footerBand;
    std::vector<Rule> rules;
    // Column boundaries from the box's left edge (or the first column's inset start) to the right
    // edge; size columns + 1.
    std::vector<int> bounds;
    // Title rectangles per column (group titles of kind 3 included), texts filled in.
    std::vector<PlacedText> titles;
    // The 18 row bands, top and bottom.
    std::vector<std::pair<int, int>> rows;
    // Cells are the column band narrowed by this much on each side.
    int cellInset = 0;
    FontSize frameFont;
    FontSize bodyFont;
    std::vector<ReportColumn> columns;
};

// The preview picture of a tabular page (kinds 0 to 3).
TableLayout PictureTableLayout(ReportKind kind, PageSize picture, const Margins& margins);
// A printed sheet of a tabular report (kinds 0 to 3); the box sits at the margins from the paper
// edge and the usable area is the paper's own size, so portrait sheets are laid out for their
// width.
TableLayout SheetTableLayout(ReportKind kind, PageSize sheet, const Margins& margins);

// What the report parts know of the project when a report is drawn.
struct ReportContext {
    ReportKind kind = kBidStatement;
    Margins margins;
    // The first page number typed in the dialog; 0 prints no page numbers.
    int startPage = 1;
    // The main window's sub-work caption and CMN_COMP as read at start-up (CP949).
    std::string subWorkCaption;
    std::string companyName;
    // BID.MEM, read at drawing time for the author line and the cover.
    std::string memPath;
};

// The texts of a tabular page: the header's two ends, the footer and the rows' cell texts.
struct TablePageTexts {
    std::string headerLeft;
    std::string headerRight;
    std::string footer;
    std::vector<std::vector<std::string>> rows;
};

// The text of a cell: 'S' as stored ('C' cells trimmed), 'F' the number grouped with its own
// decimals ("" for zero) and a blank, 'I' the same without the blank; then one more blank.
std::string CellText(const ReportColumn& column, const std::string& stored, double number);

// The rows of `page` in the work table (open, any position): cell texts per record with F_PAGE =
// page, in table order.
std::vector<std::vector<std::string>> PageRows(store::TOrvTable& work, const std::vector<ReportColumn>& columns,
                                               int page);

// Header and footer of a page. The picture puts the sub-work caption in angle brackets and a blank
// after the page number; the sheet does neither. Kind 1 reads CMN_NAME from BID.MEM.
TablePageTexts TableHeaderTexts(const ReportContext& context, int pageNumber, bool sheet);

// The bid cover: box, the title band and the six label/value lines.
struct CoverLayout {
    PageSize page;
    bool framePage = false;
    Rect box;
    std::vector<Rule> rules;
    Rect title;
    // Label and value rectangles of the lines 4 to 9 (picture) or bands 6a to 12a (sheet).
    std::vector<Rect> labels;
    std::vector<Rect> values;
    char labelAlign = 'L';
    FontSize titleFont;
    FontSize lineFont;
};
CoverLayout PictureCoverLayout(PageSize picture, const Margins& margins);
CoverLayout SheetCoverLayout(PageSize sheet, const Margins& margins);

// The cover's texts from BID.MEM (trimmed, CP949): the project name, then six labels and values.
// A CMN_IPMT that is not a number throws a StoreError.
struct CoverTexts {
    std::string title;
    std::vector<std::string> labels;
    std::vector<std::string> values;
};
// The cover's texts from BID.MEM. Throws StoreError with CoverAmountError's text when the bid
// amount cannot be written on the cover.
CoverTexts ReadCoverTexts(const std::string& memPath);

// Why the bid amount (CMN_IPMT) of BID.MEM cannot go on the cover, as a UTF-8 message; empty when
// it can. Refused: a text that is not a number, a negative amount (there are no words for it) and
// an amount of 10^16 won or more (beyond the words' largest unit, 조).
std::string CoverAmountError(const std::string& memPath);

// One page ready to paint: the layout and the texts of a tabular page, or of the cover.
struct ReportPage {
    bool cover = false;
    TableLayout table;
    TablePageTexts texts;
    CoverLayout coverLayout;
    CoverTexts coverTexts;
    // Lines drawn this wide, in layout units.
    int penWidth = 1;
};

// The preview picture of `page`: kinds 0 to 3 read the work table (open), the cover reads BID.MEM
// and ignores the page number and the table.
ReportPage PicturePage(const ReportContext& context, PageSize picture, store::TOrvTable* work, int page);

// F_PAGE of the work table's last record: the report's last page (0 for an empty table).
int LastPageOf(store::TOrvTable& work);

// The work table's file of a tabular kind: "BidRpt1" to "BidRpt4".
std::string WorkTableBaseName(ReportKind kind);

// A printed range split into sheets: consecutive records of [first, last] with at most 18 per
// sheet and a new sheet whenever F_PAGE changes. An empty range is one empty sheet.
struct Sheet {
    int pageNumber = 0;
    std::vector<std::vector<std::string>> rows;
};
std::vector<Sheet> RangeSheets(store::TOrvTable& work, const std::vector<ReportColumn>& columns, int first, int last);

} // namespace reports
