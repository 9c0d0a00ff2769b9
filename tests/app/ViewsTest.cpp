#include "app/TFm_BidMain.h"
#include "grid/TOrvGrid.h"
#include "statement/ui/TBidPanel.h"
#include "store/FilePath.h"
#include "store/MemFile.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QToolButton>

#include <cstdlib>
#include <optional>

using apptest::MessageCapture;
using fixture::Line;

namespace {

using app::TFm_BidMain;

// Three sub-works; in each, a heading and items; some lines marked for the aggregation.
std::vector<Line> CompoundProject()
{
    return {{"T1", 1, "1", 1, 0, "건축공사"}, {"T2", 2, "1", 1, 0, "토목공사"}, {"T3", 3, "1", 1, 0, "기계공사"},
            {"U1", 1, "1", 0, 0, "가설공사"}, {"U1", 2, "2", 2, 0, "비계"},      {"U1", 3, "2", 3, 0, "울타리"},
            {"U2", 1, "1", 0, 0, "토공사"},   {"U2", 2, "2", 4, 0, "터파기"},
            {"U3", 1, "1", 0, 0, "배관공사"}, {"U3", 2, "2", 0, 0, "급수"},      {"U3", 3, "3", 5, 0, "PE관"},
            {"U3", 4, "3", 6, 0, "밸브"}};
}

// Puts "*" in the 12th place of F_REMK of these lines (part, sequence).
void MarkAggregation(const std::string& dir, const std::vector<std::pair<std::string, int>>& lines)
{
    store::TOrvTable table;
    ASSERT_TRUE(table.OpenShared(dir, "BID.DBF", "CDX"));
    store::RecordSet& t = table.Table();
    for (t.First(); !t.Eof(); t.Next())
        for (const auto& [part, seq] : lines)
            if (t.GetString(store::F_PART) == part && t.GetInteger(store::F_SEQ) == seq) {
                t.SetString(store::F_REMK, std::string(11, ' ') + "*");
                t.Post();
            }
    table.Close();
}

bool ShowAndWait(TFm_BidMain& window)
{
    QSignalSpy finished(&window, &TFm_BidMain::ShowSequenceFinished);
    window.show();
    return finished.wait(10000) && finished.at(0).at(0).toBool();
}

std::string RowPart(TFm_BidMain& w, int row)
{
    return w.Panel()->List().Record(row).part;
}

class ViewsTest : public ::testing::Test {
protected:
    void Open(const std::string& type, std::vector<Line> lines)
    {
        fixture::WriteBid(m_dir.str(), lines);
        fixture::WriteMem(m_dir.str(), type);
        m_window = std::make_unique<TFm_BidMain>(app::StartOptions{m_dir.str(), 1280});
        ASSERT_TRUE(ShowAndWait(*m_window));
        ASSERT_NE(m_window->Panel(), nullptr);
    }
    statement::TBidPanel& Panel() { return *m_window->Panel(); }
    QTabWidget& Tabs() { return *m_window->MainTabs(); }

    TempDir m_dir;
    MessageCapture m_capture;
    std::unique_ptr<TFm_BidMain> m_window;
};

} // namespace

TEST_F(ViewsTest, CompoundProjectFollowsTheSummaryLineUnderTheCursor)
{
    Open("2", CompoundProject());
    EXPECT_EQ(Tabs().currentIndex(), TFm_BidMain::kTabChong);
    EXPECT_EQ(Panel().ViewKind(), "1");
    EXPECT_EQ(RowPart(*m_window, 3), "T3");
    EXPECT_FALSE(m_window->Footer()->isVisible()); // the footer belongs to the details view

    // From the summary line T3 to 공사내역: the lines of U3.
    Panel().SetCursorRow(3);
    Tabs().setCurrentIndex(TFm_BidMain::kTabNae);
    EXPECT_EQ(Panel().ViewKind(), "3");
    EXPECT_EQ(m_window->CurrentPartCode(), "3");
    EXPECT_EQ(RowPart(*m_window, 1), "U3");
    EXPECT_EQ(m_window->PartLabel()->text(), "기계공사");
    EXPECT_TRUE(m_window->Footer()->isVisible());

    // Back to the summary: the cursor stands on the sub-work last shown.
    Tabs().setCurrentIndex(TFm_BidMain::kTabChong);
    EXPECT_EQ(Panel().CursorRow(), 3);
    EXPECT_EQ(m_window->PartLabel()->text(), "[기계공사]");

    // The 작업 menu skips the before-leaving step: the sub-work shown last, not the cursor's.
    Panel().SetCursorRow(1);
    m_window->SelectTabFromMenu(TFm_BidMain::kTabNae);
    EXPECT_EQ(Tabs().currentIndex(), TFm_BidMain::kTabNae);
    EXPECT_EQ(RowPart(*m_window, 1), "U3");
    EXPECT_TRUE(m_capture.shown.empty());
}

TEST_F(ViewsTest, SingleWorkOpensOnTheDetailsAndRefusesTheSummary)
{
    Open("1", {{"U ", 1, "1", 0, 0, "가설공사"}, {"U ", 2, "2", 2, 0, "비계"}});
    EXPECT_EQ(Tabs().currentIndex(), TFm_BidMain::kTabNae);
    EXPECT_EQ(Panel().ViewKind(), "3");
    EXPECT_EQ(RowPart(*m_window, 2), "U ");

    Tabs().setCurrentIndex(TFm_BidMain::kTabChong);
    EXPECT_EQ(Tabs().currentIndex(), TFm_BidMain::kTabJib);
    EXPECT_EQ(Panel().ViewKind(), "2");
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0], "경고|warning|ok|단일공사에서는 총괄집계작업을 할 수 없습니다.");
}

TEST_F(ViewsTest, DrillDownFromSummaryToAggregationToDetails)
{
    fixture::WriteBid(m_dir.str(), CompoundProject());
    MarkAggregation(m_dir.str(), {{"U3", 1}, {"U3", 3}});
    fixture::WriteMem(m_dir.str(), "2");
    m_window = std::make_unique<TFm_BidMain>(app::StartOptions{m_dir.str(), 1280});
    ASSERT_TRUE(ShowAndWait(*m_window));
    QWidget* grid = Panel().XGrid();

    Panel().SetCursorRow(3);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(Tabs().currentIndex(), TFm_BidMain::kTabJib);
    EXPECT_EQ(Panel().ViewKind(), "2");
    EXPECT_EQ(Panel().List().LineCount(), 2u);
    EXPECT_EQ(m_window->PositionLabel()->text(), "<집계장항목>");

    // The aggregation line "U3 3" opens the details with that line in the first row.
    Panel().SetCursorRow(2);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(Tabs().currentIndex(), TFm_BidMain::kTabNae);
    EXPECT_EQ(Panel().List().Record(1).sequence, "3");
    EXPECT_TRUE(m_capture.shown.empty());
}

TEST_F(ViewsTest, CalculationAndPriceEntryFromTheWindow)
{
    Open("2", CompoundProject());
    Panel().SetCursorRow(1);
    Tabs().setCurrentIndex(TFm_BidMain::kTabNae); // U1: heading, 비계 (2), 울타리 (3)

    // Unit price on 비계: 1000 × 2; the cursor moves on to 울타리.
    m_window->priceQuestions.unitPrice = [](double& price) {
        price = 1000;
        return true;
    };
    Panel().SetCursorRow(2);
    m_window->EnterPrices();
    EXPECT_EQ(Panel().CursorRow(), 3);
    EXPECT_EQ(Panel().List().Record(2).amount, 2000);

    // Split prices on 울타리 after toggling the input type.
    m_window->ToggleInputType();
    EXPECT_EQ(m_window->Buttons().price->text(), "재노경입력/수정");
    EXPECT_TRUE(m_window->Buttons().inputUnit->isHidden());
    m_window->priceQuestions.splitPrice = [](double& m, double& l, double& e) {
        m = 100;
        l = 200;
        e = 300;
        return true;
    };
    m_window->EnterPrices();
    EXPECT_EQ(Panel().List().Record(3).unitPrice, 600);
    EXPECT_EQ(Panel().List().Record(3).amount, 1800);

    // A heading is stepped over without a dialog.
    bool asked = false;
    m_window->priceQuestions.splitPrice = [&asked](double&, double&, double&) { return asked = true; };
    Panel().SetCursorRow(1);
    m_window->EnterPrices();
    EXPECT_FALSE(asked);
    EXPECT_EQ(Panel().CursorRow(), 2);

    // F3: the heading takes 3800, T1 the sub-work total, the message and the label the total.
    m_window->CalculateCommand();
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0], "|none|ok|전체금액계산 완료 ( 총입찰금액: 3,800 )");
    EXPECT_EQ(m_window->TotalLabel()->text(), "3,800");
    EXPECT_EQ(Panel().List().Record(1).amount, 3800);
    EXPECT_EQ(store::ReadMemVar(store::ResolvePath(m_dir.str(), "BID.MEM"), "CMN_IPMT"), "3800");
    EXPECT_EQ(Panel().ViewKind(), "3");
}

TEST_F(ViewsTest, CellLookFollowsHeadingsAndColumns)
{
    Open("2", CompoundProject());
    Panel().SetCursorRow(3);
    Tabs().setCurrentIndex(TFm_BidMain::kTabNae); // U3: 배관공사 1, 급수 2, PE관 3, 밸브 3
    const grid::TOrvGrid& g = *Panel().XGrid();
    const int name = g.ItemCol(grid::ciName);
    const int qty = g.ItemCol(grid::ciQty);
    const int price = g.ItemCol(grid::ciPrice);

    // Row 1 is the cursor row: no heading look there. Row 2 (level 2 before level 3) is a heading:
    // bold but in the quantity and price columns, navy in all.
    EXPECT_FALSE(Panel().LookOfCell(name, 1).bold);
    const auto heading = Panel().LookOfCell(name, 2);
    EXPECT_TRUE(heading.bold);
    EXPECT_TRUE(heading.navy);
    EXPECT_FALSE(Panel().LookOfCell(qty, 2).bold);
    EXPECT_TRUE(Panel().LookOfCell(qty, 2).navy);
    EXPECT_FALSE(Panel().LookOfCell(price, 2).bold);
    EXPECT_FALSE(Panel().LookOfCell(name, 3).bold); // an item
    EXPECT_EQ(Panel().LookOfCell(name, 2).text, " 급수"); // level 2: one blank
    EXPECT_EQ(Panel().LookOfCell(qty, 4).text, "6");
    EXPECT_EQ(Panel().LookOfCell(price, 4).text, ""); // 0 shows empty

    // The heading rule reads grid column 0, wherever the level column was moved.
    EXPECT_EQ(g.Cells(0, 2), "2 ");
    EXPECT_EQ(m_window->PositionLabel()->text(), "[1/28]");
}

TEST_F(ViewsTest, FindPutsTheChosenLineFirst)
{
    Open("2", CompoundProject());
    Panel().SetCursorRow(3);
    Tabs().setCurrentIndex(TFm_BidMain::kTabNae); // U3
    std::vector<std::string> listed;
    std::string offered = "?";
    m_window->findQuestions.optionsFile = m_dir.file("FindOption.INI");
    WriteFileBytes(m_dir.file("FindOption.INI"), "[FINDBID]\nfbid=PE\n");
    m_window->findQuestions.searchText = [&offered](const std::string& defaultText) -> std::optional<QString> {
        offered = defaultText;
        return QStringLiteral("밸 브");
    };
    m_window->findQuestions.pickLine = [&listed](const std::vector<statement::FoundLine>& lines) {
        for (const auto& l : lines)
            listed.push_back(l.des.substr(0, 4));
        return std::optional<std::uint32_t>(lines.front().recno);
    };
    Panel().SetCursorRow(2);
    m_window->FindWorkItem();
    EXPECT_EQ(offered, "PE");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(Panel().CursorRow(), 1);
    EXPECT_EQ(Panel().List().Record(1).sequence, "4");

    // Nothing in this view: the warning, and the panel stays.
    m_window->findQuestions.searchText = [](const std::string&) -> std::optional<QString> { return QStringLiteral("터파기"); };
    m_window->FindWorkItem();
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0], "확인|warning|ok|조건에 맞는 공종이 없습니다.");
    EXPECT_EQ(Panel().List().Record(1).sequence, "4");
}

TEST_F(ViewsTest, DiskCommandCopiesAndShowsTheStatementAgain)
{
    Open("2", CompoundProject());
    TempDir drive;
    m_window->askSubmissionFolder = [&drive] { return drive.str(); };
    QSignalSpy finished(m_window.get(), &TFm_BidMain::ShowSequenceFinished);
    m_window->DiskCommand();
    // The pre-submission check finds the unpriced lines first; the capture answers Yes.
    ASSERT_EQ(m_capture.shown.size(), 2u);
    EXPECT_EQ(m_capture.shown[0].rfind("확인|question|yesno|제출 전 검사에서 ", 0), 0u);
    EXPECT_EQ(m_capture.shown[1], "알림|information|ok|정상적으로 완료 되었습니다.");
    EXPECT_EQ(ReadFileBytes(drive.file("BID.DBF")), ReadFileBytes(store::ResolvePath(m_dir.str(), "BID.DBF")));
    EXPECT_EQ(finished.count(), 1);
    // A new panel in place of the old one.
    EXPECT_EQ(m_window->findChildren<statement::TBidPanel*>().size(), 1);
    EXPECT_TRUE(m_window->Data().table->Table().Active());
    EXPECT_EQ(Panel().ViewKind(), "1");

    // Cancelled: nothing happens after the check's question.
    m_window->askSubmissionFolder = [] { return std::string(); };
    m_window->DiskCommand();
    EXPECT_EQ(m_capture.shown.size(), 3u);
}

TEST_F(ViewsTest, ReportCommandOpensTheReportDialogOnTheOpenTable)
{
    Open("2", CompoundProject());
    const std::string filter = m_window->Data().table->Apollo().Filter();
    QString title;
    std::string filterInDialog = "?";
    QTimer::singleShot(0, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            title = dialog->windowTitle();
            if (const char* shots = std::getenv("BID_TEST_SHOTS"))
                dialog->grab().save(QString::fromLocal8Bit(shots) + "/report-dialog.png");
            filterInDialog = m_window->Data().table->Apollo().Filter();
            dialog->close();
        }
    });
    m_window->ReportCommand();
    EXPECT_EQ(title, "보고서");
    EXPECT_EQ(filterInDialog, ""); // the reports read the whole statement
    EXPECT_EQ(m_window->Data().table->Apollo().Filter(), filter); // the view's filter again
}
