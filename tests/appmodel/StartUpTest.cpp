/*
 * Tests the start-up helpers: path cleanup, the data directory taken from a user's path, the
 * visible row count for a screen width, opening a bid directory, and reading the project header
 * from BID.MEM. For OpenBidData, the tests check the order of its missing-file messages and that
 * it finds files whatever their letter case. They also check that it replaces a stale index with a
 * single Bid.CDX holding the F_PS tag, and that it leaves the index alone when another opener
 * holds the table. MessageRecorder collects the messages raised during each test.
 */
#include "app/model/BidData.h"
#include "app/model/StartUp.h"
#include "store/FilePath.h"

#include "BidFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using fixture::MessageRecorder;

TEST(NormalizePathTest, CleansTheWayTheFilesAreAddressed)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"  /data/bid/Bid.CDX  ", "/data/bid/Bid.CDX"},
        {"/data//bid//Bid.CDX", "/data/bid/Bid.CDX"},
        {"/data///Bid.CDX", "/data//Bid.CDX"}, // pairs left to right, without overlap
        {"/data/bid/", "/data/bid"},
        {"/data/bid//", "/data/bid"},           // the pair becomes one, then the trailing one goes
        {"./Bid.CDX", "/Bid.CDX"},
        {"\t/data/Bid.CDX\r\n", "/data/Bid.CDX"},
        {"", ""},
    };
    // The given text is printed in quotes on failure, so leading and trailing blanks stay visible.
    for (const auto& c : cases)
        EXPECT_EQ(app::NormalizePath(c.given), c.expected) << '"' << c.given << '"';
}

TEST(DataDirectoryTest, AbsoluteWithoutTrailingSeparator)
{
    EXPECT_EQ(app::DataDirectoryOf("/data/bid/"), "/data/bid");
    // Unlike NormalizePath, DataDirectoryOf keeps a trailing blank.
    EXPECT_EQ(app::DataDirectoryOf("/data/proj "), "/data/proj "); // a blank is part of the name
    EXPECT_EQ(app::DataDirectoryOf("/data//bid"), "/data/bid");
    EXPECT_EQ(app::DataDirectoryOf("/"), "/");
    // A relative name is resolved against the process's current directory.
    EXPECT_EQ(app::DataDirectoryOf("rel"), (std::filesystem::current_path() / "rel").string());
}

TEST(VisibleRowsTest, TwentyEightRowsOnlyOnScreensWiderThan1000)
{
    // The switch lies strictly above 1000: 1000 still gives 21 rows, 1001 gives 28.
    const std::pair<int, int> cases[] = {{640, 21}, {1000, 21}, {1001, 28}, {1024, 28}, {1920, 28}};
    for (auto [width, rows] : cases)
        EXPECT_EQ(app::VisibleRowsFor(width), rows) << width;
}

TEST(OpenBidDataTest, MissingFilesAreReportedOneAtATime)
{
    // Each case leaves out one or both files. With both missing only BID.DBF is named, so exactly
    // one message comes out per failed open.
    const struct {
        bool dbf;
        bool mem;
        const char* missing;
    } cases[] = {{false, true, "BID.DBF"}, {true, false, "BID.MEM"}, {false, false, "BID.DBF"}};
    for (const auto& c : cases) {
        TempDir dir;
        if (c.dbf)
            fixture::WriteBid(dir.str(), {{"U ", 1}});
        if (c.mem)
            fixture::WriteMem(dir.str(), "1");
        MessageRecorder recorder;
        app::BidData data;
        data.started = true;
        EXPECT_FALSE(app::OpenBidData(data, dir.str()));
        // A failed open clears started.
        EXPECT_FALSE(data.started);
        ASSERT_EQ(recorder.messages.size(), 1u) << c.missing;
        const store::Message& m = recorder.messages[0];
        EXPECT_EQ(m.text, "\"" + dir.str() + "\"디렉토리에 데이타화일(" + c.missing + ")이 없습니다.");
        EXPECT_EQ(m.caption, "확인");
        EXPECT_EQ(m.icon, store::MessageIcon::Warning);
        // No index is made when a data file is missing.
        EXPECT_FALSE(store::FileExistsIn(dir.str(), "Bid.CDX"));
    }
}

TEST(OpenBidDataTest, FilesAreFoundWhateverTheirLetterCase)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), {{"U ", 1}});
    // The header is written as bid.mem and the table is renamed Bid.dbf, so neither file has the
    // upper-case spelling.
    fixture::WriteMem(dir.str(), "1", "bid.mem");
    std::filesystem::rename(dir.file("BID.DBF"), dir.file("Bid.dbf"));
    MessageRecorder recorder;
    app::BidData data;
    EXPECT_TRUE(app::OpenBidData(data, dir.str() + "/"));
    // dataDir keeps no trailing separator even when the caller passes one.
    EXPECT_EQ(data.dataDir, dir.str());
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_TRUE(store::FileExistsIn(dir.str(), "Bid.CDX"));
}

TEST(OpenBidDataTest, StaleIndexIsDeletedAndRebuilt)
{
    TempDir dir;
    // The lines are stored as F_SEQ 2 then 1, so the F_PS order differs from record order.
    fixture::WriteBid(dir.str(), {{"U ", 2}, {"U ", 1}});
    fixture::WriteMem(dir.str(), "1");
    // Another program's index, and a second spelling of it.
    WriteFileBytes(dir.file("Bid.CDX"), std::string(512, '\x01'));
    WriteFileBytes(dir.file("BID.cdx"), "junk");
    MessageRecorder recorder;
    app::BidData data;
    ASSERT_TRUE(app::OpenBidData(data, dir.str()));
    EXPECT_TRUE(recorder.messages.empty());
    // Both spellings are replaced by one index file that FileExistsIn finds as Bid.CDX.
    EXPECT_FALSE(std::filesystem::exists(dir.file("BID.cdx")));
    ASSERT_TRUE(store::FileExistsIn(dir.str(), "Bid.CDX"));

    // The shared table is closed; opening it finds the tag F_PS as order 1.
    ASSERT_FALSE(data.table->Table().Active());
    ASSERT_TRUE(data.table->OpenShared(dir.str(), "Bid.dbf", "CDX"));
    store::WorkArea& area = data.table->Table().Area();
    ASSERT_EQ(area.TagCount(), 1);
    EXPECT_EQ(area.TagName(1), "F_PS");
    // Order 1 is the F_PS tag, and its first entry is record 2, the line with F_SEQ 1.
    ASSERT_TRUE(area.SetOrder(1));
    area.GoTop();
    EXPECT_EQ(area.RecNo(), 2u);
    data.table->Close();
}

TEST(OpenBidDataTest, TableHeldElsewhereKeepsItsIndexAndSaysNothing)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), {{"U ", 1}});
    fixture::WriteMem(dir.str(), "1");
    // A readable index text naming the F_PS tag and its key expression.
    WriteFileBytes(dir.file("Bid.CDX"), "BIDINDEX 1\nF_PS\tF_PART + str(F_Seq,6)\n");
    store::TOrvTable holder;
    ASSERT_TRUE(holder.OpenExclusive(dir.str(), "BID.DBF", "CDX"));

    MessageRecorder recorder;
    app::BidData data;
    data.started = true;
    // With the table held exclusively elsewhere, the open still succeeds without a message. It
    // leaves the index file unchanged and does not hold the table exclusively itself.
    EXPECT_TRUE(app::OpenBidData(data, dir.str()));
    EXPECT_TRUE(data.started);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(ReadFileBytes(dir.file("Bid.CDX")), "BIDINDEX 1\nF_PS\tF_PART + str(F_Seq,6)\n");
    EXPECT_FALSE(data.table->Table().Exclusive());
}

TEST(ProjectHeaderTest, ReadsTheHeaderVariables)
{
    TempDir dir;
    fixture::WriteMem(dir.str(), "2");
    // These are the values WriteMem writes for the argument "2"; the texts are compared through
    // fixture::Cp.
    const app::ProjectHeader h = app::ReadProjectHeader(dir.file("BID.MEM"));
    EXPECT_EQ(h.desc, fixture::Cp("하천 정비공사"));
    EXPECT_EQ(h.type, "2");
    EXPECT_EQ(h.mtno, "M-0042");
    EXPECT_EQ(h.cdno, "C-2024-17");
    EXPECT_EQ(h.auth, fixture::Cp("조달청"));
    EXPECT_EQ(h.name, fixture::Cp("이담당"));
    EXPECT_EQ(h.tel, "02-123-4567");
    EXPECT_EQ(h.comp, fixture::Cp("한빛건설"));
}
