// Scrolling the statement must cost the same on a long statement as on a short one: the panel
// holds one screen of rows and reads one line per line scrolled.
//
//   bench_panel        one line down, one page down and a view load on statements of 1,000 and
//                      100,000 lines, and the ratio of the long to the short
#include "bidctl/SampleProject.h"

#include "statement/model/LineKind.h"
#include "statement/model/StatementWindow.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_panel: %s\n", what.c_str());
        std::exit(1);
    }
}

// Microseconds per call, the best of several rounds of `count` calls.
double Micros(const std::function<void()>& work, int count)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            work();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::micro>(stop - start).count() / count);
    }
    return best;
}

struct Figures {
    double lineDown = 0;
    double pageDown = 0;
    double loadDetails = 0;
    double loadAggregation = 0;
};

Figures Measure(const std::string& root, int lines)
{
    const std::string dir = root + "/lines" + std::to_string(lines);
    SampleOptions options;
    options.lines = lines;
    options.parts = 1;
    std::string error;
    Check(WriteSampleProject(dir, options, error), error);
    store::TOrvTable table;
    Check(table.OpenExclusive(dir, "BID.DBF", "CDX"), table.LastError());
    Check(table.Apollo().IndexTag("", store::kTagPS, store::kKeyPS, 0, false, ""), table.Apollo().LastError());

    const int rows = 28;
    statement::StatementWindow window(table, rows);
    auto load = [&](const char* view) {
        table.Apollo().Query("");
        table.Apollo().Query(statement::ViewFilterText(view, "1", "2"));
        window.SetView(view);
        table.Apollo().GoTop();
        window.LoadRows(1);
    };
    Figures f;
    f.loadDetails = Micros([&] { load("3"); }, 50);
    f.loadAggregation = Micros([&] { load("2"); }, 50);
    load("3");
    // Scrolling from the middle of the statement, where a long one has lines on both sides.
    window.LoadFromPosition(lines / 2);
    // Down and up again, so that neither end of the statement is reached.
    f.lineDown = Micros([&] {
        window.LineDown();
        window.PositionOfRow(rows);
        window.LineUp();
        window.PositionOfRow(1);
    }, 1000) / 2;
    f.pageDown = Micros([&] {
        if (!window.PageDown() || !window.HoldsLine(rows))
            window.LoadFromPosition(lines / 2);
        window.PositionOfRow(rows);
    }, 500);
    table.Close();
    return f;
}

} // namespace

int main()
{
    const auto env = store::InitEnvironment();
    char pattern[] = "/tmp/bench_panel-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "mkdtemp failed");
    const std::string root = pattern;
    const Figures small = Measure(root, 1000);
    const Figures large = Measure(root, 100000);
    fs::remove_all(root);

    std::printf("%-44s %12s %12s %8s\n", "", "1,000 lines", "100,000", "ratio");
    auto row = [](const char* what, double a, double b) {
        std::printf("%-44s %9.2f us %9.2f us %8.2f\n", what, a, b, b / a);
    };
    row("one line down or up at the edge row (+ thumb)", small.lineDown, large.lineDown);
    row("one page down at the last row (+ thumb)", small.pageDown, large.pageDown);
    row("view load, 공사내역 (filter, count, 28 rows)", small.loadDetails, large.loadDetails);
    row("view load, 공사집계 (filter, count, 28 rows)", small.loadAggregation, large.loadAggregation);
    return 0;
}
