// Excel export and import of a long statement: both must take at most 2 s on 100,000 lines.
//
//   bench_exchange [LINES]   writes a priced sample project of LINES lines (default 100,000),
//                            exports it, clears its prices, and imports the workbook back (read,
//                            match, review list, apply every price), printing the seconds of each
//                            step and checking that every price came back
#include "bidctl/SampleProject.h"

#include "exchange/PriceImport.h"
#include "exchange/XlsxExport.h"
#include "exchange/XlsxReader.h"
#include "statement/model/LineKind.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/PriceMatch.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_exchange: %s\n", what.c_str());
        std::exit(1);
    }
}

// Wall-clock seconds and the processor seconds of this process since `start` (on a busy machine
// the second tells what the work itself costs).
struct Mark {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
};
struct Span {
    double wall = 0;
    double cpu = 0;
};
Span Since(const Mark& start)
{
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start.wall).count(),
            static_cast<double>(std::clock() - start.cpu) / CLOCKS_PER_SEC};
}

// Enters a price (price(i) for the i-th priceable line) on every line that takes one.
std::size_t PriceAll(store::TOrvTable& table, long double (*price)(std::size_t))
{
    store::RecordSet& t = table.Table();
    std::size_t n = 0;
    for (t.First(); !t.Eof(); t.Next()) {
        if (t.GetString(store::F_PART)[0] != 'U' || statement::CanEnterPrice(table, "3") != statement::EntryCheck::Allowed)
            continue;
        Check(statement::ApplyUnitPrice(table, price(n)).written, "a price was refused");
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const auto env = store::InitEnvironment();
    char pattern[] = "/tmp/bench_exchange-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "mkdtemp failed");
    const std::string dir = pattern;
    SampleOptions options;
    options.lines = lines;
    std::string error;
    Check(WriteSampleProject(dir, options, error), error);
    store::TOrvTable table;
    Check(table.OpenExclusive(dir, "BID.DBF", "CDX"), table.LastError());
    Check(table.Apollo().IndexTag("", store::kTagPS, store::kKeyPS, 0, false, ""), table.Apollo().LastError());
    const std::size_t priced = PriceAll(table, [](std::size_t i) { return static_cast<long double>(1000 + i % 9000); });

    const std::string book = dir + "/statement.xlsx";
    Mark start;
    exchange::ExportProject project;
    project.projectName = "벤치마크 공사";
    project.projectType = "2";
    Check(exchange::ExportWorkbook(table, project, book, {}, error), error);
    const Span exportSeconds = Since(start);

    PriceAll(table, [](std::size_t) { return 0.0L; });

    start = Mark();
    exchange::XlsxWorkbook workbook;
    Check(exchange::ReadXlsxFile(book, workbook, error), error);
    const Span readSeconds = Since(start);
    const exchange::PriceRowsResult rows = exchange::ReadPriceRows(workbook);
    Check(rows.errors.empty(), exchange::JoinErrors(rows.errors));
    std::vector<statement::StatementLine> statementLines;
    Check(statement::ReadStatementLines(table, statementLines, error), error);
    const statement::ReviewList list = statement::BuildReview(statementLines, rows.rows);
    const Span reviewSeconds = Since(start);
    const statement::ApplyResult applied = statement::ApplyProposals(table, list);
    Check(applied.ok, applied.messages.empty() ? "apply failed" : applied.messages[0].text);
    const Span importSeconds = Since(start);
    Check(applied.written == priced, "not every price came back: " + std::to_string(applied.written) + " of " +
                                         std::to_string(priced));
    table.Close();
    const auto bytes = fs::file_size(book);
    fs::remove_all(dir);

    std::printf("%d lines, %zu priced, workbook %.1f MB\n", lines, priced, static_cast<double>(bytes) / 1e6);
    std::printf("%-40s %8s %8s\n", "", "wall", "cpu");
    const auto row = [](const char* what, const Span& s) { std::printf("%-40s %6.2f s %6.2f s\n", what, s.wall, s.cpu); };
    row("export", exportSeconds);
    row("import: read the workbook", readSeconds);
    row("import: + match and review list", reviewSeconds);
    row("import: + apply every price (total)", importSeconds);
    return 0;
}
