/*
 * Exercises the table layer on BID tables built fresh in a temporary directory. WriteBidTable
 * creates and fills a table, and TOrvTable opens it. The engine cursor (TApollo) moves and
 * filters, while the record buffer (RecordSet) reads and writes fields on the same current record.
 * The fixture creates the process's single TApolloEnv with Deleted and Exact on, and cases change
 * its switches through m_env to steer Seek, Query and Count. The last two tests check the
 * environment's defaults and setters, and the layout CreateBidTable writes.
 */
#include "RecordingSink.h"
#include "store/BidTable.h"
#include "store/EngineSettings.h"
#include "store/MessageSink.h"
#include "store/StoreError.h"
#include "store/TApolloEnv.h"
#include "store/TOrvTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace store;

namespace {


// One line to append: its part code, its sequence number (written as a float into F_SEQ), and a
// level that defaults to "1".
struct Line {
    std::string part;
    int seq;
    std::string level = "1";
};

// A BID table in `dir` with these lines, appended in the given order.
void WriteBidTable(const TempDir& dir, const std::vector<Line>& lines, const std::string& name = "BID")
{
    // ASSERT_TRUE inside a void helper only returns from the helper, so a failed create leaves the
    // caller running and its own open fails next.
    ASSERT_TRUE(CreateBidTable(dir.str(), name, kIndexKindCdx));
    TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir.str(), name + ".DBF", "CDX"));
    RecordSet& t = table.Table();
    for (const Line& l : lines) {
        t.Append();
        t.SetString(F_PART, l.part);
        t.SetFloat(F_SEQ, l.seq);
        t.SetString(F_LVL, l.level);
        // F_DES gets "part:seq", for example "U1:7", so every record carries a readable
        // description.
        t.SetString(F_DES, l.part + ":" + std::to_string(l.seq));
        t.Post();
    }
    // Closing drops this shared hold, which would otherwise refuse the exclusive opens several
    // tests make next.
    table.Close();
}

// Walks the active order and filter from the top until Eof, reading each record as "part/seq" with
// the sequence read back as an integer. The cursor is left at Eof.
std::vector<std::string> Walk(TApollo& apollo, RecordSet& set)
{
    std::vector<std::string> seen;
    for (apollo.GoTop(); !apollo.Eof(); apollo.Skip(1))
        seen.push_back(set.GetString(F_PART) + "/" + std::to_string(set.GetInteger(F_SEQ)));
    return seen;
}

// TApolloEnv allows one instance at a time (TApolloEnvTest expects a second to throw), so each
// test builds it in SetUp and the unique_ptr destroys it afterwards.
class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<TApolloEnv>();
        // With Deleted on, deleted records are skipped and not counted. With Exact on, an "="
        // comparison in a filter needs the whole value to match, apart from trailing blanks.
        m_env->SetDeleted(true);
        m_env->SetExact(true);
    }
    std::unique_ptr<TApolloEnv> m_env;
};

using TableTest = EnvironmentTest;

} // namespace

TEST_F(TableTest, IndexOrdersLinesByPartThenSequence)
{
    TempDir dir;
    WriteBidTable(dir, {{"U2", 1}, {"U1", 10}, {"T1", 1}, {"U1", 7}, {"T2", 2}, {"U1", 9}});
    TOrvTable table;
    ASSERT_TRUE(table.OpenExclusive(dir.str(), "BID.DBF", "CDX"));
    // Builds tag kTagPS and makes it the active order. The walk shows the sequence compares
    // numerically within a part: U1/9 comes before U1/10.
    ASSERT_TRUE(table.Apollo().IndexTag("", kTagPS, kKeyPS, 0, false, ""));
    EXPECT_EQ(Walk(table.Apollo(), table.Table()),
              (std::vector<std::string>{"T1/1", "T2/2", "U1/7", "U1/9", "U1/10", "U2/1"}));

    // The key is the part and the sequence number right-aligned in six characters.
    ASSERT_TRUE(table.Apollo().Seek("U1     7"));
    // OrderRecNo is the position in the index order (T1/1, T2/2, U1/7 gives 3). RecNo is the
    // physical number: U1/7 was the fourth line appended.
    EXPECT_EQ(table.Apollo().OrderRecNo(), 3u);
    EXPECT_EQ(table.Apollo().RecNo(), 4u);

    // Writing a key field moves the line in the order.
    table.Table().SetFloat(F_SEQ, 11);
    table.Table().Post();
    EXPECT_EQ(Walk(table.Apollo(), table.Table()),
              (std::vector<std::string>{"T1/1", "T2/2", "U1/9", "U1/10", "U1/11", "U2/1"}));
    table.Close();
    // The exclusive flag stays on the record set after Close, so it is cleared here before the
    // shared open.
    table.Table().SetExclusive(false);

    // The tag is in the table's compound index and opens with it.
    EXPECT_TRUE(std::filesystem::exists(dir.file("BID.CDX")));
    // The lower-case name still finds BID.DBF on disk.
    ASSERT_TRUE(table.OpenShared(dir.str(), "bid.dbf", "CDX"));
    // Order 1 is the stored tag and order 0 is physical order. Physical order starts with U2/1,
    // the first line appended.
    ASSERT_TRUE(table.Apollo().SetOrder(1));
    EXPECT_EQ(Walk(table.Apollo(), table.Table()).front(), "T1/1");
    ASSERT_TRUE(table.Apollo().SetOrder(0));
    EXPECT_EQ(Walk(table.Apollo(), table.Table()).front(), "U2/1");
}

TEST_F(TableTest, SoftSeekStopsOnTheNextGreaterKey)
{
    TempDir dir;
    WriteBidTable(dir, {{"T1", 1}, {"T3", 1}, {"U1", 1}});
    TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
    ASSERT_TRUE(table.Apollo().IndexTag("", kTagPS, kKeyPS, 0, false, ""));
    TApollo& a = table.Apollo();

    struct Case {
        const char* key;
        bool soft;
        bool found;
        const char* part; // nullptr: end of file
    };
    // Worked cases: soft "T2" is not found but stops on T3; hard "T2" goes to Eof; "U9" lies past
    // every key, so even a soft seek ends at Eof. An empty key finds T1, and with soft seek off
    // "T" finds T1 as a key prefix even though Exact is on.
    const Case cases[] = {
        {"T1", true, true, "T1"}, {"T2", true, false, "T3"}, {"T2", false, false, nullptr},
        {"U9", true, false, nullptr}, {"", true, true, "T1"}, {"T", false, true, "T1"},
    };
    for (const Case& c : cases) {
        // Soft seek belongs to the environment, not the table, so it is set before every case.
        m_env->SetSoftSeek(c.soft);
        EXPECT_EQ(a.Seek(c.key), c.found) << c.key;
        if (c.part)
            EXPECT_EQ(table.Table().GetString(F_PART), c.part) << c.key;
        else
            EXPECT_TRUE(a.Eof()) << c.key;
    }
}

TEST_F(TableTest, FiltersFollowTheExactSwitch)
{
    TempDir dir;
    WriteBidTable(dir, {{"T1", 1}, {"U1", 1}, {"U ", 1}, {"U ", 2}, {"U2", 1}});
    TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
    ASSERT_TRUE(table.Apollo().IndexTag("", kTagPS, kKeyPS, 0, false, ""));
    TApollo& a = table.Apollo();

    struct Case {
        bool exact;
        const char* filter;
        std::uint32_t count;
    };
    // On the lines T1, U1, "U ", "U ", U2: with Exact on, ="U" matches only the two "U " lines.
    // With Exact off, "U" is a prefix of four lines. == gives 0, so it does not treat "U " as
    // equal to "U". The .not./.or. case keeps T1, U1 and U2 plus "U "/2, four lines. An empty
    // filter clears it and shows all 5.
    const Case cases[] = {
        {true, "F_PART=\"U\"", 2},  {false, "F_PART=\"U\"", 4},       {true, "F_PART=\"U1\"", 1},
        {true, "SubStr(F_PART,1,1)=\"T\"", 1}, {true, "F_PART<>\"U1\"", 4}, {true, "F_PART==\"U\"", 0},
        {true, "F_PART=\"U\" .and. F_SEQ=2", 1}, {true, ".not. F_PART=\"U\" .or. F_SEQ=2", 4}, {true, "", 5},
    };
    for (const Case& c : cases) {
        m_env->SetExact(c.exact);
        // Query reports a parse failure by returning false and filling LastError, which is printed
        // with the filter.
        ASSERT_TRUE(a.Query(c.filter)) << c.filter << ": " << a.LastError();
        EXPECT_EQ(a.Count(), c.count) << c.filter << " exact " << c.exact;
        // The filtered count and the number of records a walk visits must agree.
        EXPECT_EQ(Walk(a, table.Table()).size(), c.count) << c.filter << " exact " << c.exact;
    }
    EXPECT_FALSE(a.Query("F_PART = "));
    EXPECT_FALSE(a.LastError().empty());
}

// The key range a filter implies must give the same lines, counts and positions as a full scan.
TEST_F(TableTest, KeyRangeOfAFilterAgreesWithAFullScan)
{
    TempDir dir;
    std::vector<Line> lines;
    // The fixed seed makes the shuffle and the choice between U and T repeatable. Each of parts 1
    // to 4 has sequences 1 to 30, and each line is U about two times in three, so a part number
    // can hold both U and T lines. "U9" matches nothing.
    std::mt19937 random(7);
    for (int part = 1; part <= 4; ++part)
        for (int seq = 1; seq <= 30; ++seq)
            lines.push_back({std::string(random() % 3 ? "U" : "T") + std::to_string(part), seq});
    std::shuffle(lines.begin(), lines.end(), random);
    WriteBidTable(dir, lines);
    TOrvTable table;
    ASSERT_TRUE(table.OpenExclusive(dir.str(), "BID.DBF", "CDX"));
    TApollo& a = table.Apollo();
    ASSERT_TRUE(a.IndexTag("", kTagPS, kKeyPS, 0, false, ""));
    // Delete a few lines so that the Deleted switch matters too.
    for (std::uint32_t r : {3u, 17u, 40u}) {
        // Go takes a physical record number, so the deleted records do not depend on the active
        // order.
        a.Go(r);
        table.Table().Delete();
    }

    for (const std::string part : {"U2", "T3", "U9"}) {
        // The second form means the same but names no fixed key beginning.
        const std::string ranged = "F_PART=\"" + part + "\"";
        const std::string scanned = "F_PART=\"" + part + "\" .or. .F.";
        ASSERT_TRUE(a.Query(ranged));
        const auto rangedLines = Walk(a, table.Table());
        const auto rangedCount = a.Count();
        // Both the filtered walk and the GoBottom position must agree between the two forms.
        a.GoBottom();
        const auto rangedLast = a.RecNo();
        ASSERT_TRUE(a.Query(scanned));
        EXPECT_EQ(Walk(a, table.Table()), rangedLines) << part;
        EXPECT_EQ(a.Count(), rangedCount) << part;
        a.GoBottom();
        EXPECT_EQ(a.RecNo(), rangedLast) << part;
    }

    // Counts stay right as posts move lines in and out of the filter.
    ASSERT_TRUE(a.Query("F_PART=\"U2\""));
    const auto before = a.Count();
    // GoTop puts the cursor on the first U2 line in tag order. Renaming it to U3 takes it out of
    // the filter, so the count drops by one.
    a.GoTop();
    table.Table().SetString(F_PART, "U3");
    table.Table().Post();
    EXPECT_EQ(a.Count(), before - 1);
    table.Table().Append();
    table.Table().SetString(F_PART, "U2");
    table.Table().SetFloat(F_SEQ, 99);
    // Sequences were at most 30, so U2/99 sorts last among the U2 lines and brings the count back.
    table.Table().Post();
    EXPECT_EQ(a.Count(), before);
    EXPECT_EQ(Walk(a, table.Table()).back(), "U2/99");
}

TEST_F(TableTest, MovementAtTheEnds)
{
    TempDir dir;
    WriteBidTable(dir, {{"U1", 1}, {"U1", 2}, {"U1", 3}});
    TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
    TApollo& a = table.Apollo();
    RecordSet& t = table.Table();

    a.GoTop();
    // Skipping back from the first record sets Bof but leaves the cursor on record 1.
    a.Skip(-1);
    EXPECT_TRUE(a.Bof());
    EXPECT_EQ(a.RecNo(), 1u); // stays on the first record
    // From record 1 of 3 only two steps are possible, and Skip returns the number of records
    // actually moved.
    EXPECT_EQ(a.Skip(5), 2);
    a.GoBottom();
    a.Skip(1);
    EXPECT_TRUE(a.Eof());
    // Eof sits on record count + 1, with a blank buffer; F_PART is two characters wide.
    EXPECT_EQ(a.RecNo(), 4u);
    EXPECT_EQ(t.GetString(F_PART), "  "); // the blank record past the end
    a.Skip(-1);
    EXPECT_FALSE(a.Eof());
    EXPECT_EQ(a.RecNo(), 3u);

    // With a filter that matches nothing, GoTop sets Eof and Bof together.
    ASSERT_TRUE(a.Query("F_PART=\"U9\""));
    a.GoTop();
    EXPECT_TRUE(a.Eof());
    EXPECT_TRUE(a.Bof());
    EXPECT_EQ(a.Count(), 0u);
}

TEST_F(TableTest, DeletedRecordsAreHiddenWhileTheSwitchIsOn)
{
    TempDir dir;
    WriteBidTable(dir, {{"U1", 1}, {"U1", 2}, {"U1", 3}});
    TOrvTable table;
    ASSERT_TRUE(table.OpenExclusive(dir.str(), "BID.DBF", "CDX"));
    TApollo& a = table.Apollo();
    // Delete marks physical record 2. With Deleted on, Count and Walk leave it out; with Deleted
    // off it counts again.
    a.Go(2);
    table.Table().Delete();
    EXPECT_EQ(a.Count(), 2u);
    EXPECT_EQ(Walk(a, table.Table()), (std::vector<std::string>{"U1/1", "U1/3"}));
    m_env->SetDeleted(false);
    EXPECT_EQ(a.Count(), 3u);
    m_env->SetDeleted(true);
    // Pack physically removes marked records, leaving 2 and the cursor on record 1.
    a.Pack();
    EXPECT_EQ(a.RecNo(), 1u);
    EXPECT_EQ(table.Table().Area().RecCount(), 2u);
}

TEST_F(TableTest, OpenSharedAndOpenExclusive)
{
    TempDir dir;
    WriteBidTable(dir, {{"U1", 1}});
    WriteBidTable(dir, {{"U1", 1}}, "BIDTMP");
    RecordingSink sink;

    TOrvTable first;
    // The trailing slash and the blanks around the name are normalised, so the path is joined with
    // a single slash.
    EXPECT_TRUE(first.OpenShared(dir.str() + "/", " BID.DBF ", "CDX"));
    EXPECT_EQ(first.Table().Path(), dir.str() + "/BID.DBF");
    first.Close();

    struct Case {
        const char* directory;
        const char* file;
        const char* kind;
        bool opens;
    };
    const std::string d = dir.str();
    // The cases are an IDX kind, a missing file, an NTX kind with a mixed-case name (which opens),
    // and a missing directory. Each is tried shared and then exclusive.
    for (const Case& c : {Case{d.c_str(), "BID.DBF", "IDX", false}, Case{d.c_str(), "NONE.DBF", "CDX", false},
                          Case{d.c_str(), "Bid.dbf", "NTX", true}, Case{"/nonexistent", "BID.DBF", "CDX", false}}) {
        {
            // The shared table goes out of scope before the exclusive attempt on the same case.
            TOrvTable shared;
            EXPECT_EQ(shared.OpenShared(c.directory, c.file, c.kind), c.opens) << c.file << " " << c.kind;
        }
        TOrvTable exclusive;
        EXPECT_EQ(exclusive.OpenExclusive(c.directory, c.file, c.kind), c.opens) << c.file << " " << c.kind;
    }
    // The sink stays empty through every refused open above.
    EXPECT_TRUE(sink.messages.empty()); // missing files and unknown kinds are silent

    // Two tables at once get different engine aliases; the same base name gets a counter.
    TOrvTable bid;
    TOrvTable tmp;
    TOrvTable again;
    ASSERT_TRUE(bid.OpenShared(d, "BID.DBF", "CDX"));
    ASSERT_TRUE(tmp.OpenShared(d, "BIDTMP.DBF", "CDX"));
    ASSERT_TRUE(again.OpenShared(d, "BID.DBF", "CDX"));
    EXPECT_EQ(bid.Table().Area().Alias(), "BID");
    EXPECT_EQ(tmp.Table().Area().Alias(), "BIDTMP");
    // Aliases come from the file's base name; a second open of BID takes "_1".
    EXPECT_EQ(again.Table().Area().Alias(), "BID_1");

    // A shared holder keeps an exclusive opener out, with the busy message.
    TOrvTable exclusive;
    EXPECT_FALSE(exclusive.OpenExclusive(d, "BID.DBF", "CDX"));
    ASSERT_EQ(sink.messages.size(), 1u);
    // The text is the full path, "\r", then the fixed busy text. The caption and error icon are
    // checked as well.
    EXPECT_EQ(sink.messages[0].text, d + "/BID.DBF\r다른 사용자가 사용하고 있습니다.");
    EXPECT_EQ(sink.messages[0].caption, "오류");
    EXPECT_EQ(sink.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(exclusive.Table().Exclusive()); // stays set until the caller clears it
}

TEST_F(TableTest, ExclusiveHoldKeepsOutOtherProcessesAndThisOne)
{
    TempDir dir;
    WriteBidTable(dir, {{"U1", 1}});
    TOrvTable holder;
    ASSERT_TRUE(holder.OpenExclusive(dir.str(), "BID.DBF", "CDX"));

    TOrvTable second;
    // The exclusive hold also refuses a shared open made from this same process.
    EXPECT_FALSE(second.OpenShared(dir.str(), "BID.DBF", "CDX"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens through WorkArea::Open directly and reports through its exit code: 0 only
    // when the open fails with OpenFault::Busy. _exit leaves without running the test framework's
    // exit handlers in the child.
    if (child == 0) {
        OpenFault fault;
        std::string error;
        auto area = WorkArea::Open(dir.file("BID.DBF"), OpenMode::ReadOnly, IndexKind::Cdx, fault, error);
        _exit(!area && fault == OpenFault::Busy ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    holder.Close();
    // Once the holder closes, the same TOrvTable that was refused opens.
    EXPECT_TRUE(second.OpenShared(dir.str(), "BID.DBF", "CDX"));
}

TEST(TApolloEnvTest, OneInstanceAndItsSwitches)
{
    TApolloEnv env;
    try {
        // Constructing a second instance must throw; reaching FAIL means it did not.
        TApolloEnv second;
        FAIL() << "a second environment was created";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Removing extra TApolloEnv component");
    }
    // A fresh environment starts with Exact off, unlike the fixture, which turns it on.
    EXPECT_FALSE(env.Exact());
    EXPECT_EQ(env.Epoch(), 1900);
    EXPECT_EQ(env.LockTimeout(), 1);
    EXPECT_EQ(env.MemoBlockSize(), 64);

    // Each pair is the value set and the value then read. 50 and -5 read back 100, and 3000 and
    // 5000 read back 2999.
    const std::pair<int, int> epochs[] = {{0, 1900}, {50, 100}, {-5, 100}, {100, 100}, {1950, 1950}, {3000, 2999}, {5000, 2999}};
    for (auto [given, kept] : epochs) {
        env.SetEpoch(given);
        EXPECT_EQ(env.Epoch(), kept) << given;
    }
    env.SetDateFormat(dfGerman);
    // The setters write through to the shared Engine() settings, checked here with the values they
    // store.
    EXPECT_EQ(Engine().dateFormat, 4);
    EXPECT_EQ(env.ShortDatePattern(), "dd.mm.yy");
    env.SetDateFormat(dfWinDefault);
    EXPECT_EQ(Engine().dateFormat, 99);
    env.SetExact(true);
    EXPECT_TRUE(Engine().exact);
}

TEST(BidTableTest, CreateBidTable)
{
    TempDir dir;
    // Resets the field widths to their defaults, so the table created next shows a width of 12
    // before InitEnvironment.
    BidWidths() = BidFieldWidths{};
    ASSERT_TRUE(CreateBidTable(dir.str(), "OLD", kIndexKindCdx));
    {
        TOrvTable table;
        ASSERT_TRUE(table.OpenShared(dir.str(), "OLD.DBF", "CDX"));
        EXPECT_EQ(table.Table().Area().Fields()[12].width, 12); // before start-up sets it
    }
    // InitEnvironment turns Deleted and Exact on, and after it the same field is created 10 wide.
    const auto env = store::InitEnvironment();
    EXPECT_TRUE(env->Deleted());
    EXPECT_TRUE(env->Exact());
    ASSERT_TRUE(CreateBidTable(dir.str(), "BID", kIndexKindCdx));
    const std::string bytes = ReadFileBytes(dir.file("BID.DBF"));
    // An empty table: 32 header bytes, 21 field descriptors of 32 bytes, and two trailing bytes.
    EXPECT_EQ(bytes.size(), 32u + 21 * 32 + 1 + 1);
    // Creating the table writes no compound index file.
    EXPECT_FALSE(std::filesystem::exists(dir.file("BID.CDX")));

    TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
    const auto& fields = table.Table().Area().Fields();
    ASSERT_EQ(fields.size(), 21u);
    EXPECT_EQ(fields.front().name, "F_SEQ");
    EXPECT_EQ(fields[12].name, "F_CODE");
    EXPECT_EQ(fields[12].width, 10);
    EXPECT_EQ(fields.back().name, "F_PART");
    EXPECT_EQ(table.Table().Area().File().RecordLength(), 252);

    // A single-work line reads "U " through the table layer.
    table.Table().Append();
    table.Table().SetString(F_PART, "U");
    table.Table().Post();
    // Reading back pads the one-character value to the field width of 2.
    EXPECT_EQ(table.Table().GetString(F_PART), "U ");
    table.Close();

    // An existing table is left as it is.
    const std::string before = ReadFileBytes(dir.file("BID.DBF"));
    // Creating a table that already exists returns true and leaves the file byte for byte
    // unchanged.
    EXPECT_TRUE(CreateBidTable(dir.str(), "BID", kIndexKindCdx));
    EXPECT_EQ(ReadFileBytes(dir.file("BID.DBF")), before);
}
