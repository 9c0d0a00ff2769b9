/*
 * Tests the store's save primitives. WriteFileAtomically writes beside the target and renames over
 * it, keeping the replaced file's mode and writing through a symbolic link to its target.
 * CopyFileAtomically copies the same way. SaveFile exposes the separate Open and Write steps.
 * IsSaveFileLeftover recognises what a crash leaves, and RemoveLeftovers or an exclusive TOrvTable
 * open removes it. Failures that would disturb the test process run in forked children.
 */
#include "store/SaveFile.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const std::string& path)
{
    // If stat fails, st stays zeroed and the mode reads 0.
    struct stat st = {};
    ::stat(path.c_str(), &st);
    // The mask keeps the permission bits plus setuid, setgid and sticky, dropping the file type.
    return st.st_mode & 07777;
}

int CountEntries(const fs::path& dir)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

TEST(SaveFile, NewFileAndReplacementKeepTheModeOfWhatTheyReplace)
{
    TempDir dir;
    const std::string path = dir.file("BID.MEM");
    std::string error;
    ASSERT_TRUE(store::WriteFileAtomically(path, "first", error)) << error;
    EXPECT_EQ(ReadFileBytes(path), "first");

    ::chmod(path.c_str(), 0640);
    // The larger replacement after chmod checks that mode 0640 survives, and that only the target
    // remains afterwards.
    ASSERT_TRUE(store::WriteFileAtomically(path, std::string(100000, 'x'), error)) << error;
    EXPECT_EQ(ReadFileBytes(path), std::string(100000, 'x'));
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(CountEntries(dir.path()), 1) << "no temporary file stays";
}

TEST(SaveFile, RefusesWhatItMustNotReplace)
{
    TempDir dir;
    const std::string readOnly = dir.file("RO.DBF");
    WriteFileBytes(readOnly, "old");
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directory(dir.path() / "sub");
    const std::string dangling = dir.file("LINK.MEM");
    fs::create_symlink(dir.path() / "nowhere", dangling);

    // A read-only file, a directory and a dangling link are each refused, with the path in the
    // error. None is touched, leaving RO.DBF, sub and LINK.MEM as the three entries.
    for (const std::string& target : {readOnly, dir.file("sub"), dangling}) {
        std::string error;
        EXPECT_FALSE(store::WriteFileAtomically(target, "new", error)) << target;
        EXPECT_NE(error.find(target), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFileBytes(readOnly), "old");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(CountEntries(dir.path()), 3);
}

TEST(SaveFile, LinkedTargetIsReplacedAndTheLinkStays)
{
    TempDir dir;
    fs::create_directory(dir.path() / "real");
    const std::string real = dir.file("real/BID.MEM");
    WriteFileBytes(real, "old");
    const std::string link = dir.file("BID.MEM");
    fs::create_symlink(real, link);
    std::string error;
    // Writing through the link replaces the real file's content and leaves the link itself in
    // place.
    ASSERT_TRUE(store::WriteFileAtomically(link, "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "new");
}

TEST(SaveFile, FullDiskLeavesTheOldFileWholeAndNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.file("BID.DBF");
    WriteFileBytes(path, "old content");
    // A file size limit makes every write past it fail as on a full device.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The lowered limit and the ignored signal stay in the child. The exit code is 0 only if the
    // 100000-byte write past the 4096-byte limit was refused with the system's message.
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool ok = store::WriteFileAtomically(path, std::string(100000, 'n'), error);
        _exit(!ok && error.find("파일이 너무 큽니다") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(path), "old content");
    // Only the old file remains: the partial temporary was removed.
    EXPECT_EQ(CountEntries(dir.path()), 1);
}

TEST(SaveFile, CrashBeforeRenameLeavesOnlyALeftoverThatIsRemovedLater)
{
    TempDir dir;
    const std::string path = dir.file("BID.DBF");
    WriteFileBytes(path, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips destructors, so the temporary written by Write is neither committed nor
        // removed, giving two entries.
        store::SaveFile file(path);
        if (file.Open() && file.Write(std::string("half")))
            _exit(0); // dies between write and rename: no destructor, no commit
        _exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(CountEntries(dir.path()), 2);

    WriteFileBytes(dir.file(".notours"), "x");
    // The count returned is 1: only the crash temporary is removed, and .notours, not of the
    // leftover form, stays.
    EXPECT_EQ(store::RemoveLeftovers(dir.str()), 1);
    EXPECT_EQ(CountEntries(dir.path()), 2);
    EXPECT_TRUE(fs::exists(dir.path() / ".notours"));
}

TEST(SaveFile, CopyIsExact)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    WriteFileBytes(dir.file("a"), bytes);
    std::string error;
    ASSERT_TRUE(store::CopyFileAtomically(dir.file("a"), dir.file("b"), error)) << error;
    EXPECT_EQ(ReadFileBytes(dir.file("b")), bytes);
    EXPECT_FALSE(store::CopyFileAtomically(dir.file("missing"), dir.file("c"), error));
    EXPECT_FALSE(fs::exists(dir.path() / "c"));
}

TEST(SaveFile, LeftoversOfThisProgramAreRecognisedAndNothingElse)
{
    struct Case {
        const char* name;
        bool leftover;
    };
    // Any name ending in a bidtmp- suffix counts. Other suffixes count only after the program's
    // own file names (BID, BIDCHG, BidRpt3, BidRpt4, in any case) and only when long enough. A
    // two-character suffix and BidRpt5 are refused.
    const Case cases[] = {
        {".BID.MEM.bidtmp-Ab3dEf", true},
        {".REPORT.PDF.bidtmp-x1y2z3", true},
        {".BID.DBF.a1B2c3", true},    // the table's own earlier temporary files
        {".Bid.dbf.XyZ123", true},
        {".BIDCHG.DBF.Q1w2E3", true},
        {".BID.MEM.Ab12Cd34", true},
        {".BID.CDX.abcdef", true},
        {".BidRpt3.DBF.k9k9k9", true},
        {".BidRpt4.CDX.tmp123-456", true},
        {"BID.DBF", false},
        {".profile", false},
        {".BID.DBF.a1", false},        // too short a suffix
        {".NOTES.TXT.abcdef", false},  // someone else's file
        {".BidRpt5.DBF.abcdef", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::IsSaveFileLeftover(c.name), c.leftover) << c.name;
}

TEST(SaveFile, ExclusiveOpenOfTheTableRemovesCrashLeftovers)
{
    TempDir dir;
    ASSERT_TRUE(store::CreateBidTable(dir.str(), "BID", store::kIndexKindCdx));
    const std::vector<std::string> leftovers = {".BID.DBF.a1B2c3", ".BID.MEM.bidtmp-Ab3dEf", ".BidRpt3.DBF.k9k9k9",
                                                ".BID.CDX.abcdef"};
    const std::vector<std::string> kept = {".profile", "notes.txt", ".NOTES.TXT.abcdef"};
    for (const std::string& name : leftovers)
        WriteFileBytes(dir.file(name), "left by a crash");
    for (const std::string& name : kept)
        WriteFileBytes(dir.file(name), "the user's");

    store::TOrvTable shared;
    // A shared open must not remove anything, since another process may still be saving.
    ASSERT_TRUE(shared.OpenShared(dir.str(), "BID.DBF", "CDX"));
    shared.Close();
    for (const std::string& name : leftovers)
        EXPECT_TRUE(fs::exists(dir.file(name))) << name << ": a shared open removes nothing";

    store::TOrvTable table;
    // Only the exclusive open sweeps the leftovers. The user's files, including one of similar
    // shape, keep their content.
    ASSERT_TRUE(table.OpenExclusive(dir.str(), "BID.DBF", "CDX"));
    table.Close();
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFileBytes(dir.file(name)), "the user's") << name;
}
