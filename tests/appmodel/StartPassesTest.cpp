#include "app/model/DataCheck.h"
#include "app/model/StartPasses.h"
#include "app/model/StartUp.h"

#include "BidFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>

using fixture::Line;
using fixture::MessageRecorder;
using fixture::RecordingProgress;

namespace {

// Part and sequence number of a line, e.g. "U1/3".
std::string Key(const fixture::Record& r)
{
    return std::get<std::string>(r.at("F_PART")) + "/" + std::to_string(static_cast<int>(std::get<double>(r.at("F_SEQ"))));
}

std::map<std::string, std::string> Column(const std::vector<fixture::Record>& records, const char* field)
{
    std::map<std::string, std::string> column;
    for (const auto& r : records) {
        const auto& v = r.at(field);
        column[Key(r)] = std::holds_alternative<std::string>(v) ? std::get<std::string>(v)
                                                                 : std::to_string(std::get<double>(v));
    }
    return column;
}

class StartPassesTest : public ::testing::Test {
protected:
    // The start-up of the program up to the statement panel.
    bool Run()
    {
        fixture::WriteMem(m_dir.str(), "2");
        m_data.started = true;
        return app::OpenBidData(m_data, m_dir.str()) && app::SetInit(m_data, m_progress) &&
               app::RunStartPasses(m_data, m_progress);
    }
    std::vector<fixture::Record> Records()
    {
        m_data.table->Close();
        return fixture::ReadRecords(m_dir.str(), "BID.DBF");
    }

    TempDir m_dir;
    app::BidData m_data;
    MessageRecorder m_messages;
    RecordingProgress m_progress;
};

} // namespace

TEST_F(StartPassesTest, LevelsLinkToTheNextLineOfTheSamePartInStatementOrder)
{
    // Stored out of statement order on purpose.
    fixture::WriteBid(m_dir.str(), {{"U2", 2, "2"},
                                    {"U1", 4, "1"},
                                    {"U1", 1, "1"},
                                    {"T1", 1, "1"},
                                    {"U3", 1, "1"},
                                    {"U1", 3, "2"},
                                    {"U2", 1, "1"},
                                    {"U1", 2, "2"}});
    ASSERT_TRUE(Run());
    EXPECT_TRUE(m_messages.messages.empty());
    EXPECT_TRUE(m_data.started);

    // Written to disk while the table stays open: the raw F_NLVL bytes of the file.
    const std::string bytes = ReadFileBytes(m_dir.file("BID.DBF"));
    const store::WorkArea& area = m_data.table->Table().Area();
    const int header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const int length = area.File().RecordLength();
    const int offset = area.Fields()[static_cast<std::size_t>(area.FieldIndex("F_NLVL"))].offset;
    std::string onDisk;
    for (int r = 0; r < 8; ++r)
        onDisk += bytes[static_cast<std::size_t>(header + r * length + offset)];
    EXPECT_EQ(onDisk, "21211122"); // in record order

    const std::map<std::string, std::string> expected = {
        {"T1/1", "1"},                                             // alone in its part
        {"U1/1", "2"}, {"U1/2", "2"}, {"U1/3", "1"}, {"U1/4", "1"}, // 1,2,2,1 gives 2,2,1,1
        {"U2/1", "2"}, {"U2/2", "2"},                              // its own level, not U3's 1
        {"U3/1", "1"},
    };
    EXPECT_EQ(Column(Records(), "F_NLVL"), expected);
}

TEST_F(StartPassesTest, HeadingsTakeTheirTotalQuantityItemsKeepTheirs)
{
    fixture::WriteBid(m_dir.str(), {{"U1", 1, "1", 0, 3},    // heading: level 1 before level 2
                                    {"U1", 2, "2", 5, 8},    // item under it
                                    {"U1", 3, "2", 0, 4},    // last item: its next level is its own
                                    {"U1", 4, "0", 7, 9},    // level 0 line, next is the same
                                    {"U2", 1, "0", 2, 6}});  // next line is another part's
    ASSERT_TRUE(Run());
    const std::map<std::string, std::string> expected = {
        {"U1/1", "3.000000"}, {"U1/2", "5.000000"}, {"U1/3", "0.000000"}, {"U1/4", "7.000000"}, {"U2/1", "2.000000"},
    };
    EXPECT_EQ(Column(Records(), "F_QQTY"), expected);
}

TEST_F(StartPassesTest, UpgradedTableIsLinkedInStatementOrderNotRecordOrder)
{
    // An older table stored out of order. In record order U1/3 would look like a heading (its next
    // record has level 2) and lose its quantity 4 to its total 9, and U1/1 would not.
    fixture::CreateTable(m_dir.file("BID.DBF"), fixture::LayoutWithout({"F_MA", "F_LA", "F_EQ"}));
    fixture::AppendLines(m_dir.str(), "BID.DBF", {{"U1", 3, "1", 4, 9}, {"U1", 2, "2", 5, 0}, {"U1", 1, "1", 0, 3}});
    ASSERT_TRUE(Run());
    const auto records = Records();
    EXPECT_EQ(Column(records, "F_NLVL"), (std::map<std::string, std::string>{{"U1/1", "2"}, {"U1/2", "1"}, {"U1/3", "1"}}));
    EXPECT_EQ(Column(records, "F_QQTY"),
              (std::map<std::string, std::string>{{"U1/1", "3.000000"}, {"U1/2", "5.000000"}, {"U1/3", "4.000000"}}));
}

TEST_F(StartPassesTest, LevelThatIsNotADigitIsReportedAndChangesNothing)
{
    for (const char* bad : {"A", " ", "-"}) {
        SCOPED_TRACE(bad);
        TempDir dir;
        fixture::WriteBid(dir.str(), {{"U1", 1, "1", 0, 3, "", false, "9"},
                                      {"U1", 2, bad, 5, 8, "", false, "9"},
                                      {"U1", 3, "2", 0, 4, "", false, "9"}});
        fixture::WriteMem(dir.str(), "1");
        // The third line is deleted: a start that fails must not have packed it away either.
        const std::string path = dir.str() + "/BID.DBF";
        std::string bytes = ReadFileBytes(path);
        const std::size_t header = static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8));
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8));
        bytes[header + 2 * length] = '*';
        WriteFileBytes(path, bytes);
        MessageRecorder messages;
        RecordingProgress progress;
        app::BidData data;
        data.started = true;
        ASSERT_TRUE(app::OpenBidData(data, dir.str()));
        EXPECT_FALSE(app::SetInit(data, progress));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  std::string("F_PART \"U1\", F_SEQ 2 줄의 단계(F_LVL) \"") + bad + "\"이(가) 숫자가 아닙니다.");
        EXPECT_EQ(messages.messages[0].caption, "오류");
        EXPECT_EQ(messages.messages[0].icon, store::MessageIcon::Error);
        EXPECT_FALSE(data.started);
        EXPECT_FALSE(progress.Shown());
        data.table->Close();
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
}

TEST_F(StartPassesTest, GaugeReachesTheEndOnlyAfterTheLastPass)
{
    const struct {
        const char* layout;
        bool old;
        std::vector<int> percents; // after every update of the gauge
    } cases[] = {
        // Maximum 3 + 1: the quantity pass steps three times, then the end fills the gauge.
        {"current", false, {0, 25, 50, 75, 100}},
        // Maximum 2 * 3 + 1: the copy and the quantity pass take one step per line each.
        {"older", true, {0, 14, 28, 42, 57, 71, 85, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        TempDir dir;
        const std::vector<Line> lines = {{"U ", 1, "1"}, {"U ", 2, "2"}, {"U ", 3, "2"}};
        if (c.old) {
            fixture::CreateTable(dir.file("BID.DBF"), fixture::LayoutWithout({"F_NLVL"}));
            fixture::AppendLines(dir.str(), "BID.DBF", lines);
        } else {
            fixture::WriteBid(dir.str(), lines);
        }
        fixture::WriteMem(dir.str(), "1");
        MessageRecorder messages;
        RecordingProgress progress;
        app::BidData data;
        ASSERT_TRUE(app::OpenBidData(data, dir.str()));
        ASSERT_TRUE(app::SetInit(data, progress));
        ASSERT_TRUE(app::RunStartPasses(data, progress));
        EXPECT_EQ(progress.percents, c.percents);
        EXPECT_EQ(progress.opened, 1);
        EXPECT_FALSE(progress.Shown());
    }
}

// A level-"0" line goes into its part's totals on its own and heads nothing: whatever follows it,
// the quantity pass keeps the authority's quantity.
TEST_F(StartPassesTest, LevelZeroLinesKeepTheirQuantity)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::map<std::string, std::string> quantities;
    };
    const std::vector<Case> cases = {
        {"item at level 0 before a level-1 heading",
         {{"U1", 1, "0", 2, 0}, {"U1", 2, "1", 0, 4}, {"U1", 3, "2", 5, 0}},
         {{"U1/1", "2.000000"}, {"U1/2", "4.000000"}, {"U1/3", "5.000000"}}},
        {"level-0 line carrying a heading quantity before a deeper line",
         {{"U1", 1, "1", 0, 0}, {"U1", 2, "2", 3, 0}, {"U1", 3, "0", 1.5, 7}, {"U1", 4, "3", 1, 0}},
         {{"U1/1", "0.000000"}, {"U1/2", "3.000000"}, {"U1/3", "1.500000"}, {"U1/4", "1.000000"}}},
        {"level-0 heading before a deeper line stays a heading without quantity",
         {{"U1", 1, "0", 0, 9}, {"U1", 2, "2", 6, 0}},
         {{"U1/1", "0.000000"}, {"U1/2", "6.000000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fixture::WriteBid(dir.str(), c.lines);
        fixture::WriteMem(dir.str(), "2");
        app::BidData data;
        data.started = true;
        ASSERT_TRUE(app::OpenBidData(data, dir.str()) && app::SetInit(data, m_progress) &&
                    app::RunStartPasses(data, m_progress));
        data.table->Close();
        EXPECT_EQ(Column(fixture::ReadRecords(dir.str(), "BID.DBF"), "F_QQTY"), c.quantities);
    }
}
