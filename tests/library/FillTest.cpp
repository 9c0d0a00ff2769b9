// Priced projects recorded, a fresh one filled from them, on both back ends; and two bidctl
// recordings into one library at the same time.
#include "LibraryFixture.h"

#include "app/model/BidData.h"
#include "app/model/ProgressSink.h"
#include "app/model/StartUp.h"
#include "library/PriceLibrary.h"
#include "library/StatementPrices.h"
#include "statement/model/PriceMatch.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using library::Backend;

// What `bidctl library add` does.
std::size_t RecordProject(library::PriceLibrary& priceLibrary, const std::string& dir)
{
    app::BidData data;
    app::NoProgress progress;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_EQ(app::PrepareProject(data, dir, progress, nullptr), app::PrepareResult::Ready);
    std::vector<library::LibraryEntry> entries;
    std::string error;
    // Gathers the priced lines of the opened project into entries; these lines, not the whole
    // statement, are what the library stores.
    EXPECT_TRUE(library::CollectPricedLines(*data.table, entries, error)) << error;
    // The table is closed before recording. Record then works from the project data read out of
    // BID.MEM and the collected entries.
    data.table->Close();
    EXPECT_TRUE(priceLibrary.Record(library::ReadLibraryProject(store::ResolvePath(dir, "BID.MEM")), entries))
        << priceLibrary.ErrorString();
    // The count of priced lines collected, which callers compare with a threshold or with the
    // library's own entry count.
    return entries.size();
}

// Runs once per back end. Each test gets an empty library in its own temporary directory.
class FillTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        std::string socketDir;
        // Only the PostgreSQL run is skipped when the cluster is absent; SQLite always runs.
        if (GetParam() == Backend::Postgres && !libtest::PostgresAvailable(socketDir))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through ctest)";
        // m_config is kept so that ConcurrentAddTest can pass the same library to the bidctl
        // command line.
        m_config = libtest::FreshLibrary(GetParam(), m_dir);
        // A fatal failure in SetUp stops gtest from running the test body.
        ASSERT_TRUE(m_library.Open(m_config)) << m_library.ErrorString();
    }

    // Declared before m_library, so it is destroyed after it (members are destroyed in reverse
    // order) and the library is gone before the directory is removed.
    TempDir m_dir;
    library::LibraryConfig m_config;
    library::PriceLibrary m_library;
};

TEST_P(FillTest, TwoPricedProjectsFillAFreshOne)
{
    const std::string a = m_dir.file("a");
    const std::string b = m_dir.file("b");
    const std::string c = m_dir.file("c");
    libtest::WriteProject(a, 1, "가나시 종합복지관 신축공사", "2026-1001");
    libtest::WriteProject(b, 2, "다라군 청사 증축공사", "2026-1002");
    libtest::WriteProject(c, 3, "마바시 도서관 신축공사", "2026-1003");
    // b is priced 70 above a on every key they share (PriceFor adds the offset to material only).
    // With two prices, the lower one, the median, is therefore always a's.
    const std::map<std::string, libtest::Priced> pricesA = libtest::PriceProject(a, 0);
    const std::map<std::string, libtest::Priced> pricesB = libtest::PriceProject(b, 70);
    // Recording order matters: b is recorded second, so it counts as the newer project that
    // supplies the latest price.
    ASSERT_GT(RecordProject(m_library, a), 10u);
    ASSERT_GT(RecordProject(m_library, b), 10u);

    app::BidData data;
    app::NoProgress progress;
    // c is opened but never priced, so all of its priceable lines are candidates for the fill.
    ASSERT_EQ(app::PrepareProject(data, c, progress, nullptr), app::PrepareResult::Ready);
    store::TOrvTable& table = *data.table;
    std::vector<library::FillLine> unpriced;
    std::string error;
    ASSERT_TRUE(library::CollectUnpricedLines(table, unpriced, error));
    std::vector<library::FillProposal> proposals;
    ASSERT_TRUE(library::ProposeFill(table, m_library, 5, proposals, error)) << error;

    // One proposal for every unpriced line whose key either project priced, in statement order.
    std::size_t expected = 0;
    // Counts keys priced by both projects; only those exercise the two-price case.
    std::size_t known = 0;
    for (const library::FillLine& line : unpriced) {
        const bool inA = pricesA.count(line.key) > 0;
        const bool inB = pricesB.count(line.key) > 0;
        if (!inA && !inB)
            continue;
        known += inA && inB ? 1 : 0;
        ASSERT_LT(expected, proposals.size());
        // Proposals are consumed strictly in order, so a missing, extra or reordered proposal
        // makes a recno check fail.
        const library::FillProposal& p = proposals[expected++];
        EXPECT_EQ(p.line.recno, line.recno);
        // The newer project gives the latest price; with two prices the median is the lower one.
        const libtest::Priced& latest = inB ? pricesB.at(line.key) : pricesA.at(line.key);
        // Worked example: a gives 1500 and b gives 1570, so latest is 1570 from b, median is 1500
        // from a, low is 1500 and high is 1570.
        const libtest::Priced& median = inA ? pricesA.at(line.key) : pricesB.at(line.key);
        EXPECT_EQ(p.latest.price, latest.price) << line.name;
        EXPECT_EQ(p.latest.labour, latest.labour) << line.name;
        EXPECT_EQ(p.latest.project, inB ? "다라군 청사 증축공사" : "가나시 종합복지관 신축공사");
        EXPECT_EQ(p.median.price, median.price) << line.name;
        EXPECT_EQ(p.median.project, inA ? "가나시 종합복지관 신축공사" : "다라군 청사 증축공사");
        EXPECT_EQ(p.low, std::min(latest.price, median.price));
        EXPECT_EQ(p.high, std::max(latest.price, median.price));
        EXPECT_EQ(p.projects.size(), inA && inB ? 2u : 1u);
    }
    // No proposals may remain beyond those matched to a key of a or b.
    EXPECT_EQ(proposals.size(), expected);
    ASSERT_GT(known, 3u) << "the sample projects share too few items to show the fill";

    // Nothing is written until applied.
    std::vector<library::FillLine> still;
    ASSERT_TRUE(library::CollectUnpricedLines(table, still, error));
    // ProposeFill only reads: c still has exactly as many unpriced lines.
    EXPECT_EQ(still.size(), unpriced.size());

    // The review list: one matched, ticked proposal per line with "최근" and "중앙값"; median on
    // every other line, the first line left out.
    statement::ReviewList review = library::FillReview(proposals, library::FillChoice::Latest);
    ASSERT_EQ(review.proposals.size(), proposals.size());
    std::map<std::uint32_t, const library::PriceOffer*> chosen;
    for (std::size_t i = 0; i < review.proposals.size(); ++i) {
        statement::PriceProposal& r = review.proposals[i];
        const library::FillProposal& p = proposals[i];
        ASSERT_EQ(r.recno, p.line.recno);
        EXPECT_EQ(r.status, statement::ProposalStatus::Matched);
        EXPECT_TRUE(r.ticked);
        ASSERT_EQ(r.alternatives.size(), 2u);
        EXPECT_EQ(r.alternatives[0].label, library::kLatestLabel);
        EXPECT_EQ(r.alternatives[1].label, library::kMedianLabel);
        EXPECT_EQ(r.chosen, 0u);
        EXPECT_EQ(static_cast<std::int64_t>(r.alternatives[0].Total()), p.latest.price);
        EXPECT_EQ(static_cast<std::int64_t>(r.alternatives[1].Total()), p.median.price);
        EXPECT_NE(r.source.find(p.latest.project), std::string::npos) << r.source;
        // Even rows keep the latest price and odd rows switch to the median; row 0 is unticked and
        // must not be written.
        r.chosen = i % 2;
        r.ticked = i != 0;
        // Records what each line should hold after applying; nullptr marks the unticked line,
        // whose price fields must stay zero.
        chosen[r.recno] = r.ticked ? (i % 2 ? &p.median : &p.latest) : nullptr;
    }
    const statement::ApplyResult result = statement::ApplyProposals(table, review);
    EXPECT_TRUE(result.ok);
    // Every proposal but the unticked first one is written.
    EXPECT_EQ(result.written, proposals.size() - 1);
    store::RecordSet& t = table.Table();
    for (const auto& [recno, offer] : chosen) {
        // Positions the record set on the line before reading its fields.
        t.Area().Go(recno);
        EXPECT_EQ(t.GetFloat(store::F_PRIC), offer ? static_cast<double>(offer->price) : 0.0) << recno;
        EXPECT_EQ(t.GetFloat(store::F_LA0), offer ? static_cast<double>(offer->labour) : 0.0) << recno;
        EXPECT_EQ(t.GetFloat(store::F_EQ0), offer ? static_cast<double>(offer->expense) : 0.0) << recno;
        if (offer) {
            // The cost field is only checked to be non-zero on written lines, showing that
            // applying the price also filled it in.
            EXPECT_NE(t.GetFloat(store::F_COST), 0.0) << recno;
        }
    }
    // Choosing for all: every line on its median.
    review = library::FillReview(proposals, library::FillChoice::Median);
    for (const statement::PriceProposal& r : review.proposals)
        EXPECT_EQ(r.Chosen()->label, library::kMedianLabel);
    // A second fill offers the skipped line only.
    ASSERT_TRUE(library::ProposeFill(table, m_library, 5, proposals, error)) << error;
    ASSERT_EQ(proposals.size(), 1u);
    table.Close();
}

// Instantiates the suite for both back ends; BackendName gives the readable parameter names.
INSTANTIATE_TEST_SUITE_P(Backends, FillTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& param) { return libtest::BackendName(param.param); });

// Reuses FillTest's fresh library but drives it through the bidctl executable at BIDCTL_PATH, as
// separate processes.
class ConcurrentAddTest : public FillTest {
protected:
    QStringList LibraryArgs() const
    {
        // The arguments mirror m_config: a file path for SQLite, or host, port, database and user
        // for PostgreSQL.
        if (m_config.backend == Backend::Sqlite)
            return {"--sqlite", QString::fromStdString(m_config.sqlitePath)};
        return {"--pg-host", QString::fromStdString(m_config.host), "--pg-port", QString::number(m_config.port),
                "--pg-db",   QString::fromStdString(m_config.database), "--pg-user", QString::fromStdString(m_config.user)};
    }
    // Starts `bidctl library add` on each directory at once and waits for all of them.
    void AddAtOnce(const std::vector<std::string>& dirs)
    {
        // Every process is started before any is waited on, so the recordings run at the same
        // time.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const std::string& dir : dirs) {
            auto run = std::make_unique<QProcess>();
            run->start(QStringLiteral(BIDCTL_PATH),
                       QStringList{"library", "add", QString::fromStdString(dir)} + LibraryArgs());
            runs.push_back(std::move(run));
        }
        for (auto& run : runs) {
            // Waits up to 120 seconds per process. A timeout ends the helper through ASSERT.
            ASSERT_TRUE(run->waitForFinished(120000));
            EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
            // On a non-zero exit, the process's error output is shown with the failure.
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
        }
    }
};

TEST_P(ConcurrentAddTest, TwoRecordingsAtTheSameTimeBothLandWhole)
{
    const std::string a = m_dir.file("a");
    const std::string b = m_dir.file("b");
    // 3000 lines each, against the default of 80, so each recording carries far more entries.
    libtest::WriteProject(a, 11, "가 공사", "2026-2001", 3000);
    libtest::WriteProject(b, 12, "나 공사", "2026-2002", 3000);
    // The returned prices are not needed; this test compares counts only.
    libtest::PriceProject(a, 0);
    libtest::PriceProject(b, 10);
    // The same project twice (a copy of a), recorded at the same moment, too.
    const std::string a2 = m_dir.file("a2");
    // a2 repeats a's data, including its project number, so the library should treat it as the
    // same project: the check below expects two projects, not three.
    std::filesystem::copy(a, a2);

    AddAtOnce({a, b, a2});

    // The expected counts come from recording a and b one after the other into a separate scratch
    // library file.
    library::PriceLibrary expected;
    library::LibraryConfig scratch;
    scratch.sqlitePath = m_dir.file("scratch.sqlite");
    ASSERT_TRUE(expected.Open(scratch)) << expected.ErrorString();
    const std::size_t linesA = RecordProject(expected, a);
    const std::size_t linesB = RecordProject(expected, b);
    ASSERT_GT(linesA, 1000u);
    std::int64_t projects = 0;
    std::int64_t entries = 0;
    ASSERT_TRUE(m_library.Counts(projects, entries)) << m_library.ErrorString();
    EXPECT_EQ(projects, 2);
    // Equality shows that neither concurrent recording lost lines and that the copy a2 added no
    // entries.
    EXPECT_EQ(entries, static_cast<std::int64_t>(linesA + linesB));
}

TEST_P(ConcurrentAddTest, BidctlFillPrintsTheProposalsAndAppliesThemAllOrNone)
{
    const std::string a = m_dir.file("a");
    const std::string c = m_dir.file("c");
    libtest::WriteProject(a, 21, "가 공사", "2026-3001");
    libtest::WriteProject(c, 22, "다 공사", "2026-3003");
    const std::map<std::string, libtest::Priced> prices = libtest::PriceProject(a, 0);
    // A single directory: here AddAtOnce just records a through bidctl.
    AddAtOnce({a});

    // Runs bidctl against the test library, puts its standard output in out and returns its exit
    // code.
    auto run = [this](const QStringList& args, QString& out) {
        QProcess process;
        process.start(QStringLiteral(BIDCTL_PATH), args + LibraryArgs());
        EXPECT_TRUE(process.waitForFinished(120000));
        out = QString::fromUtf8(process.readAllStandardOutput());
        return process.exitCode();
    };
    QString out;
    ASSERT_EQ(run({"library", "fill", QString::fromStdString(c), "--json"}, out), 0);
    // The --json output holds one JSON object per line, one per proposal.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        ASSERT_FALSE(o.isEmpty()) << line.toStdString();
        EXPECT_TRUE(o["part"].toString().startsWith(QLatin1Char('U')));
        EXPECT_GT(o["seq"].toInt(), 0);
        EXPECT_EQ(o["latest"].toObject()["project"].toString(), QStringLiteral("가 공사"));
        EXPECT_EQ(o["projects"].toArray().size(), 1);
        // The key is rebuilt from name, size and unit with MatchKey and must be a key that a
        // priced.
        const std::string key = statement::MatchKey(o["name"].toString().toStdString(),
                                                    o["size"].toString().toStdString(), o["unit"].toString().toStdString());
        ASSERT_EQ(prices.count(key), 1u) << line.toStdString();
        EXPECT_EQ(o["latest"].toObject()["price"].toInteger(), prices.at(key).price);
        // With a single project behind each key, the low end equals a's price.
        EXPECT_EQ(o["low"].toInteger(), prices.at(key).price);
    }
    ASSERT_EQ(run({"library", "fill", QString::fromStdString(c), "--apply", "--choose", "median"}, out), 0);
    // After --apply, the summary must name as many lines as the JSON listing proposed.
    EXPECT_TRUE(out.contains(QStringLiteral("%1줄에 단가를 넣었습니다.").arg(lines.size()))) << out.toStdString();
    // Filled: nothing is left to propose.
    ASSERT_EQ(run({"library", "fill", QString::fromStdString(c), "--json"}, out), 0);
    // Once everything is applied, a further fill prints nothing.
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentAddTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& param) { return libtest::BackendName(param.param); });

} // namespace
