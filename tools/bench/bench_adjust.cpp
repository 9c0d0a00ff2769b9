// Measures the landing on a target bid amount on generated, priced statements against copying the
// same BID.DBF with cp.
//
//   bench_adjust [LINES...]        (default: 10000 100000)
//
// For each size: the best of a few runs of the proposal alone (the search and its proof by the
// calculation, nothing written) and of the whole adjustment (proposal, backup copy, prices
// written, the calculation of every sub-work), each on a fresh copy of the project, in
// milliseconds and as a ratio to the best cp of the file.
#include "bidctl/SamplePrices.h"
#include "bidctl/SampleProject.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "statement/model/SafetyCopies.h"
#include "statement/model/TargetAdjust.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Any failure prints its reason to stderr and ends the benchmark with status 1.
void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_adjust: %s\n", what.c_str());
        std::exit(1);
    }
}

// Elapsed milliseconds on the steady clock, so changes to the wall clock do not affect timings.
double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Prepares the project without progress output. Anything other than Ready stops the benchmark.
void Open(app::BidData& data, const std::string& dir)
{
    app::NoProgress progress;
    Check(app::PrepareProject(data, dir, progress, nullptr) == app::PrepareResult::Ready, "project not ready");
}

void Run(int lines, const std::string& root)
{
    const std::string base = root + "/lines" + std::to_string(lines);
    SampleOptions options;
    options.lines = lines;
    options.parts = 5;
    // The same seed drives both generation and pricing, so each size produces the same project
    // every time.
    options.seed = 11;
    std::string error;
    Check(WriteSampleProject(base, options, error), error);
    {
        app::BidData data;
        Open(data, base);
        Check(PriceSampleProject(data, options.seed, error), error);
    }
    const std::string file = base + "/BID.DBF";
    // Starting at 1e300 lets the first timing replace it. Only the best of 7 copies is kept.
    double cp = 1e300;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Check(std::system(("cp " + file + " " + root + "/copy.dbf").c_str()) == 0, "cp failed");
        cp = std::min(cp, Ms(start));
    }

    double propose = 1e300;
    double whole = 1e300;
    int changed = 0;
    for (int run = 0; run < 4; ++run) {
        const std::string dir = root + "/run" + std::to_string(run);
        // Each run works on its own fresh copy of the priced base, because the adjustment writes
        // prices.
        fs::remove_all(dir);
        fs::copy(base, dir);
        app::BidData data;
        Open(data, dir);
        store::TOrvTable& table = *data.table;
        const std::string mem = store::ResolvePath(data.dataDir, app::kBidMemName);
        const statement::AdjustScope scope;
        long double present = 0;
        Check(statement::PresentTotal(table, data.projectType, scope, present, error), error);
        // Odd runs aim 8.7% above the present total and even runs 8.7% below, rounded up. For
        // example, 1000 gives 1087 or 913.
        const long double target = std::ceil(present * (run % 2 ? 1.087L : 0.913L));

        const auto start = std::chrono::steady_clock::now();
        const statement::AdjustProposal proposal =
            statement::ProposeTargetAdjust(table, data.projectType, target, scope);
        const double proposed = Ms(start);
        Check(proposal.error.empty() && proposal.reached, "target not reached: " + proposal.error);
        const statement::AdjustResult result = statement::ApplyTargetAdjust(
            table, mem, proposal.plan,
            [&](std::string& e) { return statement::TakeBackup(data.dataDir, e); });
        // This is measured from the same start as the proposal, so the whole figure includes the
        // proposal time.
        const double all = Ms(start);
        // The written total must equal the target exactly, not just come close.
        Check(result.ok && result.total == target, "adjustment failed: " + result.error);
        propose = std::min(propose, proposed);
        whole = std::min(whole, all);
        // Records the plan's change count from the most recent run.
        changed = static_cast<int>(proposal.plan.changes.size());
        table.Close();
        fs::remove_all(dir);
    }
    std::printf("\n%d lines, BID.DBF %.1f MiB, cp %.2f ms, %d prices changed\n", lines,
                static_cast<double>(fs::file_size(file)) / 1048576.0, cp, changed);
    std::printf("  %-52s %9.2f ms  ratio %5.2f\n", "proposal (search and proof, nothing written)", propose, propose / cp);
    std::printf("  %-52s %9.2f ms  ratio %5.2f\n", "whole adjustment (backup, prices, calculations)", whole, whole / cp);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    // atoi turns a non-numeric argument into 0 lines.
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};
    char pattern[] = "/tmp/bench_adjust-XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer, so pattern then holds the created directory's
    // name.
    Check(mkdtemp(pattern) != nullptr, "no temporary directory");
    const std::string root = pattern;
    for (int lines : sizes)
        Run(lines, root);
    fs::remove_all(root);
    return 0;
}
