// Measures the pre-submission check (bidctl verify) on generated statements against copying the
// same BID.DBF with cp, both timed in this process.
//
//   bench_verify [LINES...]        (default: 100000)
//
// For each size it prints the median of several runs of each in milliseconds and their ratio. The
// statement is priced and calculated first, and its original kept, so the check does all its work:
// every sub-work recomputed, every line checked and compared with the original.
#include "bidctl/SampleProject.h"

#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/model/SafetyCopies.h"
#include "statement/model/SubmissionCheck.h"
#include "store/BidTable.h"
#include "store/MemFile.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the work `runs` times, timing each run with steady_clock, then sorts the times and returns
// the middle one. With the default 7 runs that is index 3 after sorting, so a single slow first
// run does not move the result. `runs` must be at least 1, because an empty vector has no middle
// element.
double MedianMilliseconds(const std::function<void()>& work, int runs = 7)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Any failed step ends the whole process with status 1 after printing the reason. The temporary
// directory under `root` is then left in place, since the `remove_all` at the end of `main` is
// never reached.
void Require(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_verify: %s\n", what.c_str());
        std::exit(1);
    }
}

// Prices every item (F_PRIC := 1000) and calculates every sub-work, as a finished statement is.
void PriceAndCalculate(const std::string& dir)
{
    // The table is opened exclusively because this pass writes prices and calculated amounts. It
    // is closed at the end, before the timed check opens the same file in shared mode.
    store::TOrvTable table;
    Require(table.OpenExclusive(dir, "BID.DBF", "CDX"), "cannot open " + dir);
    store::WorkArea& area = table.Table().Area();
    std::string error;
    Require(area.CreateTag(store::kTagPS, store::kKeyPS, error), error);
    const int price = area.FieldIndex(store::F_PRIC);
    const int ma0 = area.FieldIndex(store::F_MA0);
    std::vector<std::string> parts;
    // The walk collects the distinct sub-work part codes that start with 'U'. A code is added only
    // when it differs from the last one collected, so repeated codes count once only when their
    // lines are adjacent. For example, U1, U1, U2 gives {U1, U2}.
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
        const std::string part = area.GetString(area.FieldIndex(store::F_PART));
        if (part[0] == 'U' && (parts.empty() || parts.back() != part))
            parts.push_back(part);
        // Only item lines whose price is still 0 get 1000 in both F_PRIC and F_MA0. Each changed
        // record is posted as it is written, and everything is committed once after the loop.
        if (statement::ClassifyLine(table) == statement::LineKind::Item && area.GetNumber(price) == 0) {
            area.SetNumber(price, 1000);
            area.SetNumber(ma0, 1000);
            area.Post();
        }
    }
    area.Commit();
    const std::string type = store::ReadMemVar(dir + "/BID.MEM", "CMN_TYPE");
    for (const std::string& part : parts) {
        // A single-work project calculates with an empty code. Otherwise the code is the second
        // character of the part: "U3" gives "3". A part of just "U" gives an empty string rather
        // than an error, because substr at the end position is allowed.
        const std::string code = statement::IsSingleWork(type) ? std::string() : part.substr(1, 1);
        // Each sub-work is selected with view "2" and calculated in turn. Any failed filter or
        // calculation stops the benchmark.
        Require(statement::SetViewFilter(table, "2", code, type), "filter");
        Require(statement::CalculateStatement(table, {type, code, dir + "/BID.MEM", {}}).ok, "calculation");
    }
    table.Close();
}

} // namespace

int main(int argc, char** argv)
{
    // Each argument is read with atoi, so text that is not a number becomes a size of 0 lines.
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000};
    // The process id in the directory name keeps two benchmark runs at the same time from sharing
    // files.
    const fs::path root = fs::temp_directory_path() / ("bench_verify-" + std::to_string(getpid()));
    for (const int lines : sizes) {
        const std::string dir = (root / std::to_string(lines)).string();
        std::string error;
        Require(WriteSampleProject(dir, SampleOptions{2, 5, lines, 7}, error), error);
        // The original is kept before PriceAndCalculate changes prices and amounts, so the check
        // compares against the statement as it was generated.
        Require(statement::KeepOriginal(dir, error), error);
        PriceAndCalculate(dir);
        // The environment lives until the end of this size's iteration and covers both timed
        // phases.
        const auto env = store::InitEnvironment();

        const std::string file = dir + "/BID.DBF";
        const std::string copy = dir + "/copy.dbf";
        // Each cp run also starts a shell, so its time includes process start-up as well as the
        // copy.
        const double cp = MedianMilliseconds([&] {
            Require(std::system(("cp " + file + " " + copy).c_str()) == 0, "cp failed");
        });
        // This is overwritten on every timed run, so the count printed is the one from the last
        // run.
        std::size_t findings = 0;
        const double check = MedianMilliseconds([&] {
            // The table is opened and closed and the tag is created inside each run, so their cost
            // is part of the check time.
            store::TOrvTable table;
            table.Table().SetReadOnly(true);
            Require(table.OpenShared(dir, "BID.DBF", "CDX"), table.LastError());
            std::string tagError;
            Require(table.Table().Area().CreateTag(store::kTagPS, store::kKeyPS, tagError), tagError);
            statement::CheckSettings settings;
            settings.projectType = store::ReadMemVar(dir + "/BID.MEM", "CMN_TYPE");
            settings.memPath = dir + "/BID.MEM";
            settings.originalDir = statement::OriginalDirectory(dir);
            findings = statement::CheckSubmission(table, settings).findings.size();
            table.Close();
        });
        // The size is in MiB (bytes / 1048576) and the ratio is check / cp. For example, cp 2.00
        // ms and check 30.00 ms print "15.00 x cp".
        std::printf("%d lines, BID.DBF %.1f MiB: cp %.2f ms, check %.2f ms (%.2f x cp), %zu findings\n", lines,
                    static_cast<double>(fs::file_size(file)) / 1048576.0, cp, check, check / cp, findings);
    }
    fs::remove_all(root);
    return 0;
}
