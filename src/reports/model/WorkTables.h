#pragma once

#include <string>

namespace store {
class TOrvTable;
}

// The report work tables: the statement lines a report shows, copied out of BID.DBF already shaped
// for printing (descriptions indented by level, "단가고정" in the remark column, blank filler lines
// and a closing totals line) and stamped with the page on which each is printed. Page drawing and
// the preview read them page by page.
namespace reports {

// The reports by kind, as the report dialog lists them.
enum ReportKind {
    kSummaryLedger = 0,     // 총괄 집계장, BidRpt1.DBF
    kSummaryStatement = 1,  // 총괄 내역서, BidRpt2.DBF
    kBidStatement = 2,      // 입찰 내역서, BidRpt3.DBF
    kBidStatementSplit = 3, // 입찰 내역서 with 재/노/경, BidRpt4.DBF
    kBidCover = 4,          // 입찰 표지, no work table
};

inline constexpr int kLinesPerPage = 18;

// What the report parts share: the project type, the sub-work of the summary row last selected
// (1 after a data directory is opened) and the first page number the user typed (0: no page
// numbers are printed).
struct ReportState {
    std::string projectType = "1";
    int subWork = 1;
    int startPage = 0;
};

// The part of the statement kinds 1 to 3 report: "U" for a single work, "U" + the sub-work number
// for compound works (project type "2").
std::string ReportPart(const ReportState& state);

// Builds the work table `baseName`.DBF of `kind` in `dataDir` from the bid table (its filter
// already cleared), and records `firstPage` as the state's starting page. The old work table and
// its companion files are deleted first. The bid table is returned to its position afterwards,
// unfiltered. False when the table cannot be created; a line whose level is not a number stops the
// build with a StoreError. A build that fails either way leaves no work table behind.
bool CreateWorkTable(ReportKind kind, const std::string& baseName, const std::string& dataDir, int firstPage,
                     ReportState& state, store::TOrvTable& bid);

} // namespace reports
