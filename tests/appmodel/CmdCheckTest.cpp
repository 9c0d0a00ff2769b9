/*
 * Runs the bidctl executable's check command as a child process through the shell and judges it
 * only by its exit code and by what it wrote to standard output and standard error. Check
 * redirects both streams into files of a throwaway directory and reads them back, so each test
 * sees what a user at a terminal would see. The tests cover wrong usage, a directory that is
 * packed and upgraded and then checked again, a missing BID.MEM, and a table held open by another
 * opener.
 */
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include "BidFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs `bidctl check` with `args` as a separate program, as a user or a script does.
Outcome Check(const std::vector<std::string>& args)
{
    TempDir capture;
    std::string command = std::string("'") + BIDCTL_PATH + "' check";
    for (const auto& arg : args)
        command += " '" + arg + "'";
    command += " >'" + capture.file("out") + "' 2>'" + capture.file("err") + "'";
    const int status = std::system(command.c_str());
    // A child ended by a signal instead of an exit gets -1, which no test expects, so such a run
    // fails every code check.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code, ReadFileBytes(capture.file("out")), ReadFileBytes(capture.file("err"))};
}

} // namespace

TEST(CmdCheckTest, UsageErrors)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"--help"}}) {
        const Outcome o = Check(args);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("bidctl check DIR"), std::string::npos);
    }
}

TEST(CmdCheckTest, ChecksAndUpgradesLikeTheProgramStartUp)
{
    TempDir dir;
    fixture::CreateTable(dir.file("BID.DBF"), fixture::LayoutWithout({"F_MA", "F_LA", "F_EQ"}));
    fixture::AppendLines(dir.str(), "BID.DBF",
                         {{"U ", 1, "1", 0, 3}, {"U ", 2, "2", 5, 0, "", true}, {"U ", 3, "2", 6, 0}});
    fixture::WriteMem(dir.str(), "1");

    // The trailing separator is dropped: the report names the directory without it.
    const Outcome o = Check({dir.str() + "/"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, dir.str() + ": 내역 2줄, 삭제된 줄 1줄 정리, 구버전 갱신 함\n");

    const auto records = fixture::ReadRecords(dir.str(), "BID.DBF");
    ASSERT_EQ(records.size(), 2u);
    // 21 fields means F_MA, F_LA and F_EQ were added. The first line is level 1 and is followed by
    // a level-2 line, so it gets F_NLVL "2" and takes 3 as its quantity.
    EXPECT_EQ(records[0].size(), 21u);
    EXPECT_EQ(std::get<std::string>(records[0].at("F_NLVL")), "2");
    EXPECT_EQ(std::get<double>(records[0].at("F_QQTY")), 3);

    // A second run over the result has nothing left to pack or upgrade, so the check can be
    // repeated.
    const Outcome again = Check({dir.str()});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, dir.str() + ": 내역 2줄, 삭제된 줄 0줄 정리, 구버전 갱신 없음\n");
}

TEST(CmdCheckTest, FailuresGiveTheSystemsMessage)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), {{"U ", 1}});
    {
        const Outcome o = Check({dir.str()});
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "\"" + dir.str() + "\"디렉토리에 데이타화일(BID.MEM)이 없습니다.\n");
    }
    fixture::WriteMem(dir.str(), "1");
    // Held exclusively by this test for the rest of the scope, so the child process cannot open
    // BID.DBF.
    store::TOrvTable holder;
    ASSERT_TRUE(holder.OpenExclusive(dir.str(), "BID.DBF", "CDX"));
    {
        const Outcome o = Check({dir.str()});
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, "");
        // The busy message comes out with its parts on separate lines and a closing line, and the
        // exit code is 1.
        EXPECT_EQ(o.err, dir.str() + "/BID.DBF\n다른 사용자가 사용하고 있습니다.\n데이타 정보 Error \n");
    }
}
