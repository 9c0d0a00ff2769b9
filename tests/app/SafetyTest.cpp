// The window's pre-submission check, stale marks, backups, restore and undo.
#include "app/TFm_BidMain.h"
#include "app/TFm_CheckList.h"
#include "grid/TOrvGrid.h"
#include "statement/ui/TBidPanel.h"
#include "store/FilePath.h"
#include "store/MemFile.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

using apptest::MessageCapture;
using fixture::Line;

namespace {

using app::TFm_BidMain;

// Two sub-works: U1 a heading over two items, U2 one heading over one item.
std::vector<Line> Project()
{
    return {{"T1", 1, "1", 1, 0, "건축공사"}, {"T2", 2, "1", 1, 0, "토목공사"}, {"U1", 1, "1", 0, 0, "가설공사"},
            {"U1", 2, "2", 2, 0, "비계"},      {"U1", 3, "2", 3, 0, "울타리"},  {"U2", 1, "1", 0, 0, "토공사"},
            {"U2", 2, "2", 4, 0, "터파기"}};
}

bool ShowAndWait(TFm_BidMain& window)
{
    QSignalSpy finished(&window, &TFm_BidMain::ShowSequenceFinished);
    window.show();
    return finished.wait(10000) && finished.at(0).at(0).toBool();
}

// BID.DBF without its last-update date, which every write sets to today.
std::string Records(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    return bytes.substr(0, 1) + bytes.substr(4);
}

class SafetyTest : public ::testing::Test {
protected:
    void Open()
    {
        if (!std::filesystem::exists(m_dir.file("BID.DBF"))) {
            fixture::WriteBid(m_dir.str(), Project());
            fixture::WriteMem(m_dir.str(), "2");
        }
        m_window = std::make_unique<TFm_BidMain>(app::StartOptions{m_dir.str(), 1280});
        ASSERT_TRUE(ShowAndWait(*m_window));
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window.get());
        m_window->priceQuestions.unitPrice = [this](double& price) {
            price = m_price;
            return true;
        };
        m_window->priceQuestions.splitPrice = [](double& m, double& l, double& e) {
            m = 100;
            l = 200;
            e = 33;
            return true;
        };
    }
    // The details of U<part>, the cursor on `row`.
    void Details(int part, int row)
    {
        Panel().SetCursorRow(part);
        m_window->MainTabs()->setCurrentIndex(TFm_BidMain::kTabNae);
        Panel().SetCursorRow(row);
    }
    void Commit() { m_window->Data().table->Table().Commit(); }
    statement::TBidPanel& Panel() { return *m_window->Panel(); }
    QWidget* Grid() { return Panel().XGrid(); }
    std::string Dbf() { return m_dir.file("BID.DBF"); }
    std::string Mem() { return m_dir.file("BID.MEM"); }
    // Runs the check and keeps its list dialog's rows.
    std::vector<std::string> CheckRows(std::function<void(app::TFm_CheckList&)> then = nullptr)
    {
        std::vector<std::string> rows;
        m_window->runCheckList = [&](app::TFm_CheckList& dialog) {
            for (int r = 0; r < dialog.List()->rowCount(); ++r)
                rows.push_back((dialog.List()->item(r, 0)->text() + "|" + dialog.List()->item(r, 1)->text())
                                   .toStdString());
            if (then)
                then(dialog);
        };
        m_window->SubmissionCheckCommand();
        return rows;
    }

    TempDir m_dir;
    MessageCapture m_capture;
    std::unique_ptr<TFm_BidMain> m_window;
    double m_price = 1000;
};

} // namespace

TEST_F(SafetyTest, CheckListsFindingsAndADoubleClickGoesToTheLine)
{
    Open();
    Details(1, 2);
    m_window->EnterPrices(); // 비계 1000 × 2, no F3
    Panel().SetCursorRow(1);
    m_window->MainTabs()->setCurrentIndex(TFm_BidMain::kTabChong);

    const std::vector<std::string> rows = CheckRows([](app::TFm_CheckList& dialog) {
        // The heading of U1 is the first finding; a double click on it goes there.
        QTableWidget* list = dialog.List();
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QRect cell = list->visualItemRect(list->item(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"제목 금액 불일치|U1 순번 1", "총괄집계 불일치|T1 순번 1",
                                              "입찰금액 불일치|", "단가 없음|U1 순번 3", "단가 없음|U2 순번 2"}));
    EXPECT_EQ(m_window->MainTabs()->currentIndex(), TFm_BidMain::kTabNae);
    EXPECT_EQ(Panel().ViewKind(), "3");
    EXPECT_EQ(Panel().List().Record(1).part, "U1");
    EXPECT_EQ(Panel().List().Record(1).sequence, "1");
    EXPECT_TRUE(m_capture.shown.empty());
}

TEST_F(SafetyTest, TheCheckListCanBePrintedToPdf)
{
    Open();
    const std::string pdf = m_dir.file("검사.pdf");
    CheckRows([&](app::TFm_CheckList& dialog) {
        dialog.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        };
        EXPECT_TRUE(dialog.PrintText().contains(QStringLiteral("단가 없음")));
        dialog.Print();
    });
    EXPECT_EQ(ReadFileBytes(pdf).substr(0, 5), "%PDF-");
}

TEST_F(SafetyTest, DiskAndReportAskFirstWhenTheCheckFindsSomething)
{
    Open();
    TempDir target;
    m_window->askSubmissionFolder = [&] { return target.str(); };
    m_capture.answers = {app::MessageAnswer::No};
    m_window->DiskCommand();
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0], "확인|question|yesno|제출 전 검사에서 3건을 찾았습니다.\r그래도 계속하겠습니까?");
    EXPECT_FALSE(std::filesystem::exists(target.file("BID.DBF")));

    m_capture.answers = {app::MessageAnswer::No};
    m_window->ReportCommand(); // no dialog: refused before it
    EXPECT_EQ(m_capture.shown.size(), 2u);

    m_capture.answers = {app::MessageAnswer::Yes};
    m_window->DiskCommand();
    EXPECT_TRUE(std::filesystem::exists(target.file("BID.DBF")));
    // 원본/ and 백업/ stay at home.
    EXPECT_FALSE(std::filesystem::exists(target.file("원본")));
    EXPECT_FALSE(std::filesystem::exists(target.file("백업")));
}

TEST_F(SafetyTest, StaleMarksFollowEntriesAndCalculationsAndSurviveARestart)
{
    Open();
    EXPECT_EQ(m_window->StaleStatusLabel()->text(), "");
    Details(1, 2);
    m_window->EnterPrices();
    EXPECT_EQ(m_window->TotalLabel()->text(), "0 (재계산 필요)");
    EXPECT_EQ(m_window->StaleStatusLabel()->text(), "내역서계산(F3) 필요: U1");
    const int amountCol = Panel().XGrid()->ItemCol(grid::ciAmount);
    Panel().SetCursorRow(3);
    EXPECT_TRUE(Panel().LookOfCell(amountCol, 1).grey); // the heading of U1
    EXPECT_FALSE(Panel().LookOfCell(amountCol, 2).grey); // the item itself is up to date

    // Another window on the same data says the same: the state comes from the data.
    m_window.reset();
    Open();
    EXPECT_EQ(m_window->StaleStatusLabel()->text(), "내역서계산(F3) 필요: U1");

    Details(1, 2);
    QTest::keyClick(Grid(), Qt::Key_F3);
    EXPECT_EQ(m_window->StaleStatusLabel()->text(), "");
    EXPECT_EQ(m_window->TotalLabel()->text(), "2,000");
    EXPECT_FALSE(Panel().LookOfCell(amountCol, 1).grey);
}

TEST_F(SafetyTest, UndoAndRedoOfASplitPriceAndOfACalculationWithTheKeys)
{
    Open();
    Details(1, 3);
    Commit();
    const std::string dbf0 = Records(Dbf());
    const std::string mem0 = ReadFileBytes(Mem());
    m_window->ToggleInputType();
    m_window->EnterPrices(); // 울타리: 100 / 200 / 33 × 3
    Commit();
    const std::string dbf1 = Records(Dbf());
    QTest::keyClick(Grid(), Qt::Key_F3);
    Commit();
    const std::string dbf2 = Records(Dbf());
    const std::string mem2 = ReadFileBytes(Mem());
    ASSERT_NE(dbf1, dbf2);
    EXPECT_EQ(m_window->TotalLabel()->text(), "999");

    QTest::keyClick(Grid(), Qt::Key_Z, Qt::ControlModifier);
    Commit();
    EXPECT_EQ(Records(Dbf()), dbf1);
    EXPECT_EQ(ReadFileBytes(Mem()), mem0);
    EXPECT_EQ(m_window->TotalLabel()->text(), "0 (재계산 필요)");
    QTest::keyClick(Grid(), Qt::Key_Z, Qt::ControlModifier);
    Commit();
    EXPECT_EQ(Records(Dbf()), dbf0);
    EXPECT_FALSE(m_window->UndoAction()->isEnabled());
    EXPECT_EQ(Panel().List().Record(3).unitPrice, 0);

    QTest::keyClick(Grid(), Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(Grid(), Qt::Key_Y, Qt::ControlModifier);
    Commit();
    EXPECT_EQ(Records(Dbf()), dbf2);
    EXPECT_EQ(ReadFileBytes(Mem()), mem2);
    EXPECT_EQ(m_window->TotalLabel()->text(), "999");
    EXPECT_FALSE(m_window->RedoAction()->isEnabled());
    EXPECT_TRUE(m_capture.shown.size() == 1u); // the calculation's completion message
}

TEST_F(SafetyTest, RestoreFromABackupPutsBackItsBytesAfterBackingUpThePresent)
{
    Open();
    Details(1, 2);
    m_window->EnterPrices(); // the run's backup is taken before this entry
    Commit();
    const std::vector<statement::BackupEntry> backups = statement::ListBackups(m_dir.str());
    ASSERT_EQ(backups.size(), 1u);
    const std::string backedUp = ReadFileBytes(backups[0].path + "/BID.DBF");
    EXPECT_NE(ReadFileBytes(Dbf()), backedUp);

    std::vector<statement::BackupEntry> offered;
    m_window->chooseBackup = [&](const std::vector<statement::BackupEntry>& list) {
        offered = list;
        return 0;
    };
    m_window->RestoreCommand();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].lineCount, 7u);
    ASSERT_NE(m_window->Panel(), nullptr);
    EXPECT_EQ(statement::ListBackups(m_dir.str()).size(), 2u); // the present state before the restore
    // The statement shown again from the restored file; the start-up passes rewrite nothing here.
    m_window->Data().table->Close();
    EXPECT_EQ(Records(Dbf()), Records(backups[0].path + "/BID.DBF"));
    EXPECT_EQ(ReadFileBytes(Mem()), ReadFileBytes(backups[0].path + "/BID.MEM"));
    EXPECT_TRUE(m_capture.shown.empty());
}

TEST_F(SafetyTest, AFailingBackupRefusesTheChange)
{
    Open();
    WriteFileBytes(m_dir.file("백업"), "a file where the folder should be");
    Details(1, 2);
    Commit();
    const std::string before = ReadFileBytes(Dbf());
    m_window->EnterPrices();
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0].rfind("오류|error|ok|백업을 만들 수 없어 변경하지 않았습니다.\r", 0), 0u);
    Commit();
    EXPECT_EQ(ReadFileBytes(Dbf()), before);
    EXPECT_FALSE(m_window->UndoAction()->isEnabled());

    QTest::keyClick(Grid(), Qt::Key_F3);
    EXPECT_EQ(m_capture.shown.size(), 2u); // refused again, no completion message
    EXPECT_EQ(ReadFileBytes(Dbf()), before);
}

// The price dialog's write on a disk that is full: first the run's backup cannot be taken (the
// change is refused), then, with the backup taken, the line itself cannot be written. Each time the
// failure is shown and the statement files stay as they were.
TEST_F(SafetyTest, APriceEntryOnAFullDiskIsReportedAndWritesNothing)
{
    Open();
    const std::string dbf = Records(Dbf());
    const std::string mem = ReadFileBytes(Mem());
    Details(2, 2);
    m_price = 5000;
    {
        FileSizeLimit limit(900); // BID.DBF holds 7 lines of 252 bytes after its header
        m_window->EnterPrices();
    }
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0].rfind("오류|error|ok|백업을 만들 수 없어 변경하지 않았습니다.\r", 0), 0u)
        << m_capture.shown[0];
    EXPECT_TRUE(statement::ListBackups(m_dir.str()).empty());
    EXPECT_EQ(Records(Dbf()), dbf);
    EXPECT_EQ(ReadFileBytes(Mem()), mem);

    // The backup is taken by a change that fits; then the last line cannot be written.
    Details(1, 2);
    m_price = 1000;
    m_window->EnterPrices();
    Commit();
    ASSERT_EQ(statement::ListBackups(m_dir.str()).size(), 1u);
    const std::string priced = Records(Dbf());
    const std::size_t shown = m_capture.shown.size();
    Details(2, 2);
    m_price = 5000;
    {
        FileSizeLimit limit(900);
        m_window->EnterPrices();
    }
    Commit(); // nothing of the refused line is left to be written later
    ASSERT_EQ(m_capture.shown.size(), shown + 1);
    EXPECT_EQ(m_capture.shown.back().rfind("오류|error|ok|", 0), 0u) << m_capture.shown.back();
    EXPECT_EQ(Records(Dbf()), priced);
    EXPECT_EQ(ReadFileBytes(Mem()), mem);
}

// The diskette command on a medium that fills up: the failure is shown instead of the completion,
// the medium keeps its old pair, and the statement is shown again unchanged.
TEST_F(SafetyTest, ADiskOnAFullMediumSaysSoAndKeepsTheOldPair)
{
    Open();
    Commit();
    const std::string dbf = Records(Dbf());
    const std::string mem = ReadFileBytes(Mem());
    TempDir target;
    WriteFileBytes(target.file("BID.DBF"), "old table");
    WriteFileBytes(target.file("BID.MEM"), "old memory");
    m_window->askSubmissionFolder = [&] { return target.str(); };
    m_capture.answers = {app::MessageAnswer::Yes}; // go on despite the check's findings
    QSignalSpy finished(m_window.get(), &TFm_BidMain::ShowSequenceFinished);
    {
        FileSizeLimit limit(900);
        m_window->DiskCommand();
    }
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10000));
    ASSERT_EQ(m_capture.shown.size(), 2u);
    EXPECT_EQ(m_capture.shown[1], "오류|error|ok|디스켓용량이 부족하거나 디스켓이 불량일 수 있습니다.");
    EXPECT_EQ(ReadFileBytes(target.file("BID.DBF")), "old table");
    EXPECT_EQ(ReadFileBytes(target.file("BID.MEM")), "old memory");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target.path()))
        ++files;
    EXPECT_EQ(files, 2); // no temporary file left on the medium
    EXPECT_TRUE(m_window->Data().table->IsOpen());
    EXPECT_EQ(Records(Dbf()), dbf);
    EXPECT_EQ(ReadFileBytes(Mem()), mem);
}
