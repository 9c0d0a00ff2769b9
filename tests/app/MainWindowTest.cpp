/*
 * Drives the main bid window through creation from a project folder, its show sequence (a data
 * check under a progress window, then the statement panel) and closing. Each test writes BID.DBF
 * and BID.MEM into a temporary directory with the fixture and captures every message box through
 * MessageCapture. ShowAndWait waits for ShowSequenceFinished, whose bool argument reports whether
 * the sequence succeeded. CountingMain stands in for the panel step to count it and to note
 * whether the progress window was still up then. The last two tests act from a zero-interval timer
 * while Checking() is true, and replace the window's prompt hooks so any dialog a command would
 * open is counted.
 */
#include "app/TFm_BidMain.h"
#include "app/TFm_CheckList.h"
#include "statement/ui/TBidPanel.h"
#include "statement/ui/TargetAdjustDialog.h"
#include "grid/TOrvGrid.h"
#include "app/model/StartPasses.h"
#include "store/FilePath.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTabWidget>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

using apptest::MessageCapture;
using fixture::Line;

namespace {

// One T1 line and three U1 lines; their level strings "1", "1", "2", "2" come back as the F_NLVL
// sequence "1222" in the show sequence test.
const std::vector<Line> kCompoundLines = {{"T1", 1, "1", 0, 1}, {"U1", 1, "1", 0, 3}, {"U1", 2, "2", 5, 0},
                                          {"U1", 3, "2", 6, 0}};

// Returns a marker naming the label instead of dereferencing null, so a missing label fails the
// comparison with its name in the output.
QString LabelText(const QWidget& window, const char* name)
{
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QString::fromLatin1(name));
}

// The window with the statement panel step counted.
class CountingMain : public app::TFm_BidMain {
public:
    using TFm_BidMain::TFm_BidMain;
    // Counts ShowStatementPanel calls; tests expect 1 after a good start and 0 after any failed
    // one.
    int panels = 0;
    // Starts true so a run that never reaches the panel cannot pass the check that the progress
    // window was gone.
    bool progressShownAtPanel = true;

protected:
    // Overrides the panel step without calling the base, so in CountingMain no statement panel is
    // built; the step is only counted.
    void ShowStatementPanel() override
    {
        ++panels;
        progressShownAtPanel = false;
        // Looks through every top-level widget for a visible one named Fm_Progress.
        for (QWidget* w : QApplication::topLevelWidgets())
            progressShownAtPanel = progressShownAtPanel || (w->objectName() == "Fm_Progress" && w->isVisible());
    }
};

// Shows the window and waits for the end of its show sequence.
bool ShowAndWait(app::TFm_BidMain& window)
{
    // The spy is made before show so the emission cannot happen unobserved.
    QSignalSpy finished(&window, &app::TFm_BidMain::ShowSequenceFinished);
    window.show();
    // Gives up after ten seconds and reports failure.
    if (!finished.wait(10000))
        return false;
    // The first emission's first argument is the sequence's success flag.
    return finished.at(0).at(0).toBool();
}

} // namespace

TEST(MainWindowTest, CreationFillsTheWindowFromTheProject)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), kCompoundLines);
    fixture::WriteMem(dir.str(), "2");
    MessageCapture capture;
    // The second StartOptions value is the screen width, which sets visibleRows: 1024 gives 28
    // rows.
    app::TFm_BidMain window(app::StartOptions{dir.str(), 1024});
    // With both files present, creation shows no message at all.
    EXPECT_TRUE(capture.shown.empty());
    EXPECT_TRUE(window.Data().started);
    // Before the show sequence the title carries the version; after it the title is plain, as the
    // show sequence test checks.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("전산내역입찰(BID/4.12)"));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);

    const app::MainButtons& b = window.Buttons();
    // Each button with its expected caption and tooltip; exit and report have no caption.
    const struct {
        QToolButton* button;
        const char* text;
        const char* hint;
    } buttons[] = {
        {b.exit, "", "닫기(Alt+X)"},
        {b.report, "", "보고서 작성(Ctrl+P)"},
        {b.info, "공사정보", "공사정보를 수정/저장(Ctrl+I)"},
        {b.disk, "디스켓만들기", "배포디스켓 만들기(Ctrl+D)"},
        {b.calcChong, "내역서계산", "내역서계산(F3)"},
        {b.calcJib, "내역서계산", "내역서계산(F3)"},
        {b.inputUnit, "입력형식(단가)", "단가입력(F7)"},
        {b.inputSplit, "입력형식(재/노/경)", "재노경입력(F7)"},
        {b.price, "단가입력/수정", "단가입력/수정(F7)"},
        {b.calcNae, "내역서계산", "내역서계산(F3)"},
        {b.find, "공종찾기", "공종찾기(F4)"},
    };
    for (const auto& c : buttons) {
        // A null button stops the test and names the caption it was meant to have.
        ASSERT_NE(c.button, nullptr) << c.text;
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(c.button->toolTip(), QString::fromUtf8(c.hint)) << c.text;
    }
    // Input type 1: the single-price toggle shows.
    EXPECT_EQ(window.InputType(), 1);
    EXPECT_FALSE(b.inputUnit->isHidden());
    EXPECT_TRUE(b.inputSplit->isHidden());

    QTabWidget* tabs = window.MainTabs();
    EXPECT_EQ(tabs->objectName(), QStringLiteral("C_Pct_Main"));
    ASSERT_EQ(tabs->count(), 3);
    const char* tabNames[][2] = {{"총괄집계", "C_Tsh_Chong"}, {"공사집계", "C_Tsh_Jib"}, {"공사내역", "C_Tsh_Nae"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(tabNames[i][0]));
        EXPECT_EQ(tabs->widget(i)->objectName(), QString::fromLatin1(tabNames[i][1]));
    }
    // The calculate buttons sit on the tab they serve, the input and search buttons on the
    // statement tab.
    EXPECT_EQ(b.calcChong->parentWidget(), tabs->widget(0));
    EXPECT_EQ(b.calcJib->parentWidget(), tabs->widget(1));
    for (QToolButton* nae : {b.inputUnit, b.inputSplit, b.price, b.calcNae, b.find})
        EXPECT_EQ(nae->parentWidget(), tabs->widget(2));
    EXPECT_EQ(tabs->currentIndex(), app::TFm_BidMain::kTabChong); // compound project

    // The header, disabled, with its captions and values.
    EXPECT_FALSE(window.HeaderPanel()->isEnabled());
    // Caption and value labels in pairs; C_Lbl_Path is checked apart since it holds the temporary
    // directory, and the total reads "0" before any amount is set.
    const char* header[][2] = {
        {"C_Lbl_DescCaption", "공 사 명:"}, {"C_Lbl_Desc", "하천 정비공사"},
        {"C_Lbl_PathCaption", "자료경로:"}, {"C_Lbl_MtnoCaption", "관리번호:"},
        {"C_Lbl_Mtno", "M-0042"},           {"C_Lbl_CdnoCaption", "코드번호:"},
        {"C_Lbl_Cdno", "C-2024-17"},        {"C_Lbl_AuthCaption", "수요기관:"},
        {"C_Lbl_Auth", "조달청"},           {"C_Lbl_NameCaption", "담 당 자:"},
        {"C_Lbl_Name", "이담당"},           {"C_Lbl_TelCaption", "연 락 처:"},
        {"C_Lbl_Tel", "02-123-4567"},       {"C_Lbl_Type", "[복합공사]"},
        {"C_Lbl_Part", ""},                 {"C_Lbl_TotalCaption", "총 공사 금액 : "},
        {"C_Lbl_Total", "0"},
    };
    for (const auto& h : header)
        EXPECT_EQ(LabelText(window, h[0]), QString::fromUtf8(h[1])) << h[0];
    EXPECT_EQ(LabelText(window, "C_Lbl_Path"), QString::fromStdString(dir.str()));
    // The company name is compared in the fixture's Cp form.
    EXPECT_EQ(window.CompanyName(), fixture::Cp("한빛건설"));
    EXPECT_EQ(window.Data().projectType, "2");
    EXPECT_EQ(window.Data().partCode, "");
    EXPECT_EQ(window.Data().startRow, 1);

    // The client area waits for the data check.
    EXPECT_TRUE(window.ClientPanel()->isHidden());
    // Creation leaves the table closed and a fresh index with the F_PS tag.
    EXPECT_FALSE(window.Data().table->Table().Active());
    EXPECT_TRUE(store::FileExistsIn(dir.str(), "Bid.CDX"));
}

TEST(MainWindowTest, SingleWorkProjectOpensOnTheStatementTab)
{
    TempDir dir;
    // A single line of part "U " with project type "1" makes a single-work project.
    fixture::WriteBid(dir.str(), {{"U ", 1}});
    fixture::WriteMem(dir.str(), "1");
    MessageCapture capture;
    app::TFm_BidMain window(app::StartOptions{dir.str(), 1000});
    EXPECT_EQ(LabelText(window, "C_Lbl_Type"), QStringLiteral("[단일공사]"));
    // A single-work project opens on the statement tab, while a compound one opens on the summary
    // tab.
    EXPECT_EQ(window.MainTabs()->currentIndex(), app::TFm_BidMain::kTabNae);
}

TEST(MainWindowTest, VisibleRowsFollowTheScreenWidth)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), {{"U ", 1}});
    fixture::WriteMem(dir.str(), "1");
    MessageCapture capture;
    // Each width makes a fresh window: 1000 gives 21 visible rows, 1024 gives 28.
    for (auto [width, rows] : {std::pair{1000, 21}, std::pair{1024, 28}}) {
        app::TFm_BidMain window(app::StartOptions{dir.str(), width});
        EXPECT_EQ(window.Data().visibleRows, rows) << width;
    }
}

// At width 1000 the header is 996 wide, so the caption must sit at x 757 and the amount at x 845;
// the same offsets hold at 1270 and 800.
TEST(MainWindowTest, TotalStaysAtItsDistanceFromTheRightEdge)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), {{"U ", 1}});
    fixture::WriteMem(dir.str(), "1");
    MessageCapture capture;
    app::TFm_BidMain window(app::StartOptions{dir.str(), 1024});
    ASSERT_TRUE(ShowAndWait(window));
    // Leaving the maximized state lets the resizes below take effect.
    window.setWindowState(Qt::WindowNoState);
    auto* caption = window.findChild<QLabel*>("C_Lbl_TotalCaption");
    auto* amount = window.findChild<QLabel*>("C_Lbl_Total");
    QWidget* header = window.HeaderPanel();
    for (int width : {1000, 1270, 800}) {
        window.resize(width, 600);
        // Lets the layout run so the geometry read next is current.
        QCoreApplication::processEvents();
        ASSERT_EQ(header->width(), width - 4) << width; // the central widget's margins
        EXPECT_EQ(caption->x(), header->width() - 239) << width;
        EXPECT_EQ(amount->x(), header->width() - 151) << width;
    }
    window.SetTotalAmount("125,000,000");
    EXPECT_EQ(amount->text(), QStringLiteral("125,000,000"));
}

TEST(MainWindowTest, MissingFileStopsTheStartWithOneMessageAndNoQuestion)
{
    // Each pass leaves out exactly one of the two files and writes the other.
    for (const char* missing : {"BID.DBF", "BID.MEM"}) {
        TempDir dir;
        if (std::string(missing) != "BID.DBF")
            fixture::WriteBid(dir.str(), {{"U ", 1}});
        if (std::string(missing) != "BID.MEM")
            fixture::WriteMem(dir.str(), "1");
        MessageCapture capture;
        {
            CountingMain window(app::StartOptions{dir.str(), 1024});
            EXPECT_FALSE(window.Data().started);
            window.show(); // the program does not show it; a show does nothing either
            QCoreApplication::processEvents();
            window.close();
            EXPECT_EQ(window.panels, 0);
        }
        // Exactly one warning naming the quoted directory and the missing file, with no closing
        // question.
        EXPECT_EQ(capture.shown, std::vector<std::string>{"확인|warning|ok|\"" + dir.str() + "\"디렉토리에 데이타화일(" +
                                                          missing + ")이 없습니다."});
    }
}

TEST(ShowSequenceTest, PreparesTheDataAndReachesTheStatementPanel)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), kCompoundLines);
    fixture::WriteMem(dir.str(), "2");
    MessageCapture capture;
    CountingMain window(app::StartOptions{dir.str(), 1024});
    ASSERT_TRUE(ShowAndWait(window));
    EXPECT_TRUE(capture.shown.empty());
    // A finished sequence has replaced the versioned title.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("전산내역입찰(BID)"));
    EXPECT_FALSE(window.ClientPanel()->isHidden());
    EXPECT_FALSE(window.HeaderPanel()->isEnabled());
    EXPECT_EQ(window.panels, 1);
    // The progress window is already gone when the panel step runs.
    EXPECT_FALSE(window.progressShownAtPanel);

    // The table stays open and exclusive, linked and in statement order.
    store::TOrvTable& table = *window.Data().table;
    ASSERT_TRUE(table.Table().Active());
    EXPECT_TRUE(table.Table().Exclusive());
    // While the window holds the table exclusively, a second shared open fails.
    store::TOrvTable other;
    EXPECT_FALSE(other.OpenShared(dir.str(), "BID.DBF", "CDX"));
    std::string links;
    // Walks every record from the top to the end and joins their F_NLVL values.
    for (table.Apollo().GoTop(); !table.Apollo().Eof(); table.Apollo().Skip(1))
        links += table.Table().GetString("F_NLVL");
    EXPECT_EQ(links, "1222"); // T1 alone; U1 1,2,2 ends on its own level

    // Closing asks; No keeps the window, Yes closes it and releases the table.
    capture.answers = {app::MessageAnswer::No};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(capture.shown, std::vector<std::string>(2, "확인|question|yesno|DAV-UZI 시스템을 종료하겠습니까?"));
    // The shared open now succeeds, showing that closing released the table.
    EXPECT_TRUE(other.OpenShared(dir.str(), "BID.DBF", "CDX"));
}

TEST(ShowSequenceTest, TableInUseClosesThroughTheExitQuestion)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), kCompoundLines);
    fixture::WriteMem(dir.str(), "2");
    MessageCapture capture;
    CountingMain window(app::StartOptions{dir.str(), 1024});
    // Taking the table exclusively first makes the window's own open fail.
    store::TOrvTable holder; // a second copy of the program
    ASSERT_TRUE(holder.OpenExclusive(dir.str(), "BID.DBF", "CDX"));

    // The sequence reports failure and shows three boxes: the in-use error, the general data
    // notice, then the exit question, after which the window is gone.
    EXPECT_FALSE(ShowAndWait(window));
    EXPECT_EQ(capture.shown, (std::vector<std::string>{
                                 "오류|error|ok|" + dir.str() + "/BID.DBF\r다른 사용자가 사용하고 있습니다.",
                                 "|none|ok|데이타 정보 Error ",
                                 "확인|question|yesno|DAV-UZI 시스템을 종료하겠습니까?",
                             }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.panels, 0);
}

TEST(ShowSequenceTest, FailedUpgradeClosesWithoutTheQuestion)
{
    TempDir dir;
    // A table without the F_EQ field makes the show sequence run its upgrade.
    fixture::CreateTable(dir.file("BID.DBF"), fixture::LayoutWithout({"F_EQ"}));
    fixture::AppendLines(dir.str(), "BID.DBF", kCompoundLines);
    fixture::WriteMem(dir.str(), "2");
    // Something in the way of the upgrade's work table.
    std::filesystem::create_directory(dir.file("BIDChg.DBF"));
    // A file inside makes the directory non-empty, so the upgrade cannot make its work table
    // there.
    WriteFileBytes(dir.file("BIDChg.DBF/x"), "x");
    MessageCapture capture;
    CountingMain window(app::StartOptions{dir.str(), 1024});

    // A failed upgrade shows its error and the data notice but no exit question, leaves started
    // false and keeps BID.DBF.
    EXPECT_FALSE(ShowAndWait(window));
    EXPECT_EQ(capture.shown, (std::vector<std::string>{
                                 "오류|error|ok|구버전 Bid를 신버전 Bid로 갱신하는데 실패했습니다.",
                                 "|none|ok|데이타 정보 Error ",
                             }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Data().started);
    EXPECT_TRUE(store::FileExistsIn(dir.str(), "BID.DBF"));
}

TEST(ShowSequenceTest, LevelThatIsNotADigitClosesWithoutTheQuestion)
{
    TempDir dir;
    // Line fields are part, sequence and level; the second line's level "X" is not a digit.
    fixture::WriteBid(dir.str(), {{"U ", 1, "1"}, {"U ", 2, "X"}});
    fixture::WriteMem(dir.str(), "1");
    MessageCapture capture;
    CountingMain window(app::StartOptions{dir.str(), 1024});

    EXPECT_FALSE(ShowAndWait(window));
    // The message names the line by its part and sequence.
    EXPECT_EQ(capture.shown, (std::vector<std::string>{
                                 "오류|error|ok|F_PART \"U \", F_SEQ 2 줄의 단계(F_LVL) \"X\"이(가) 숫자가 아닙니다.",
                                 "|none|ok|데이타 정보 Error ",
                             }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.panels, 0);
}

// While the progress window is up the table is closed and reopened under the window: the commands
// of the window do nothing then, and a close request waits for the end of the check.
TEST(ShowSequenceTest, CommandsDuringTheCheckDoNothingAndCloseWaits)
{
    TempDir dir;
    fixture::WriteBid(dir.str(), kCompoundLines);
    fixture::WriteMem(dir.str(), "2");
    MessageCapture capture;
    CountingMain window(app::StartOptions{dir.str(), 1024});
    int folderAsked = 0;
    // Any call would mean the diskette command went ahead during the check.
    window.askSubmissionFolder = [&] {
        ++folderAsked;
        return std::string();
    };
    bool fired = false;
    bool menuEnabledDuringCheck = true;
    QTimer poll;
    // A zero interval fires on each pass of the event loop, including passes made while the check
    // runs.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        bool progressUp = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            progressUp = progressUp || (w->objectName() == "Fm_Progress" && w->isVisible());
        // Acts once, and only while the check runs with the progress window visible.
        if (fired || !window.Checking() || !progressUp)
            return;
        fired = true;
        // Becomes true if either the menu bar or the diskette button was enabled during the check.
        menuEnabledDuringCheck = window.menuBar()->isEnabled() || window.Buttons().disk->isEnabled();
        window.Buttons().disk->click();
        window.DiskCommand();
        window.ReportCommand();
        window.CalculateCommand();
        window.EnterPrices();
        window.SelectTabFromMenu(app::TFm_BidMain::kTabNae);
        // This close is held and handled once the check has finished.
        window.close();
    });
    poll.start();
    QSignalSpy finished(&window, &app::TFm_BidMain::ShowSequenceFinished);
    window.show();
    ASSERT_TRUE(finished.wait(10000));
    poll.stop();
    ASSERT_TRUE(fired);
    EXPECT_FALSE(menuEnabledDuringCheck);
    // The close requested mid-check did not cut the check short.
    EXPECT_TRUE(finished.at(0).at(0).toBool()); // the check completed
    EXPECT_EQ(folderAsked, 0);
    EXPECT_EQ(window.panels, 1);
    // The close asked for during the check came afterwards, with its question.
    EXPECT_EQ(capture.shown, std::vector<std::string>{"확인|question|yesno|DAV-UZI 시스템을 종료하겠습니까?"});
    EXPECT_FALSE(window.isVisible());
    // The menu bar is enabled again once the check is over.
    EXPECT_TRUE(window.menuBar()->isEnabled());
}

// The re-check after the diskette runs under a window that already shows the statement: none of the
// later commands (their menu items, keys and the direct calls) acts while it runs.
TEST(ShowSequenceTest, LaterCommandsDuringTheRecheckDoNothing)
{
    TempDir dir;
    TempDir medium;
    fixture::WriteBid(dir.str(), {{"U ", 1, "1", 0, 0, "가설공사"}, {"U ", 2, "2", 2, 0, "비계"}});
    fixture::WriteMem(dir.str(), "1");
    MessageCapture capture;
    // A single-work project with two lines, shown at width 1280.
    app::TFm_BidMain window(app::StartOptions{dir.str(), 1280});
    ASSERT_TRUE(ShowAndWait(window));
    window.CalculateCommand(); // one undo step and the run's backup
    window.UndoCommand();                 // and one to repeat
    ASSERT_EQ(window.History().RedoCount(), 1u);
    ASSERT_EQ(window.History().UndoCount(), 0u);

    int asked = 0;
    // Each hook counts its call and returns a cancelling value, so any command that acted during
    // the re-check would raise asked above 0.
    window.runCheckList = [&](app::TFm_CheckList&) { ++asked; };
    window.chooseBackup = [&](const std::vector<statement::BackupEntry>&) { ++asked; return -1; };
    window.runTargetAdjust = [&](statement::TargetAdjustDialog&) { ++asked; };
    window.askWorkbookFile = [&](bool) { ++asked; return std::string(); };
    window.askLibrarySettings = [&](library::LibraryConfig&, int&) { ++asked; return false; };
    window.showLibraryHistory = [&](const std::string&, const std::vector<library::HistoryEntry>&) { ++asked; };
    window.reviewLibraryFill = [&](statement::ReviewList&) { ++asked; return false; };
    window.askProjectFolder = [&] { ++asked; return QString(); };
    // The submission folder is the medium directory, so the diskette command goes ahead and copies
    // there.
    window.askSubmissionFolder = [&] { return medium.str(); };

    bool fired = false;
    std::size_t shownBefore = 0;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (fired || !window.Checking())
            return;
        fired = true;
        shownBefore = capture.shown.size();
        // Making the window active lets the key clicks below reach its shortcuts.
        QApplication::setActiveWindow(&window);
        // As the user would: the keys of the menus and of the grid.
        QWidget* grid = window.Panel() ? static_cast<QWidget*>(window.Panel()->XGrid()) : &window;
        for (QWidget* target : {static_cast<QWidget*>(&window), grid}) {
            QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_F9);
            QTest::keyClick(target, Qt::Key_F3);
        }
        // And every command called straight.
        window.SubmissionCheckCommand();
        window.RestoreCommand();
        window.TargetAdjustCommand();
        window.ExportExcelCommand();
        window.ImportExcelCommand();
        window.LibrarySettingsCommand();
        window.LibraryRecordCommand();
        window.LibraryFillCommand();
        window.LibraryHistoryCommand();
        window.RedoCommand();
        window.UndoCommand();
        window.OpenCommand();
        window.ProjectInfoDialog();
        window.InputTypeDialog();
        window.ToggleInputType();
    });
    poll.start();
    QSignalSpy finished(&window, &app::TFm_BidMain::ShowSequenceFinished);
    // The diskette command, with its re-check, returns only when done, since the spy is read
    // without waiting.
    window.DiskCommand();
    poll.stop();
    ASSERT_TRUE(fired);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool()); // the check completed
    EXPECT_NE(window.Panel(), nullptr);
    // No command's prompt hook ran, the input type and the undo history are as before, and no new
    // box was shown.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(window.InputType(), 1);
    EXPECT_EQ(window.History().RedoCount(), 1u);
    EXPECT_EQ(window.History().UndoCount(), 0u);
    EXPECT_EQ(capture.shown.size(), shownBefore) << capture.shown.back();
    // The diskette copy did reach the medium.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(medium.str()) / "BID.DBF"));
    // Answers the closing question Yes so the window closes at the end of the test.
    capture.answers = {app::MessageAnswer::Yes};
    window.close();
}
