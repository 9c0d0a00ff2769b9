#include "statement/model/SafetyCopies.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace statement;
namespace fs = std::filesystem;

namespace {

// 2026-03-04 05:06:07 in local time, plus `seconds`.
long long Moment(int seconds)
{
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t)) + seconds;
}

class SafetyCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFileBytes(m_dir.file("BID.DBF"), std::string("\x03\x7e\x01\x02\x05\x00\x00\x00", 8) + std::string(200, 'x'));
        WriteFileBytes(m_dir.file("BID.MEM"), "mem-1");
    }
    TempDir m_dir;
};

} // namespace

TEST_F(SafetyCopiesTest, TheOriginalIsTakenOnceAndNeverOverwritten)
{
    std::string error;
    ASSERT_TRUE(KeepOriginal(m_dir.str(), error)) << error;
    const std::string original = OriginalDirectory(m_dir.str());
    EXPECT_EQ(ReadFileBytes(original + "/BID.DBF"), ReadFileBytes(m_dir.file("BID.DBF")));
    EXPECT_EQ(ReadFileBytes(original + "/BID.MEM"), "mem-1");
    WriteFileBytes(m_dir.file("BID.MEM"), "mem-2");
    ASSERT_TRUE(KeepOriginal(m_dir.str(), error));
    EXPECT_EQ(ReadFileBytes(original + "/BID.MEM"), "mem-1");
}

TEST_F(SafetyCopiesTest, BackupsAreExactListedNewestFirstAndTheLastTwentyKept)
{
    std::string error;
    for (int i = 0; i < 22; ++i) {
        WriteFileBytes(m_dir.file("BID.MEM"), "mem-" + std::to_string(i));
        ASSERT_TRUE(TakeBackup(m_dir.str(), error, Moment(i / 2))) << error; // two in each second
    }
    const std::vector<BackupEntry> list = ListBackups(m_dir.str());
    ASSERT_EQ(list.size(), kBackupsKept);
    EXPECT_EQ(list.front().name, "20260304-050617-2");
    EXPECT_EQ(list.front().when, "2026-03-04 05:06:17");
    EXPECT_EQ(list.front().lineCount, 5u);
    EXPECT_EQ(ReadFileBytes(list.front().path + "/BID.MEM"), "mem-21");
    EXPECT_EQ(list.back().name, "20260304-050608");
    EXPECT_EQ(ReadFileBytes(list.back().path + "/BID.MEM"), "mem-2");
}

TEST_F(SafetyCopiesTest, RestorePutsBackTheExactBytes)
{
    std::string error;
    ASSERT_TRUE(TakeBackup(m_dir.str(), error, Moment(0)));
    const std::string dbf = ReadFileBytes(m_dir.file("BID.DBF"));
    WriteFileBytes(m_dir.file("BID.DBF"), "changed");
    WriteFileBytes(m_dir.file("BID.MEM"), "changed");
    ASSERT_TRUE(RestoreBackup(m_dir.str(), ListBackups(m_dir.str()).front(), error)) << error;
    EXPECT_EQ(ReadFileBytes(m_dir.file("BID.DBF")), dbf);
    EXPECT_EQ(ReadFileBytes(m_dir.file("BID.MEM")), "mem-1");
}

// Without its backup the run may not change anything: Ensure fails and says why, and asks again
// next time.
TEST_F(SafetyCopiesTest, AFailingBackupIsReportedAndNotCountedAsTaken)
{
    WriteFileBytes(m_dir.file("백업"), "a file where the folder should be");
    RunBackup backup(m_dir.str());
    std::string error;
    EXPECT_FALSE(backup.Ensure(error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(backup.Taken());
    fs::remove(m_dir.file("백업"));
    EXPECT_TRUE(backup.Ensure(error)) << error;
    EXPECT_TRUE(backup.Taken());
    EXPECT_EQ(ListBackups(m_dir.str()).size(), 1u);
}
