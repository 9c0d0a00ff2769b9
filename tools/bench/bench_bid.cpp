// Measures the whole-statement operations against copying the same BID.DBF, on generated
// statements of several sizes, each stored in statement order and shuffled.
//
//   bench_bid [--runs R] [LINES...]        (default: 5 runs, 100000 1000000 lines)
//
// For each size and physical order it prints one table: per operation the median wall-clock time
// and its spread (fastest and slowest run) over R runs, the median CPU time, both ratios to the
// copy, the peak memory above the file size and the bytes written. The copy is timed in this
// process with the read and write calls cp makes (128 KiB at a time). The bidctl commands run as
// processes of their own, as a user runs them; their peak memory and bytes written are the
// kernel's accounting of that process. The report work table and find run in this process on a
// statement prepared beforehand.
//
// The statements are generated compound projects of five sub-works and single works of all the
// lines, every item priced and the next-level column empty, so that the check links every line
// and the first calculation writes every amount.
#include "bidctl/SampleProject.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "reports/model/WorkTables.h"
#include "statement/model/FindMatch.h"
#include "statement/model/LineKind.h"
#include "store/BidTable.h"
#include "store/StoreError.h"
#include "store/TOrvTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string g_bidctl;
int g_runs = 5;

void Check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_bid: %s\n", what.c_str());
        std::exit(1);
    }
}

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One run of an operation.
struct Sample {
    double wall = 0;   // ms
    double cpu = 0;    // ms, user + system
    long peakKb = 0;   // peak resident memory
    long long written = 0; // bytes handed to write calls
};

// The copy as cp makes it: reads and writes of 128 KiB into a new file.
Sample CopyFile(const std::string& from, const std::string& to)
{
    static std::vector<char> buffer(128 * 1024);
    Sample s;
    const double wall = Now();
    const double cpu = CpuNow();
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(in >= 0 && out >= 0, "copy: cannot open");
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        Check(n >= 0, "copy: read failed");
        if (n == 0)
            break;
        Check(write(out, buffer.data(), static_cast<std::size_t>(n)) == n, "copy: write failed");
        s.written += n;
    }
    close(in);
    Check(close(out) == 0, "copy: close failed");
    s.wall = Now() - wall;
    s.cpu = CpuNow() - cpu;
    return s;
}

long long WcharOf(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value)
        if (name == "wchar:")
            return value;
    return -1;
}

// The bidctl processes are started by a small launcher process forked before this one grows: a
// process's peak memory counts the memory of the process it was started from, up to its exec.
struct Launcher {
    int requests = -1; // command lines to the launcher
    int answers = -1;  // samples back
};
Launcher g_launcher;

// Runs in the launcher: starts bidctl with `args`, its output thrown away; the figures are those
// of that process.
Sample Launch(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Sample s;
    const double wall = Now();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return Sample{-1, 0, 0, 0};
    siginfo_t info{};
    // The process is left unreaped until its write count is read.
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    s.wall = Now() - wall;
    s.written = WcharOf(pid);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        s.wall = -1;
    s.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    s.peakKb = usage.ru_maxrss;
    return s;
}

void StartLauncher()
{
    int requests[2];
    int answers[2];
    Check(pipe(requests) == 0 && pipe(answers) == 0, "pipe failed");
    const pid_t pid = fork();
    Check(pid >= 0, "fork failed");
    if (pid == 0) {
        close(requests[1]);
        close(answers[0]);
        FILE* in = fdopen(requests[0], "r");
        char line[4096];
        // One command a line, its words separated by tabs.
        while (std::fgets(line, sizeof line, in)) {
            std::vector<std::string> words;
            std::string word;
            for (const char* c = line; *c && *c != '\n'; ++c) {
                if (*c == '\t') {
                    words.push_back(word);
                    word.clear();
                } else {
                    word += *c;
                }
            }
            words.push_back(word);
            const Sample s = Launch(words);
            if (write(answers[1], &s, sizeof s) != static_cast<ssize_t>(sizeof s))
                _exit(1);
        }
        _exit(0);
    }
    close(requests[0]);
    close(answers[1]);
    g_launcher.requests = requests[1];
    g_launcher.answers = answers[0];
}

Sample RunBidctl(const std::vector<std::string>& args)
{
    std::string line = g_bidctl;
    for (const std::string& a : args)
        line += "\t" + a;
    line += "\n";
    Check(write(g_launcher.requests, line.data(), line.size()) == static_cast<ssize_t>(line.size()), "launcher gone");
    Sample s;
    Check(read(g_launcher.answers, &s, sizeof s) == static_cast<ssize_t>(sizeof s), "launcher gone");
    Check(s.wall >= 0, "bidctl " + args.front() + " failed on " + args.at(1));
    return s;
}

long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long long SelfWchar()
{
    return WcharOf(getpid());
}

// Runs `work` in this process: wall and CPU time, the process's peak memory since the last reset
// (the statement held open counts) and the bytes written.
Sample RunHere(const std::function<void()>& work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    Sample s;
    const long long written = SelfWchar();
    const double wall = Now();
    const double cpu = CpuNow();
    work();
    s.cpu = CpuNow() - cpu;
    s.wall = Now() - wall;
    s.peakKb = PeakKb();
    s.written = SelfWchar() - written;
    return s;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Row {
    std::string name;
    std::vector<Sample> samples;
};

void PrintTable(const std::string& title, std::uintmax_t fileSize, const std::vector<Sample>& copies,
                const std::vector<Row>& rows)
{
    auto walls = [](const std::vector<Sample>& s) {
        std::vector<double> v;
        for (const Sample& x : s)
            v.push_back(x.wall);
        return v;
    };
    auto cpus = [](const std::vector<Sample>& s) {
        std::vector<double> v;
        for (const Sample& x : s)
            v.push_back(x.cpu);
        return v;
    };
    const double cpWall = Median(walls(copies));
    const double cpCpu = Median(cpus(copies));
    const double fileMiB = static_cast<double>(fileSize) / 1048576.0;
    std::printf("\n%s: BID.DBF %.1f MiB, %zu runs each\n", title.c_str(), fileMiB, copies.size());
    std::printf("| operation | median ms | spread ms | CPU ms | ratio to cp (CPU) | peak − file MiB | written / file |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    auto line = [&](const std::string& name, const std::vector<Sample>& s) {
        const std::vector<double> w = walls(s);
        const double wall = Median(w);
        const double cpu = Median(cpus(s));
        long peak = 0;
        long long written = 0;
        for (const Sample& x : s) {
            peak = std::max(peak, x.peakKb);
            written = std::max(written, x.written);
        }
        char peakText[32] = "—";
        if (peak > 0)
            std::snprintf(peakText, sizeof peakText, "%+.1f", static_cast<double>(peak) / 1024.0 - fileMiB);
        std::printf("| %s | %.1f | %.1f–%.1f | %.1f | %.2f× (%.2f) | %s | %.2f |\n", name.c_str(), wall,
                    *std::min_element(w.begin(), w.end()), *std::max_element(w.begin(), w.end()), cpu,
                    wall / cpWall, cpu / cpCpu, peakText, static_cast<double>(written) / static_cast<double>(fileSize));
    };
    line("cp BID.DBF (in process)", copies);
    for (const Row& r : rows)
        line(r.name, r.samples);
}

// Every item priced, the next-level column emptied; then, when asked, the records stored in a
// shuffled order (the statement order, by part and sequence number, is unchanged).
void PrepareBase(const std::string& dir, bool shuffled)
{
    {
        const auto env = store::InitEnvironment();
        store::TOrvTable table;
        table.Table().SetExclusive(true);
        Check(table.OpenShared(dir, "BID.DBF", "CDX"), table.LastError());
        store::WorkArea& area = table.Table().Area();
        area.SetOrder(0);
        const int price = area.FieldIndex(store::F_PRIC);
        const int qty = area.FieldIndex(store::F_QQTY);
        const int nlvl = area.FieldIndex(store::F_NLVL);
        const int fixed = area.FieldIndex(store::F_3SW);
        int priced = 0;
        for (area.GoTop(); !area.Eof(); area.Skip(1)) {
            area.SetString(nlvl, "");
            if (area.GetNumber(qty) != 0 && area.FieldBytes(fixed).find('*') == std::string_view::npos)
                area.SetNumber(price, 1000 + (priced++ % 5000));
            area.Post();
        }
        table.Close();
    }
    fs::remove(dir + "/BID.CDX");
    if (!shuffled)
        return;
    const std::string path = dir + "/BID.DBF";
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto le = [&](std::size_t at, int n) {
        std::size_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v * 256 + static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const std::size_t count = le(4, 4);
    const std::size_t header = le(8, 2);
    const std::size_t length = le(10, 2);
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    std::string out = bytes.substr(0, header);
    out.reserve(bytes.size());
    for (std::size_t r : order)
        out.append(bytes, header + r * length, length);
    out.append(bytes, header + count * length, std::string::npos);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

void FreshCopy(const std::string& base, const std::string& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(base + "/BID.DBF", dir + "/BID.DBF");
    fs::copy_file(base + "/BID.MEM", dir + "/BID.MEM");
}

void RunSize(int lines, bool shuffled, const std::string& root)
{
    const std::string order = shuffled ? "shuffled" : "sorted";
    const std::string compound = root + "/c" + std::to_string(lines) + order;
    const std::string single = root + "/s" + std::to_string(lines) + order;
    std::string error;
    SampleOptions options;
    options.lines = lines;
    options.parts = 5;
    Check(WriteSampleProject(compound, options, error), error);
    PrepareBase(compound, shuffled);
    options.type = 1;
    options.lines = std::min(lines, 990000); // a single work holds at most 999,999 lines
    Check(WriteSampleProject(single, options, error), error);
    PrepareBase(single, shuffled);
    const auto size = fs::file_size(compound + "/BID.DBF");

    const std::string work = root + "/work";
    std::vector<Sample> copies;
    std::vector<Row> rows{{"bidctl check, first run", {}},
                          {"bidctl check, again", {}},
                          {"bidctl calc, one sub-work, first run", {}},
                          {"bidctl calc, one sub-work, again", {}},
                          {"bidctl calc, single work of all lines, first run", {}},
                          {"bidctl calc, single work, again", {}},
                          {"report work table, kind 2, one sub-work", {}},
                          {"find, 공사내역 of a single work (model)", {}}};
    for (int run = 0; run < g_runs; ++run) {
        copies.push_back(CopyFile(compound + "/BID.DBF", root + "/copy.dbf"));
        fs::remove(root + "/copy.dbf");

        FreshCopy(compound, work);
        rows[0].samples.push_back(RunBidctl({"check", work}));
        rows[1].samples.push_back(RunBidctl({"check", work}));
        FreshCopy(compound, work);
        rows[2].samples.push_back(RunBidctl({"calc", work, "--part", "1"}));
        rows[3].samples.push_back(RunBidctl({"calc", work, "--part", "1"}));
        FreshCopy(single, work);
        rows[4].samples.push_back(RunBidctl({"calc", work}));
        rows[5].samples.push_back(RunBidctl({"calc", work}));

        {
            // The statement as the window holds it: prepared, the single work's 공사내역 on screen.
            app::BidData data;
            app::NoProgress progress;
            Check(app::PrepareProject(data, work, progress, nullptr) == app::PrepareResult::Ready, "preparation failed");
            store::TOrvTable& table = *data.table;
            Check(statement::SetViewFilter(table, "3", "", data.projectType), "filter");
            std::size_t found = 0;
            const std::string search = "\xC3\xB6\xB1\xD9"; // 철근
            rows[7].samples.push_back(RunHere([&] { found = statement::MatchingLines(table, search).size(); }));
            Check(found > 0, "find found nothing");
            table.Close();
        }
        {
            FreshCopy(compound, work);
            app::BidData data;
            app::NoProgress progress;
            Check(app::PrepareProject(data, work, progress, nullptr) == app::PrepareResult::Ready, "preparation failed");
            store::TOrvTable& table = *data.table;
            Check(statement::SetViewFilter(table, "1", "", data.projectType), "filter");
            std::string e;
            table.Table().Area().SetFilter("", e);
            reports::ReportState state;
            state.projectType = data.projectType;
            bool built = false;
            rows[6].samples.push_back(RunHere([&] {
                built = reports::CreateWorkTable(reports::kBidStatement, "BidRpt3", work, 1, state, table);
            }));
            Check(built, "report work table failed");
            table.Close();
        }
    }
    PrintTable(std::to_string(lines) + " lines, " + order, size, copies, rows);
    std::fflush(stdout);
    fs::remove_all(compound);
    fs::remove_all(single);
    fs::remove_all(work);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            g_runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {100000, 1000000};
    g_bidctl = (fs::canonical("/proc/self/exe").parent_path() / "bidctl").string();
    Check(fs::exists(g_bidctl), g_bidctl + " is missing: build the bidctl target");
    StartLauncher();
    char pattern[] = "/tmp/bench_bid-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "mkdtemp failed");
    const std::string root = pattern;
    try {
        for (int lines : sizes)
            for (bool shuffled : {false, true})
                RunSize(lines, shuffled, root);
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "bench_bid: %s\n", ex.what());
        fs::remove_all(root);
        return 1;
    }
    fs::remove_all(root);
    return 0;
}
