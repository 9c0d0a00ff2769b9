#pragma once

#include "reports/model/PageLayout.h"

#include <QString>

#include <string>

class QPainter;
class QPrinter;

namespace store {
class TOrvTable;
}

// Painting of the report pages on any QPainter whose window is the layout's space (picture units
// for the preview, 0.1 mm for a printed sheet), y down. The preview and printing share it.
namespace reports {

// A tabular page: white page and its frame (picture only), box, rules, titles, header, footer and
// the rows' cells, each cell clipped to its column band narrowed by the layout's inset.
void PaintTablePage(QPainter& painter, const TableLayout& layout, const TablePageTexts& texts, int penWidth);
// The bid cover.
void PaintCoverPage(QPainter& painter, const CoverLayout& layout, const CoverTexts& texts, int penWidth);
void PaintReportPage(QPainter& painter, const ReportPage& page);

// The preview's page drawing, one routine per report: the overall summary ledger, the summary
// statement, the bid statement, the split bid statement (each from its work table, open) and the
// cover (from BID.MEM). The painter's window is the picture.
void DrawMetaFile1(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page);
void DrawMetaFile2(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page);
void DrawMetaFile3(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page);
void DrawMetaFile4(QPainter& painter, PageSize picture, const ReportContext& context, store::TOrvTable& work, int page);
void DrawMetaFile5(QPainter& painter, PageSize picture, const ReportContext& context);

// The paper of a printer in millimetres, in its orientation.
void PaperSizeMm(const QPrinter& printer, double& width, double& height);

// Prints pages first to last of the report on the printer (its orientation and output already
// set): the cover, or the work table BidRptN.DBF of dataDir sheet by sheet, numbered from `first`.
// The document is ended whatever happens; a work table that cannot be opened or a painter that
// cannot start gives false and the reason in *error; errors of the data (a cover amount that is not
// a number) are thrown after the document is ended. A printer with a PDF file as output writes it
// through a SaveFile: the document goes to a temporary name, must end complete, and only then takes
// the file's name; anything else gives false with the reason.
bool PrintReport(QPrinter& printer, const ReportContext& context, const std::string& dataDir, int first, int last,
                 std::string* error);

} // namespace reports
