/*
 * Tests WriteSubmission, which copies BID.DBF and BID.MEM from a prepared data directory to a
 * target directory standing for a diskette. Each case prepares a fresh project and then breaks one
 * thing. The breaks are a missing source file, a target path that cannot be a directory, the data
 * directory itself as target, a per-file size limit hit while the table is copied, or a folder in
 * place of BID.MEM on the medium. Each case expects one message text in the sink and a given
 * SubmissionResult. On success both files match the source; on any failure the medium keeps its
 * old pair unchanged, with no extra files.
 */
#include "app/model/SubmissionDisk.h"
#include "app/model/StartUp.h"

#include "BidFixture.h"
#include "FileSizeLimit.h"
#include "RecordingSink.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The sorted names of a directory's entries, so any partial or temporary file left on the medium
// changes the list.
std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(SubmissionDisk, CopiesOrSaysWhyNot)
{
    struct Case {
        const char* what;
        bool removeMem;    // BID.MEM missing in the data directory
        bool targetIsFile; // the "drive" cannot be written
        bool sameFolder;
        rlim_t sizeLimit;  // bytes a file may have while copying; 0: no limit
        bool memIsFolder;  // the medium holds a folder named BID.MEM: the second file cannot be written
        app::SubmissionResult result;
        const char* message; // {dir} stands for the data directory
    };
    const Case cases[] = {
        {"written", false, false, false, 0, false, app::SubmissionResult::Written, "정상적으로 완료 되었습니다."},
        {"source missing", true, false, false, 0, false, app::SubmissionResult::CopyFailed,
         "{dir}/BID.MEM 화일을 복사하는데 실패하였습니다."},
        {"drive unwritable", false, true, false, 0, false, app::SubmissionResult::WriteFailed,
         "디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다."},
        {"data directory as target", false, false, true, 0, false, app::SubmissionResult::WriteFailed,
         "제출할 위치가 자료경로와 같습니다. 다른 위치를 선택하세요."},
        {"medium full within the table", false, false, false, 900, false, app::SubmissionResult::WriteFailed,
         "디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다."},
        {"table written, BID.MEM not", false, false, false, 0, true, app::SubmissionResult::WriteFailed,
         "디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다."},
    };
    for (const Case& c : cases) {
        TempDir data;
        TempDir drive;
        fixture::WriteBid(data.str(), {{"U ", 1}, {"U ", 2, "2", 3}});
        fixture::WriteMem(data.str(), "1");
        // The medium already holds an old pair, so a failure can be shown to leave it untouched.
        WriteFileBytes(drive.file("BID.DBF"), "old diskette");
        if (c.memIsFolder)
            std::filesystem::create_directory(drive.file("BID.MEM"));
        else
            WriteFileBytes(drive.file("BID.MEM"), "old diskette's BID.MEM");
        app::BidData bid;
        app::NoProgress progress;
        // BID.MEM is removed only after PrepareProject has succeeded, so the missing source shows
        // up during the copy itself.
        ASSERT_EQ(app::PrepareProject(bid, data.str(), progress, nullptr), app::PrepareResult::Ready);
        if (c.removeMem)
            std::filesystem::remove(data.file("BID.MEM"));
        std::string target = drive.str();
        if (c.targetIsFile)
            target = drive.file("BID.DBF/inside");
        if (c.sameFolder)
            target = data.str();
        const std::string dbfBefore = ReadFileBytes(data.file("BID.DBF"));

        RecordingSink sink;
        {
            // The limit holds only for this scope, which covers the copy.
            FileSizeLimit limit(c.sizeLimit);
            EXPECT_EQ(app::WriteSubmission(bid, target, progress), c.result) << c.what;
        }
        std::string message = c.message;
        // Only the first {dir} is replaced; the one message that uses it holds just one.
        if (const auto at = message.find("{dir}"); at != std::string::npos)
            message.replace(at, 5, bid.dataDir);
        ASSERT_EQ(sink.Texts().size(), 1u) << c.what;
        EXPECT_EQ(sink.Texts()[0], message) << c.what;
        // The source table stays unchanged in every case.
        EXPECT_EQ(ReadFileBytes(data.file("BID.DBF")), dbfBefore) << c.what << ": the statement must stay";
        if (c.result == app::SubmissionResult::Written) {
            EXPECT_EQ(ReadFileBytes(drive.file("BID.DBF")), dbfBefore);
            EXPECT_EQ(ReadFileBytes(drive.file("BID.MEM")), ReadFileBytes(data.file("BID.MEM")));
            EXPECT_FALSE(bid.table->Table().Active()); // closed: the show sequence opens it again
        } else {
            // Whatever failed, the medium keeps its old pair byte for byte and no partial file.
            EXPECT_EQ(ReadFileBytes(drive.file("BID.DBF")), "old diskette") << c.what;
            if (!c.memIsFolder) {
                EXPECT_EQ(ReadFileBytes(drive.file("BID.MEM")), "old diskette's BID.MEM") << c.what;
            }
            // Exactly the two old names remain, so nothing written during a failed attempt was
            // left behind.
            EXPECT_EQ(NamesIn(drive.str()), (std::vector<std::string>{"BID.DBF", "BID.MEM"})) << c.what;
        }
    }
}
