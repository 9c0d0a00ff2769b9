// The library on both back ends: schema, recording, replacement, atomicity, the queries of the
// fill, and what a library that cannot be reached says.
#include "LibraryFixture.h"

#include "library/PriceLibrary.h"
#include "library/StatementPrices.h"
#include "statement/model/PriceMatch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using library::Backend;
using library::LibraryEntry;

// Every entry gets the same size and unit, so two entries with one name share one key; the
// material cost is set to the price.
LibraryEntry Entry(const std::string& name, std::int64_t price, bool fixed = false)
{
    LibraryEntry e;
    e.name = name;
    e.size = "규격";
    e.unit = "M2";
    e.key = statement::MatchKey(e.name, e.size, e.unit);
    e.price = price;
    e.material = price;
    e.fixed = fixed;
    return e;
}

// The third field is the same for every project and comes back as the auth of each history row.
library::LibraryProject Project(const std::string& name, const std::string& mtno)
{
    return {name, mtno, "가나시청"};
}

// Each test runs once on SQLite and once on PostgreSQL, against a fresh library in its own
// temporary directory.
class LibraryTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        std::string socketDir;
        // The PostgreSQL run is skipped when no test cluster can be found, so the SQLite run still
        // counts on its own.
        if (GetParam() == Backend::Postgres && !libtest::PostgresAvailable(socketDir))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through ctest)";
        m_config = libtest::FreshLibrary(GetParam(), m_dir);
        ASSERT_TRUE(m_library.Open(m_config)) << m_library.ErrorString();
    }

    void ExpectCounts(std::int64_t projects, std::int64_t entries)
    {
        // The outputs start at -1, so a Counts that succeeds without writing them still fails the
        // comparison.
        std::int64_t p = -1;
        std::int64_t e = -1;
        ASSERT_TRUE(m_library.Counts(p, e)) << m_library.ErrorString();
        EXPECT_EQ(p, projects);
        EXPECT_EQ(e, entries);
    }

    TempDir m_dir;
    library::LibraryConfig m_config;
    library::PriceLibrary m_library;
};

TEST_P(LibraryTest, SchemaIsCreatedOnceAndANewerOneIsRefused)
{
    // Closing first makes the next Open meet an existing schema rather than create one.
    m_library.Close();
    // Opening an existing library again neither fails nor doubles the version row.
    ASSERT_TRUE(m_library.Open(m_config)) << m_library.ErrorString();
    m_library.Close();
    // The stored version is raised past what the program knows, so Open must refuse and leave the
    // library closed.
    libtest::ExecRaw(m_config, {"UPDATE library_schema SET version = 7"});
    EXPECT_FALSE(m_library.Open(m_config));
    EXPECT_EQ(m_library.ErrorString(), "단가 라이브러리가 이 프로그램보다 새 버전의 프로그램으로 만들어졌습니다. (버전 7)");
    EXPECT_FALSE(m_library.IsOpen());
}

TEST_P(LibraryTest, RecordingAProjectAgainReplacesItsEntries)
{
    ASSERT_TRUE(m_library.Record(Project("가 공사", "2026-1"), {Entry("가", 100), Entry("나", 200), Entry("다", 300)}));
    ASSERT_TRUE(m_library.Record(Project("나 공사", "2026-2"), {Entry("가", 110)}));
    // Three entries plus one: two projects, four entries.
    ExpectCounts(2, 4);
    // The same 관리번호 under a corrected 공사명 is the same project.
    ASSERT_TRUE(m_library.Record(Project("가 공사(변경)", "2026-1"), {Entry("가", 150), Entry("나", 250)}))
        << m_library.ErrorString();
    // The second recording of "2026-1" replaces its three entries with two: 2 + 1 = 3, still two
    // projects.
    ExpectCounts(2, 3);
    std::vector<library::HistoryEntry> history;
    // Key "가" now has 150 from the re-recorded project and 110 from "나 공사"; the first 100 is gone.
    ASSERT_TRUE(m_library.History(Entry("가", 0).key, history));
    ASSERT_EQ(history.size(), 2u);
    // The project recorded last is the newest.
    EXPECT_EQ(history[0].project, "가 공사(변경)");
    EXPECT_EQ(history[0].price, 150);
    EXPECT_EQ(history[0].auth, "가나시청");
    EXPECT_EQ(history[1].project, "나 공사");
    EXPECT_EQ(history[1].price, 110);
    // "다" was only in the replaced recording, so nothing is left under its key.
    ASSERT_TRUE(m_library.History(Entry("다", 0).key, history));
    EXPECT_TRUE(history.empty());
    // Without a 관리번호 the 공사명 identifies the project.
    ASSERT_TRUE(m_library.Record(Project("다 공사", " "), {Entry("다", 1)}));
    ASSERT_TRUE(m_library.Record(Project(" 다 공사 ", ""), {Entry("다", 2)}));
    // An all-blank and an empty 관리번호, with the same name padded differently, name one project, so
    // the second recording replaces the first: 3 projects, 3 + 1 = 4 entries.
    ExpectCounts(3, 4);
}

TEST_P(LibraryTest, AFailureMidwayLeavesTheProjectAsItWas)
{
    std::vector<LibraryEntry> before;
    for (int i = 0; i < 10; ++i)
        before.push_back(Entry("이전" + std::to_string(i), 1000 + i));
    ASSERT_TRUE(m_library.Record(Project("가 공사", "2026-1"), before));
    // A line far into the recording (past the first batch of rows) is refused by the server.
    if (GetParam() == Backend::Sqlite) {
        // The trigger refuses only the row named '거부', so the failure comes after many rows of the
        // same recording were already written.
        libtest::ExecRaw(m_config, {"CREATE TRIGGER refuse BEFORE INSERT ON prices WHEN NEW.name = '거부' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    } else {
        libtest::ExecRaw(m_config,
                         {"CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.name = '거부' THEN "
                          "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
                          "CREATE TRIGGER refuse BEFORE INSERT ON prices FOR EACH ROW EXECUTE FUNCTION refuse()"});
    }
    std::vector<LibraryEntry> after;
    for (int i = 0; i < 1000; ++i)
        after.push_back(Entry("이후" + std::to_string(i), i + 1));
    after[900] = Entry("거부", 1);
    EXPECT_FALSE(m_library.Record(Project("가 공사", "2026-1"), after));
    EXPECT_EQ(m_library.ErrorString().rfind("단가 라이브러리에 등록할 수 없습니다.", 0), 0u) << m_library.ErrorString();
    // Still one project and the ten old entries: the deletion and the rows written before the
    // failure were undone together.
    ExpectCounts(1, 10);
    std::vector<library::HistoryEntry> history;
    ASSERT_TRUE(m_library.History(before[3].key, history));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].price, 1003);
    // The connection is usable afterwards.
    after[900] = Entry("허용", 1);
    // The same 1000 lines, all accepted now, replace the ten old ones.
    EXPECT_TRUE(m_library.Record(Project("가 공사", "2026-1"), after)) << m_library.ErrorString();
    ExpectCounts(1, 1000);
}

TEST_P(LibraryTest, RecentPricesTakeTheLastProjectsOncePerProjectWithoutFixedPrices)
{
    // Seven projects priced the key 100, 200, ... 700 in this order; the fourth also gave it as a
    // fixed price, and the sixth priced it twice.
    for (int i = 1; i <= 7; ++i) {
        std::vector<LibraryEntry> entries = {Entry("레미콘", 100 * i)};
        if (i == 4)
            entries.insert(entries.begin(), Entry("레미콘", 99999, true));
        if (i == 6)
            entries.push_back(Entry("레미콘", 1));
        entries.push_back(Entry("기타" + std::to_string(i), 5));
        ASSERT_TRUE(m_library.Record(Project("공사" + std::to_string(i), "M" + std::to_string(i)), entries));
    }
    const std::string key = Entry("레미콘", 0).key;
    std::map<std::string, std::vector<library::HistoryEntry>> recent;
    // The key is asked twice and an unknown key once; the map gets one entry, so duplicates
    // collapse and keys without history are left out.
    ASSERT_TRUE(m_library.RecentPrices({key, key, "없는 열쇠"}, 5, recent)) << m_library.ErrorString();
    ASSERT_EQ(recent.size(), 1u);
    std::vector<std::int64_t> prices;
    std::vector<std::string> projects;
    for (const library::HistoryEntry& h : recent[key]) {
        prices.push_back(h.price);
        projects.push_back(h.project);
        EXPECT_FALSE(h.fixed);
    }
    // Five newest projects, 7 down to 3: project 6 counts once with 600, and project 4 gives 400,
    // not its fixed 99999.
    EXPECT_EQ(prices, (std::vector<std::int64_t>{700, 600, 500, 400, 300}));
    EXPECT_EQ(projects, (std::vector<std::string>{"공사7", "공사6", "공사5", "공사4", "공사3"}));

    // The fixed price is in the history, marked.
    std::vector<library::HistoryEntry> history;
    ASSERT_TRUE(m_library.History(key, history));
    // History keeps all nine rows: seven plain prices, the fixed one and project 6's second price.
    ASSERT_EQ(history.size(), 9u);
    int fixed = 0;
    for (const library::HistoryEntry& h : history)
        fixed += h.fixed ? 1 : 0;
    EXPECT_EQ(fixed, 1);

    // Latest, median and range of what the fill proposes.
    library::FillLine line;
    line.key = key;
    for (const auto& [n, latest, median, low, high] :
         std::vector<std::tuple<int, std::int64_t, std::int64_t, std::int64_t, std::int64_t>>{
             {5, 700, 500, 300, 700}, {4, 700, 500, 400, 700}, {1, 700, 700, 700, 700}, {2, 700, 600, 600, 700}}) {
        ASSERT_TRUE(m_library.RecentPrices({key}, n, recent));
        const std::vector<library::FillProposal> proposals = library::ProposeFill({line}, recent);
        ASSERT_EQ(proposals.size(), 1u);
        const library::FillProposal& p = proposals[0];
        EXPECT_EQ(p.latest.price, latest) << n;
        EXPECT_EQ(p.latest.project, "공사7") << n;
        EXPECT_EQ(p.median.price, median) << n;
        // The median is a real recorded price, so its project is found from it: 500 belongs to
        // "공사5".
        EXPECT_EQ(p.median.project, "공사" + std::to_string(median / 100)) << n;
        EXPECT_EQ(p.low, low) << n;
        EXPECT_EQ(p.high, high) << n;
        EXPECT_EQ(p.projects.size(), static_cast<std::size_t>(n));
    }
}

TEST_P(LibraryTest, ALargeRecordingLandsWhole)
{
    std::vector<LibraryEntry> entries;
    for (int i = 0; i < 2501; ++i)
        entries.push_back(Entry("항목 " + std::to_string(i % 700), i));
    entries[17].labour = 5;
    entries[17].expense = 7;
    // Quotes, a semicolon and SQL text in the size must be stored as data; the key is rebuilt so
    // this line alone has it.
    entries[17].size = "‘따옴표’ 'quote' \"double\" ; DROP TABLE prices; --";
    entries[17].key = statement::MatchKey(entries[17].name, entries[17].size, entries[17].unit);
    ASSERT_TRUE(m_library.Record(Project("큰 공사", "B-1"), entries)) << m_library.ErrorString();
    ExpectCounts(1, 2501);
    std::vector<library::HistoryEntry> history;
    ASSERT_TRUE(m_library.History(entries[17].key, history));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].price, 17);
    EXPECT_EQ(history[0].labour, 5);
    EXPECT_EQ(history[0].expense, 7);
}

// Test names end in the backend name, so a failure shows which database it was.
INSTANTIATE_TEST_SUITE_P(Backends, LibraryTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const ::testing::TestParamInfo<Backend>& param) { return libtest::BackendName(param.param); });

TEST(LibraryReach, ALibraryThatCannotBeReachedSaysSo)
{
    TempDir dir;
    library::PriceLibrary priceLibrary;
    library::LibraryConfig pg;
    pg.backend = Backend::Postgres;
    // The host is a socket directory with no server, so the connection must fail.
    pg.host = dir.str(); // a socket directory without a server
    pg.database = "bid";
    pg.user = "bid";
    EXPECT_FALSE(priceLibrary.Open(pg));
    EXPECT_EQ(priceLibrary.ErrorString().rfind("단가 라이브러리에 연결할 수 없습니다.", 0), 0u) << priceLibrary.ErrorString();
    EXPECT_FALSE(priceLibrary.IsOpen());

    // A library file where a plain file stands in for its folder.
    WriteFileBytes(dir.file("plain"), "x");
    library::LibraryConfig sqlite;
    sqlite.sqlitePath = dir.file("plain/prices.sqlite");
    EXPECT_FALSE(priceLibrary.Open(sqlite));
    EXPECT_FALSE(priceLibrary.ErrorString().empty());
    std::vector<library::HistoryEntry> history;
    // After a failed Open, queries and recordings report failure instead of running.
    EXPECT_FALSE(priceLibrary.History("x", history));
    EXPECT_FALSE(priceLibrary.Record({"가", "1", ""}, {}));
}

TEST(LibraryReach, AFileThatIsNotALibrarySaysSo)
{
    TempDir dir;
    // 4096 bytes of 'x' are not a database; Open must fail and the file must be left byte for byte
    // as it was.
    WriteFileBytes(dir.file("prices.sqlite"), std::string(4096, 'x'));
    library::LibraryConfig sqlite;
    sqlite.sqlitePath = dir.file("prices.sqlite");
    library::PriceLibrary priceLibrary;
    EXPECT_FALSE(priceLibrary.Open(sqlite));
    EXPECT_FALSE(priceLibrary.ErrorString().empty());
    EXPECT_EQ(ReadFileBytes(dir.file("prices.sqlite")), std::string(4096, 'x'));
}

} // namespace
