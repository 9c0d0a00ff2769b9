#include "app/StartDirectory.h"

#include "TempDir.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// Without an argument the program's own directory is used when it holds BID.DBF, and the folder
// chooser is asked otherwise; a directory named on the command line is taken as given, made
// absolute.
TEST(StartDirectoryTest, ProgramDirectoryOrTheFolderChooser)
{
    TempDir withData;
    std::ofstream(withData.file("BID.DBF")) << "x";
    TempDir withoutData;
    TempDir chosen;

    struct Case {
        const char* name;
        QStringList arguments;
        QString programDir;
        QString answer;   // what the chooser returns; empty: the user cancels
        QString expected;
        int asked;
    };
    const std::vector<Case> cases = {
        {"data next to the program", {}, Q(withData.str()), Q(chosen.str()), Q(withData.str()), 0},
        {"no data next to the program", {}, Q(withoutData.str()), Q(chosen.str()), Q(chosen.str()), 1},
        {"chooser cancelled", {}, Q(withoutData.str()), QString(), QString(), 1},
        {"directory named", {Q(withoutData.str() + "/./sub/..")}, Q(withData.str()), Q(chosen.str()),
         Q(withoutData.str()), 0},
        {"relative directory named", {QStringLiteral("rel")}, Q(withData.str()), Q(chosen.str()),
         QDir::current().absoluteFilePath(QStringLiteral("rel")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        const QString dir = app::StartDirectory(c.arguments, c.programDir, [&] {
            ++asked;
            return c.answer;
        });
        EXPECT_EQ(dir, c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

// The options are answered by the program itself before any window: usage and version on standard
// output with status 0, an unknown option or two directories with the usage on standard error and
// status 2.
TEST(StartDirectoryTest, OptionsAndTheirExitStatus)
{
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out; // a text standard output holds
        std::string err; // a text standard error holds
    };
    const std::string usage = "사용법: bid [자료경로]";
    const std::vector<Case> cases = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, std::string("bid ") + BID_VERSION_TEXT + "\n", ""},
        {{"--frobnicate"}, 2, "", "알 수 없는 옵션입니다: --frobnicate"},
        {{"/tmp", "--help"}, 0, usage, ""},
        {{"/tmp/a", "/tmp/b"}, 2, "", usage},
    };
    for (const Case& c : cases) {
        TempDir capture;
        std::string command = std::string("QT_QPA_PLATFORM=offscreen '") + BID_PATH + "'";
        for (const std::string& arg : c.args)
            command += " '" + arg + "'";
        SCOPED_TRACE(command);
        command += " >'" + capture.file("out") + "' 2>'" + capture.file("err") + "' </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        const std::string out = ReadFileBytes(capture.file("out"));
        const std::string err = ReadFileBytes(capture.file("err"));
        if (c.out.empty())
            EXPECT_EQ(out, "");
        else
            EXPECT_NE(out.find(c.out), std::string::npos) << out;
        if (c.err.empty())
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.err), std::string::npos) << err;
    }
}
