/*
 * Tests CheckSubmission, which reads the bid table, its MEM file and an optionally kept original
 * copy. It reports findings, each with a kind, the line's part, sequence and record number, and
 * named figures. Most tests keep an unpriced original first with BuildWithOriginal, build and edit
 * the priced statement, commit, and then compare the sorted kind ids with the expected ones. The
 * report also carries a staleParts set and a bidAmountStale flag. The last test checks that the
 * check leaves both files unchanged byte for byte.
 */
#include "statement/model/SafetyCopies.h"
#include "statement/model/SubmissionCheck.h"

#include "BidFixture.h"

#include "store/BidTable.h"
#include "store/Cp949.h"

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace statement;

namespace {

class SubmissionCheckTest : public BidTableTest {
protected:
    // The settings point at the test directory's MEM file and original folder; withOriginal false
    // passes an empty directory instead.
    CheckReport Check(bool withOriginal = true)
    {
        CheckSettings settings;
        settings.projectType = m_projectType;
        settings.memPath = MemPath();
        settings.originalDir = withOriginal ? OriginalDirectory(m_dir.str()) : std::string();
        return CheckSubmission(m_table, settings);
    }
    // The statement as the authority hands it out (prices only on fixed lines, CMN_IPMT 0) kept as
    // the original, then the statement itself as given.
    void BuildWithOriginal(const std::vector<BidLine>& lines, const std::string& type, const std::string& ipmt)
    {
        // The original has no prices on lines not marked fixed, so only fixed prices can later
        // differ from it. A price entered on an ordinary line is therefore not reported as a
        // changed line.
        std::vector<BidLine> unpriced = lines;
        for (BidLine& l : unpriced)
            if (l.fixed != "*")
                l.pric = l.ma0 = l.la0 = l.eq0 = 0;
        Build(unpriced, type, "0");
        // The kept copy holds the unpriced files. Rebuild then removes them and the priced
        // statement is built in their place. The original folder survives the rebuild.
        TakeOriginal();
        Rebuild();
        Build(lines, type, ipmt);
    }
    void Rebuild()
    {
        // TearDown runs before the DBF, MEM and BID.CDX files are deleted and SetUp runs
        // afterwards, so the next Build starts without a table.
        TearDown();
        std::filesystem::remove(DbfPath());
        std::filesystem::remove(MemPath());
        std::filesystem::remove(m_dir.file("BID.CDX"));
        SetUp();
    }
    void TakeOriginal()
    {
        // Commit writes pending changes to disk before KeepOriginal copies the directory.
        m_table.Table().Commit();
        std::string error;
        ASSERT_TRUE(KeepOriginal(m_dir.str(), error)) << error;
    }
    // Set and SetText move to a 0-based line with GoLine and post a single field straight to the
    // table.
    void Set(std::size_t index, const char* field, double value)
    {
        GoLine(index);
        m_table.Table().SetFloat(field, value);
        m_table.Table().Post();
    }
    void SetText(std::size_t index, const char* field, const std::string& value)
    {
        GoLine(index);
        m_table.Table().SetString(field, value);
        m_table.Table().Post();
    }
};

// Kind ids are sorted so the comparison ignores the order of findings. Repeated kinds are kept, as
// the three near-limit findings show.
std::vector<std::string> Kinds(const CheckReport& report)
{
    std::vector<std::string> kinds;
    for (const Finding& f : report.findings)
        kinds.push_back(FindingKindId(f.kind));
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// A single work as the calculation leaves it: a heading over two priced items, CMN_IPMT 2300.
std::vector<BidLine> Calculated()
{
    // Totals: 2 × 1000 = 2000 and 3 × 100 = 300, so the heading and CMN_IPMT both hold 2300. Part
    // "U " is reported trimmed, as "U".
    return {{.part = "U ", .seq = 1, .level = "1", .cost = 2300, .ma = 2300},
            {.part = "U ", .seq = 2, .level = "2", .qqty = 2, .pric = 1000, .ma0 = 1000, .cost = 2000, .unit = "M3", .ma = 2000},
            {.part = "U ", .seq = 3, .level = "2", .qqty = 3, .pric = 100, .ma0 = 100, .cost = 300, .unit = "M3", .ma = 300}};
}

// before edits the lines and the CMN_IPMT text ahead of the build; after runs on the built table
// once the original is kept. Either one may be null.
struct Case {
    const char* name;
    std::function<void(std::vector<BidLine>&, std::string& ipmt)> before; // the statement as built
    std::function<void()> after;             // edits after the original is kept
    std::vector<std::string> kinds;                                       // sorted
};

} // namespace

// Each kind of finding on the smallest statement that shows it.
TEST_F(SubmissionCheckTest, FindsEachKindOnASmallStatement)
{
    const Case cases[] = {
        {"calculated and unchanged: nothing", nullptr, nullptr, {}},
        {"price entered after F3: heading and bid amount stale",
         [](auto& l, auto&) { l[1].pric = 1500, l[1].ma0 = 1500, l[1].cost = 3000, l[1].ma = 3000; }, nullptr,
         {"stale-bid-amount", "stale-heading"}},
        {"an item's amount differs from quantity times price",
         [](auto& l, auto&) { l[1].cost = 1999; }, nullptr, {"stale-line"}},
        {"an item without a price",
         [](auto& l, auto& ipmt) { l[2].pric = l[2].ma0 = l[2].cost = l[2].ma = 0, l[0].cost = l[0].ma = 2000, ipmt = "2000"; },
         nullptr, {"missing-price"}},
        {"a negative price",
         [](auto& l, auto& ipmt) { l[2].pric = l[2].ma0 = -100, l[2].cost = l[2].ma = -300, l[0].cost = l[0].ma = 1700, ipmt = "1700"; },
         nullptr, {"negative-price"}},
        {"lines under a level-0 heading reach no total",
         [](auto& l, auto& ipmt) {
             l = {{.part = "U ", .seq = 1, .level = "1"},
                  {.part = "U ", .seq = 2, .level = "0"},
                  {.part = "U ", .seq = 3, .level = "2", .qqty = 2, .pric = 1000, .ma0 = 1000, .cost = 2000, .ma = 2000}};
             ipmt = "0";
         },
         nullptr, {"dropped-amount"}},
        {"amount near one trillion won",
         [](auto& l, auto& ipmt) {
             // 995,000,000,000 on one item plus 300 on the other puts 995,000,000,300 on the
             // heading and CMN_IPMT, and near-limit is reported three times.
             l[1].qqty = 1, l[1].pric = l[1].ma0 = 995000000000.0, l[1].cost = l[1].ma = 995000000000.0;
             l[0].cost = l[0].ma = 995000000300.0, ipmt = "995000000300";
         },
         nullptr, {"near-limit", "near-limit", "near-limit"}},
        {"F_COST far from its three shares",
         [](auto& l, auto&) { l[1].ma = 1000, l[1].la = 500; }, nullptr, {"cost-split", "stale-line"}},
        {"quantity changed by another program",
         nullptr, [this] { Set(1, store::F_QQTY, 2.5); },
         {"line-changed", "stale-bid-amount", "stale-heading", "stale-line"}},
        {"description and 규격 changed", nullptr,
         [this] {
             SetText(2, store::F_DES, cp949::Literal("다른 명칭"));
             SetText(2, store::F_SIZE, "D100");
         },
         {"line-changed"}},
        {"line removed", nullptr,
         [this] {
             GoLine(2);
             m_table.Table().Delete();
             Set(0, store::F_COST, 2000);
             Set(0, store::F_MA, 2000);
         },
         {"line-removed", "stale-bid-amount"}},
        {"line added", nullptr,
         [this] {
             store::RecordSet& r = m_table.Table();
             // The appended line gets a part, a sequence and levels, but no price or quantity
             // fields are set. Only line-added is expected.
             r.Append();
             r.SetString(store::F_PART, "U ");
             r.SetFloat(store::F_SEQ, 4);
             r.SetString(store::F_LVL, "2");
             r.SetString(store::F_NLVL, "2");
             r.Post();
         },
         {"line-added"}},
        {"fixed price changed", [](auto& l, auto&) { l[2].fixed = "*"; },
         [this] {
             Set(2, store::F_PRIC, 120);
             Set(2, store::F_MA0, 120);
             Set(2, store::F_COST, 360);
             Set(2, store::F_MA, 360);
         },
         {"line-changed", "stale-bid-amount", "stale-heading"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rebuild();
        // Rebuild keeps the original folder, so it is removed here to start each case without one.
        std::filesystem::remove_all(m_dir.path() / kOriginalFolder);
        std::vector<BidLine> lines = Calculated();
        std::string ipmt = "2300";
        if (c.before)
            c.before(lines, ipmt);
        BuildWithOriginal(lines, "1", ipmt);
        if (c.after)
            c.after();
        // Edits are committed before CheckSubmission runs.
        m_table.Table().Commit();
        const CheckReport report = Check();
        std::vector<std::string> expected = c.kinds;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Kinds(report), expected);
    }
}

TEST_F(SubmissionCheckTest, NamesTheLineAndTheFiguresOfAStaleAmount)
{
    std::vector<BidLine> lines = Calculated();
    // The stored amount should be 2 × 1000 = 2000. Storing 1999 gives one stale-line finding whose
    // two figures show both amounts with thousands separators.
    lines[1].cost = 1999;
    BuildWithOriginal(lines, "1", "2300");
    const CheckReport report = Check();
    ASSERT_EQ(report.findings.size(), 1u);
    const Finding& f = report.findings[0];
    EXPECT_EQ(f.part, "U");
    EXPECT_EQ(f.seq, 2);
    EXPECT_EQ(f.recno, 2u);
    ASSERT_EQ(f.figures.size(), 2u);
    EXPECT_EQ(f.figures[0].name, "F_COST 저장");
    EXPECT_EQ(f.figures[0].value, "1,999");
    EXPECT_EQ(f.figures[1].value, "2,000");
    EXPECT_EQ(report.staleParts, std::set<std::string>{"U"});
}

TEST_F(SubmissionCheckTest, CompoundWorksCompareTheSummaryLineAndTheBidAmount)
{
    // T1 holds 2000 while U1 comes to 2300; CMN_IPMT holds the sum of the summary lines.
    BuildWithOriginal({{.part = "T1", .seq = 1, .level = "1", .qqty = 1, .cost = 2000, .ma = 2000},
           {.part = "U1", .seq = 1, .level = "1", .cost = 2300, .ma = 2300},
           {.part = "U1", .seq = 2, .level = "2", .qqty = 2, .pric = 1000, .ma0 = 1000, .cost = 2000, .ma = 2000},
           {.part = "U1", .seq = 3, .level = "2", .qqty = 3, .pric = 100, .ma0 = 100, .cost = 300, .ma = 300}},
          "2", "2000");
    const CheckReport report = Check();
    // CMN_IPMT matches the summary lines but not the total F3 would store.
    EXPECT_EQ(Kinds(report), (std::vector<std::string>{"stale-bid-amount", "stale-subwork"}));
    // The first finding is on the summary line T1, while staleParts names U1, the sub-work whose
    // total disagrees. The other finding's third figure is U1's 2,300.
    EXPECT_EQ(report.findings[0].part, "T1");
    EXPECT_EQ(report.staleParts, std::set<std::string>{"U1"});
    EXPECT_TRUE(report.bidAmountStale);
    ASSERT_EQ(report.findings[1].figures.size(), 3u);
    EXPECT_EQ(report.findings[1].figures[2].value, "2,300");
}

TEST_F(SubmissionCheckTest, SaysWhenThereIsNoOriginalAndWhenItWasTakenLate)
{
    std::vector<BidLine> lines = Calculated();
    // Built without BuildWithOriginal, so no original folder exists yet.
    Build(lines, "1", "2300");
    EXPECT_EQ(Kinds(Check()), (std::vector<std::string>{"original-missing"}));
    // The first sight of these files already had prices: not what the authority handed out.
    TakeOriginal();
    EXPECT_EQ(Kinds(Check()), (std::vector<std::string>{"original-late"}));
}

TEST_F(SubmissionCheckTest, ReadsWithoutWriting)
{
    std::vector<BidLine> lines = Calculated();
    lines[1].cost = 1999;
    // CMN_IPMT "1" and a stale amount give the check findings to make.
    BuildWithOriginal(lines, "1", "1");
    const std::string dbf = ReadFileBytes(DbfPath());
    const std::string mem = ReadFileBytes(MemPath());
    Check();
    // The table is closed before the bytes are read again.
    m_table.Close();
    EXPECT_EQ(ReadFileBytes(DbfPath()), dbf);
    EXPECT_EQ(ReadFileBytes(MemPath()), mem);
}
