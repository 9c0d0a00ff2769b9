/*
 * Tests the safety copies kept of a data directory's BID.DBF and BID.MEM. These are a one-time
 * original, timed backups listed newest first up to a kept count, restores of a chosen backup, and
 * RunBackup, whose Ensure must succeed before a run changes anything. Each test works in its own
 * temporary directory, and the failure test also caps the file size a copy may write, so copying
 * breaks partway. After any failure, the data files, the older backup and the directory's entries
 * must be as they were.
 */
#include "statement/model/SafetyCopies.h"

#include "FileSizeLimit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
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
    // A value of -1 lets mktime decide daylight saving for the local zone, so the result is the
    // local wall-clock moment in any season.
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t)) + seconds;
}

class SafetyCopiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A small table file and a memo file to copy; the tests only compare their bytes.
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
    // The second KeepOriginal comes after BID.MEM changed and must keep the first copy, so the
    // original still holds mem-1.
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
    // Twenty-two backups were taken and the last one listed is mem-2, so the two oldest were
    // dropped. Backups 20 and 21 share the newest second: the later one is listed first and its
    // name takes a -2 suffix, while the oldest kept, the first in its second, has none.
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
    // The newest listed backup is the only one taken here.
    ASSERT_TRUE(RestoreBackup(m_dir.str(), ListBackups(m_dir.str()).front(), error)) << error;
    EXPECT_EQ(ReadFileBytes(m_dir.file("BID.DBF")), dbf);
    EXPECT_EQ(ReadFileBytes(m_dir.file("BID.MEM")), "mem-1");
}

// Without its backup the run may not change anything: Ensure fails and says why, and asks again
// next time.
TEST_F(SafetyCopiesTest, AFailingBackupIsReportedAndNotCountedAsTaken)
{
    // Once this file is removed, the same RunBackup succeeds, which shows a failed Ensure records
    // nothing as taken.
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

namespace {

// Names are sorted, so comparisons do not depend on the order of directory iteration.
std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The original, a backup and a restore that cannot be written whole (a disk full within the table,
// a backup whose BID.MEM is gone) fail with a message, count as nothing, and leave the data
// directory's files and the older copies byte for byte as they were.
TEST_F(SafetyCopiesTest, CopiesThatFailMidwayLeaveEveryFileWhole)
{
    enum class Step { Original, Backup, Restore };
    struct Case {
        const char* what;
        Step step;
        rlim_t sizeLimit; // 0: none
        bool backupMemGone;
    };
    // A 100-byte cap is below both table files, 8 + 200 = 208 and 8 + 300 = 308 bytes, so every
    // copy of BID.DBF breaks partway.
    const Case cases[] = {
        {"original, disk full", Step::Original, 100, false},
        {"backup, disk full", Step::Backup, 100, false},
        {"restore, disk full", Step::Restore, 100, false},
        {"restore, backup's BID.MEM gone", Step::Restore, 0, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteFileBytes(dir.file("BID.DBF"), std::string("\x03\x7e\x01\x02\x05\x00\x00\x00", 8) + std::string(200, 'x'));
        WriteFileBytes(dir.file("BID.MEM"), "mem-1");
        std::string error;
        // One complete backup exists before the failing step. Both data files then change, so a
        // restore would differ from them.
        ASSERT_TRUE(TakeBackup(dir.str(), error, Moment(0))) << error;
        WriteFileBytes(dir.file("BID.DBF"), std::string("\x03\x7e\x01\x02\x05\x00\x00\x00", 8) + std::string(300, 'y'));
        WriteFileBytes(dir.file("BID.MEM"), "mem-2");
        const std::vector<BackupEntry> backups = ListBackups(dir.str());
        ASSERT_EQ(backups.size(), 1u);
        const std::string backupDbf = ReadFileBytes(backups[0].path + "/BID.DBF");
        if (c.backupMemGone)
            fs::remove(backups[0].path + "/BID.MEM");
        const std::string dbf = ReadFileBytes(dir.file("BID.DBF"));
        const std::vector<std::string> names = NamesIn(dir.str());

        error.clear();
        bool done = true;
        {
            // The cap lasts only for this scope, so the checks after it can read and list freely.
            FileSizeLimit limit(c.sizeLimit);
            switch (c.step) {
            case Step::Original:
                done = KeepOriginal(dir.str(), error);
                break;
            case Step::Backup:
                // Five seconds after the first backup, so the new backup gets a different folder
                // name.
                done = TakeBackup(dir.str(), error, Moment(5));
                break;
            case Step::Restore:
                done = RestoreBackup(dir.str(), backups[0], error);
                break;
            }
        }
        EXPECT_FALSE(done) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(ReadFileBytes(dir.file("BID.DBF")), dbf) << c.what;
        EXPECT_EQ(ReadFileBytes(dir.file("BID.MEM")), "mem-2") << c.what;
        // A backup without BID.MEM is no longer listed.
        EXPECT_EQ(ListBackups(dir.str()).size(), c.backupMemGone ? 0u : 1u) << c.what;
        EXPECT_EQ(ReadFileBytes(backups[0].path + "/BID.DBF"), backupDbf) << c.what;
        EXPECT_EQ(NamesIn(backups[0].path).size(), c.backupMemGone ? 1u : 2u) << c.what; // no partial file
        // No case ran KeepOriginal successfully, so the original folder holds no table.
        EXPECT_FALSE(fs::exists(OriginalDirectory(dir.str()) + "/BID.DBF")) << c.what;
        std::vector<std::string> after = NamesIn(dir.str());
        std::erase(after, std::string(kOriginalFolder)); // an empty folder may stay
        EXPECT_EQ(after, names) << c.what; // no temporary file left
    }
}
