// Measures the table engine on generated statements against copying the same BID.DBF with cp.
//
//   bench_store [LINES...]        (default: 10000 100000)
//
// For each size it prints, per operation, the best of a few runs in milliseconds and its ratio to
// the best cp of the file, then the peak memory of the measured operations next to the file size.
#include "bidctl/SampleProject.h"

#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "store/BidTable.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Canonical path of this executable, set first in main; used to find a bidctl program in the same
// directory.
std::string g_self;

// Runs `work` `runs` times and keeps the fastest, so a single slow run on a busy machine does not
// raise the figure.
double Milliseconds(const std::function<void()>& work, int runs = 5)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return best;
}

// Peak resident memory (VmHWM) in kB; ResetPeak() starts a new measurement.
long PeakKb()
{
    // Parses the number after "VmHWM:" with atol, which skips the spaces before it; -1 when no
    // such line is found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void ResetPeak()
{
    // Writing 5 to clear_refs asks the Linux kernel to reset the peak resident size, so VmHWM
    // afterwards reflects only the work that follows.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_store: %s\n", what.c_str());
        std::exit(1);
    }
}

// The table is marked exclusive and then opened through OpenShared; the closing GoTop makes the
// open measured in Run include building the index keys.
void OpenIndexed(store::TOrvTable& table, const std::string& dir)
{
    table.Table().SetExclusive(true);
    Check(table.OpenShared(dir, "BID.DBF", "CDX"), table.LastError());
    Check(table.Apollo().IndexTag("", store::kTagPS, store::kKeyPS, 0, false, ""), table.Apollo().LastError());
    table.Apollo().GoTop(); // keys are built on first use: use them
}

void Run(int lines, const std::string& root)
{
    const std::string dir = root + "/lines" + std::to_string(lines);
    SampleOptions options;
    options.lines = lines;
    options.parts = 5;
    std::string error;
    Check(WriteSampleProject(dir, options, error), error);
    const std::string file = dir + "/BID.DBF";
    const std::string copy = root + "/copy.dbf";
    const auto size = fs::file_size(file);

    // Baseline: every figure is printed as a ratio to the fastest of 7 cp runs of the same file,
    // each through a shell.
    const double cp = Milliseconds([&] {
        Check(std::system(("cp " + file + " " + copy).c_str()) == 0, "cp failed");
    }, 7);

    // Reset after the sample was written, so the peak read at the end covers the measured
    // operations; the bidctl check runs in its own process and is not part of this figure.
    ResetPeak();
    struct Row {
        const char* name;
        double ms;
    };
    std::vector<Row> rows;

    // Each run opens and closes a table of its own, so every run pays for the open and the index
    // again.
    rows.push_back({"open with the F_PS index built", Milliseconds([&] {
                        store::TOrvTable table;
                        OpenIndexed(table, dir);
                        table.Close();
                    })});

    store::TOrvTable table;
    OpenIndexed(table, dir);
    store::WorkArea& area = table.Table().Area();
    const int fields = static_cast<int>(area.Fields().size());
    // Summed over every field read and printed at the end, giving the scan a result that is used.
    double checksum = 0;
    rows.push_back({"full scan in index order, every field", Milliseconds([&] {
                        for (area.GoTop(); !area.Eof(); area.Skip(1))
                            for (int f = 0; f < fields; ++f) {
                                const auto& d = area.Fields()[static_cast<std::size_t>(f)];
                                if (d.type == 'N')
                                    checksum += area.GetNumber(f);
                                else
                                    checksum += static_cast<double>(area.GetString(f).size());
                            }
                    })});

    const int cost = area.FieldIndex(store::F_COST);
    int pass = 0;
    rows.push_back({"edit and post every record", Milliseconds([&] {
                        // A new value each run (1, 2, 3, ...), so every Post of a run changes the
                        // record it writes.
                        ++pass;
                        for (area.GoTop(); !area.Eof(); area.Skip(1)) {
                            area.Edit();
                            area.SetNumber(cost, pass);
                            area.Post();
                        }
                        area.Commit();
                    })});

    std::uint32_t counted = 0;
    int run = 0;
    // A filter text of its own each run: counts of a filter seen before are kept while the table
    // does not change, and this measures the count itself.
    rows.push_back({"filtered Count (F_PART=\"U3\" and 12th of F_REMK)", Milliseconds([&] {
                        std::string e;
                        const std::string filter = "SubStr(F_REMK,12,1)=\"*\" .and. F_PART=\"U3\" .and. F_SEQ <> -" +
                                                   std::to_string(++run);
                        Check(area.SetFilter(filter, e), e);
                        counted = area.Count();
                    })});
    std::string e;
    // The filter is cleared before the table is closed.
    area.SetFilter("", e);
    table.Close();

    // Pack: a fresh copy with every tenth record marked deleted for each run.
    const std::string packDir = root + "/pack";
    double packMs = 1e300;
    // Five fresh copies; marking records deleted and committing happen outside the timed span,
    // only Pack itself is timed.
    for (int packRun = 0; packRun < 5; ++packRun) {
        fs::remove_all(packDir);
        fs::create_directories(packDir);
        fs::copy_file(file, packDir + "/BID.DBF");
        store::TOrvTable t;
        OpenIndexed(t, packDir);
        store::WorkArea& a = t.Table().Area();
        a.SetOrder(0);
        // Records 1, 11, 21, ... are deleted: 10,000 records lose 1,000.
        for (std::uint32_t r = 1; r <= a.RecCount(); r += 10) {
            a.Go(r);
            a.Delete();
        }
        a.Commit();
        const auto start = std::chrono::steady_clock::now();
        a.Pack();
        const auto stop = std::chrono::steady_clock::now();
        packMs = std::min(packMs, std::chrono::duration<double, std::milli>(stop - start).count());
        t.Close();
    }
    rows.push_back({"pack (10% deleted)", packMs});

    // The start-up check as `bidctl check` runs it (index rebuild, pack, level links, quantities),
    // a process like cp.
    const std::string bidctl = fs::path(g_self).parent_path().string() + "/bidctl";
    // The row appears only when bidctl lies beside this program; it runs on `dir` after the edit
    // pass changed F_COST, and a non-zero exit ends the benchmark.
    if (fs::exists(bidctl)) {
        rows.push_back({"bidctl check (start-up preparation)", Milliseconds([&] {
                            Check(std::system((bidctl + " check " + dir + " > /dev/null").c_str()) == 0, "bidctl check failed");
                        })});
    }
    const long peak = PeakKb();

    std::printf("\n%d lines, BID.DBF %.1f MiB, cp %.2f ms\n", lines, static_cast<double>(size) / 1048576.0, cp);
    for (const Row& r : rows)
        std::printf("  %-52s %9.2f ms  ratio %5.2f\n", r.name, r.ms, r.ms / cp);
    // The file size plus 64 MiB is printed next to the peak as a yardstick.
    std::printf("  peak memory of the measured work: %.1f MiB (file + 64 MiB = %.1f MiB)\n", static_cast<double>(peak) / 1024.0,
                static_cast<double>(size) / 1048576.0 + 64);
    std::printf("  (checksum %.0f, counted %u)\n", checksum, counted);
}

// The calculation of one sub-work of `lines` lines: the first run on an unpriced statement (every
// amount is written) after the prices of every item were entered.
void RunCalculation(int lines, const std::string& root)
{
    const std::string dir = root + "/calc" + std::to_string(lines);
    SampleOptions options;
    options.lines = lines;
    options.parts = 1;
    std::string error;
    Check(WriteSampleProject(dir, options, error), error);
    const std::string file = dir + "/BID.DBF";
    const std::string copy = root + "/copy.dbf";
    const double cp = Milliseconds([&] {
        Check(std::system(("cp " + file + " " + copy).c_str()) == 0, "cp failed");
    }, 7);

    store::TOrvTable table;
    OpenIndexed(table, dir);
    store::WorkArea& area = table.Table().Area();
    const int price = area.FieldIndex(store::F_PRIC);
    const int qty = area.FieldIndex(store::F_QQTY);
    // Only lines with a non-zero quantity get a price, 1000 + (count % 5000): the 1st gets 1000
    // and the 5001st gets 1000 again.
    int priced = 0;
    for (area.GoTop(); !area.Eof(); area.Skip(1))
        if (area.GetNumber(qty) != 0) {
            area.SetNumber(price, 1000 + (priced++ % 5000));
            area.Post();
        }
    area.Commit();
    Check(statement::SetViewFilter(table, "2", "1", "2"), "filter");
    statement::CalculationSettings settings;
    settings.projectType = "2";
    settings.partCode = "1";
    statement::CalculationResult result;
    // Timed once, since the first calculation writes the amounts and a second run would measure
    // the unchanged case, which is timed next as the best of 3.
    const double first = Milliseconds([&] { result = statement::CalculateStatement(table, settings); }, 1);
    Check(result.ok, result.error);
    const double again = Milliseconds([&] { result = statement::CalculateStatement(table, settings); }, 3);
    table.Close();
    std::printf("\none sub-work of %d lines, cp %.2f ms\n", lines, cp);
    std::printf("  %-52s %9.2f ms  ratio %5.2f\n", "calculation, first run (every amount written)", first, first / cp);
    std::printf("  %-52s %9.2f ms  ratio %5.2f\n", "calculation, run again (nothing changes)", again, again / cp);
    std::printf("  (%s)\n", result.message.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    g_self = fs::canonical("/proc/self/exe").string();
    std::vector<int> sizes;
    // atoi gives 0 for an argument that is not a number.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    const auto env = store::InitEnvironment();
    char pattern[] = "/tmp/bench_store-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "mkdtemp failed");
    const std::string root = pattern;
    try {
        for (int lines : sizes)
            Run(lines, root);
        // The calculation runs only for the last size given.
        RunCalculation(sizes.back(), root);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_store: %s\n", ex.what());
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
