// The price library on SQLite must record a statement of 100,000 lines, and fill one from a
// library of 1,000,000 entries, within 3 s each.
//
//   bench_library [DIR]   builds a 100,000-line statement with many different items (the sample's
//                         items with numbered 규격), prices it, records it as one project after
//                         another until the library holds 1,000,000 entries, then fills an
//                         unpriced copy; prints each time against the limit. DIR (default: a
//                         temporary directory) keeps the files. Exit status 1 when a limit is
//                         passed.
#include "bidctl/SampleProject.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "library/PriceLibrary.h"
#include "library/StatementPrices.h"
#include "statement/model/PriceEntry.h"
#include "statement/model/PriceMatch.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MemFile.h"
#include "store/TOrvTable.h"

#include <QCoreApplication>

#include <chrono>
#include <ctime>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;
constexpr std::int64_t kLibraryEntries = 1000000;
constexpr double kLimitSeconds = 3.0;

// Prints the message and ends the process with status 1, so a failed step stops the run before the
// temporary directory is removed at the end of main.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_library: %s\n", what.c_str());
        std::exit(1);
    }
}

// Wall-clock seconds; the processor time of this process is added up in g_cpu, since on a shared
// machine the two differ widely.
double g_cpu = 0;

// Runs `work` once and returns its wall-clock seconds; the processor seconds are added to g_cpu
// rather than returned, so a caller sets g_cpu to 0 before a group of steps and reads the group's
// total afterwards.
double Seconds(const std::function<void()>& work)
{
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    work();
    g_cpu += static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Any result other than Ready counts as a failure and exits.
void Prepare(app::BidData& data, const std::string& dir)
{
    app::NoProgress progress;
    Check(app::PrepareProject(data, dir, progress, nullptr) == app::PrepareResult::Ready, "cannot open " + dir);
}

// The sample repeats a few dozen items; a company's library holds thousands. Numbering the 규격
// gives the statement about 20,000 different keys.
void Diversify(const std::string& dir)
{
    // Opens the project, rewrites F_SIZE on every record, posts each record and commits once at
    // the end before closing.
    app::BidData data;
    Prepare(data, dir);
    store::WorkArea& area = data.table->Table().Area();
    const int size = area.FieldIndex(store::F_SIZE);
    for (std::uint32_t recno = 1; recno <= area.RecCount(); ++recno) {
        area.Go(recno);
        const std::string text = area.GetString(size);
        // Trailing spaces are cut before the number is added: "ABC   " at record 5 becomes "ABC
        // #5", and a field of only spaces gives npos and becomes " #5"; records 1 and 20001 both
        // end in "#1", so keys repeat every 20,000 records.
        const auto end = text.find_last_not_of(' ');
        area.SetString(size, text.substr(0, end == std::string::npos ? 0 : end + 1) + " #" +
                                 std::to_string(recno % 20000));
        area.Post();
    }
    area.Commit();
    data.table->Close();
}

// Gives every unpriced line a price of 1000 to 50999 taken from a hash of its key, so lines with
// the same key get the same price within one run.
void PriceAll(const std::string& dir)
{
    app::BidData data;
    Prepare(data, dir);
    std::vector<library::FillLine> lines;
    std::string error;
    Check(library::CollectUnpricedLines(*data.table, lines, error), error);
    for (const library::FillLine& line : lines) {
        data.table->Table().Area().Go(line.recno);
        const long double price = 1000 + static_cast<long double>(std::hash<std::string>{}(line.key) % 50000);
        Check(statement::ApplyUnitPrice(*data.table, price).written, "cannot price a line");
    }
    data.table->Close();
}

// Rewrites BID.MEM with a numbered description and number (e.g. "BENCH-3"), so each Record call
// below reads a different project from the same statement.
void SetProject(const std::string& dir, int number)
{
    const std::string mem = store::ResolvePath(dir, "BID.MEM");
    store::MemValues values = store::MemValuesForRewrite(mem);
    values[store::CMN_DESC] = cp949::Literal("벤치 공사 ") + std::to_string(number);
    values[store::CMN_MTNO] = "BENCH-" + std::to_string(number);
    std::string error;
    Check(store::WriteMemFile(mem, values, &error), error);
}

// Only the wall-clock seconds are compared with the limit; the processor seconds are printed next
// to them, and a passed limit is marked with 초과.
bool Report(const char* what, double seconds, double cpu)
{
    const bool ok = seconds <= kLimitSeconds;
    std::printf("%-52s %7.3f s (processor %.3f s, 한도 %.0f s) %s\n", what, seconds, cpu, kLimitSeconds,
                ok ? "" : "초과");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Any argument is taken as DIR and keeps the files; otherwise a directory named after the
    // process id is used and removed at the end.
    const bool keep = argc > 1;
    const fs::path root = keep ? fs::path(argv[1]) : fs::temp_directory_path() / ("bench_library." + std::to_string(getpid()));
    // Clearing the directory first keeps the entries of an earlier run out of the library count
    // that ends the loop below.
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string priced = (root / "priced").string();
    const std::string fresh = (root / "fresh").string();

    SampleOptions options;
    options.lines = kLines;
    options.parts = 3;
    std::string error;
    Check(WriteSampleProject(priced, options, error), error);
    // Order matters: the 규격 are numbered before the copy, so both statements share keys, and the
    // copy is taken before PriceAll, so "fresh" stays unpriced for the fill.
    Diversify(priced);
    fs::copy(priced, fresh);
    SetProject(fresh, 0);
    PriceAll(priced);

    library::LibraryConfig config;
    config.sqlitePath = (root / "prices.sqlite").string();
    library::PriceLibrary priceLibrary;
    Check(priceLibrary.Open(config), priceLibrary.ErrorString());

    bool ok = true;
    double worst = 0;
    double worstCpu = 0;
    std::size_t lines = 0;
    std::int64_t projects = 0;
    std::int64_t entries = 0;
    // Records the same priced statement again under a new project number each round; the loop ends
    // once Counts reports at least kLibraryEntries entries.
    for (int number = 1; entries < kLibraryEntries; ++number) {
        SetProject(priced, number);
        app::BidData data;
        Prepare(data, priced);
        std::vector<library::LibraryEntry> recorded;
        // Reset per project, so g_cpu covers this project's reading and writing only.
        g_cpu = 0;
        const double reading = Seconds([&] { Check(library::CollectPricedLines(*data.table, recorded, error), error); });
        const double writing = Seconds([&] {
            Check(priceLibrary.Record(library::ReadLibraryProject(store::ResolvePath(priced, "BID.MEM")), recorded),
                  priceLibrary.ErrorString());
        });
        lines = recorded.size();
        const double seconds = reading + writing;
        std::printf("  project %d: reading the statement %.3f s, writing the library %.3f s\n", number, reading,
                    writing);
        data.table->Close();
        // The slowest wall time and the largest processor time are kept apart, so the two reported
        // figures can come from different projects.
        worst = std::max(worst, seconds);
        worstCpu = std::max(worstCpu, g_cpu);
        // Updates `entries`, which the loop condition tests.
        Check(priceLibrary.Counts(projects, entries), priceLibrary.ErrorString());
    }
    std::printf("statement: %d lines, %zu priced; library: %lld projects, %lld entries\n", kLines, lines,
                static_cast<long long>(projects), static_cast<long long>(entries));
    // Report comes first in the `&&`, so it prints even when an earlier limit was already passed.
    ok = Report("recording a 100,000-line statement (slowest)", worst, worstCpu) && ok;

    app::BidData data;
    Prepare(data, fresh);
    std::size_t proposed = 0;
    int written = 0;
    // The steps of library::ProposeFill, timed one by one.
    g_cpu = 0;
    std::vector<library::FillProposal> proposals;
    std::vector<library::FillLine> unpriced;
    std::map<std::string, std::vector<library::HistoryEntry>> recent;
    const double reading = Seconds([&] { Check(library::CollectUnpricedLines(*data.table, unpriced, error), error); });
    const double asking = Seconds([&] {
        std::vector<std::string> keys;
        for (const library::FillLine& line : unpriced)
            keys.push_back(line.key);
        Check(priceLibrary.RecentPrices(keys, 5, recent), priceLibrary.ErrorString());
    });
    const double proposing = Seconds([&] {
        proposals = library::ProposeFill(unpriced, recent);
        proposed = proposals.size();
    });
    statement::ReviewList review;
    const double reviewing = Seconds([&] {
        review = library::FillReview(proposals, library::FillChoice::Latest);
    });
    const double applying = Seconds([&] {
        const statement::ApplyResult result = statement::ApplyProposals(*data.table, review);
        Check(result.ok, "the fill was not applied");
        written = static_cast<int>(result.written);
    });
    // The fill time compared with the limit is the sum of the five wall-clock steps.
    const double fill = reading + asking + proposing + reviewing + applying;
    std::printf("  reading the statement %.3f s, asking the library %.3f s, proposing %.3f s, review list %.3f s, "
                "applying %.3f s\n",
                reading, asking, proposing, reviewing, applying);
    data.table->Close();
    std::printf("fill: %zu lines proposed, %d written\n", proposed, written);
    ok = Report("filling a 100,000-line statement from the library", fill, g_cpu) && ok;
    if (!keep)
        fs::remove_all(root);
    return ok ? 0 : 1;
}
