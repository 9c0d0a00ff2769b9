// The price library from the main window: recording the statement, filling a fresh one through
// the review list, the F9 history, and a library that cannot be reached.
#include "app/TFm_BidMain.h"
#include "library/LibrarySettings.h"
#include "library/PriceLibrary.h"
#include "statement/ui/TBidPanel.h"
#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>

using apptest::MessageCapture;
using fixture::Line;

namespace {

using app::TFm_BidMain;

// One sub-work: a heading and three items (비계 twice, 울타리 once).
std::vector<Line> Project()
{
    return {{"T1", 1, "1", 1, 0, "건축공사"}, {"U1", 1, "1", 0, 0, "가설공사"}, {"U1", 2, "2", 2, 0, "비계"},
            {"U1", 3, "2", 3, 0, "울타리"},   {"U1", 4, "2", 4, 0, "비계"}};
}

class LibraryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings go to the test area, never to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        m_config.sqlitePath = m_libraryDir.file("prices.sqlite");
    }
    void TearDown() override
    {
        m_window.reset();
        QStandardPaths::setTestModeEnabled(false);
    }

    // Closes the window open before (the program holds one engine environment at a time).
    std::unique_ptr<TFm_BidMain> Open(const TempDir& dir, const std::string& desc, const std::string& mtno)
    {
        m_window.reset();
        fixture::WriteBid(dir.str(), Project());
        fixture::WriteMem(dir.str(), "2");
        const std::string mem = store::ResolvePath(dir.str(), "BID.MEM");
        store::MemValues values = store::MemValuesForRewrite(mem);
        values[store::CMN_DESC] = fixture::Cp(desc);
        values[store::CMN_MTNO] = mtno;
        EXPECT_TRUE(store::WriteMemFile(mem, values));
        auto window = std::make_unique<TFm_BidMain>(app::StartOptions{dir.str(), 1280});
        QSignalSpy finished(window.get(), &TFm_BidMain::ShowSequenceFinished);
        window->show();
        EXPECT_TRUE(finished.wait(10000)) << (m_capture.shown.empty() ? "" : m_capture.shown.back());
        // The library of this test, chosen in the settings dialog.
        window->askLibrarySettings = [this](library::LibraryConfig& config, int& projects) {
            config = m_config;
            projects = 5;
            return true;
        };
        window->LibrarySettingsCommand();
        window->Panel()->SetCursorRow(1);
        window->MainTabs()->setCurrentIndex(TFm_BidMain::kTabNae);
        return window;
    }

    // Prices the line in row `row` of 공사내역.
    void Price(TFm_BidMain& window, int row, double price)
    {
        window.priceQuestions.unitPrice = [price](double& p) {
            p = price;
            return true;
        };
        window.Panel()->SetCursorRow(row);
        window.EnterPrices();
    }

    TempDir m_libraryDir;
    library::LibraryConfig m_config;
    MessageCapture m_capture;
    std::unique_ptr<TFm_BidMain> m_window;
};

} // namespace

TEST_F(LibraryCommandsTest, RecordTwoProjectsThenFillAFreshOne)
{
    TempDir a;
    TempDir b;
    TempDir c;
    m_window = Open(a, "가 공사", "2026-1");
    Price(*m_window, 2, 1000); // 비계
    Price(*m_window, 3, 500);  // 울타리
    m_window->LibraryRecordCommand();
    m_window = Open(b, "나 공사", "2026-2");
    Price(*m_window, 2, 1200);
    m_window->LibraryRecordCommand();
    EXPECT_EQ(m_capture.shown, (std::vector<std::string>{"알림|information|ok|단가 라이브러리에 2줄을 등록했습니다.",
                                                        "알림|information|ok|단가 라이브러리에 1줄을 등록했습니다."}));
    m_capture.shown.clear();

    m_window = Open(c, "다 공사", "2026-3");
    statement::ReviewList shown;
    m_window->reviewLibraryFill = [&shown](statement::ReviewList& review) {
        shown = review;
        // 비계 (row 2) on its median, the others as proposed.
        review.proposals[0].chosen = 1;
        return true;
    };
    m_window->LibraryFillCommand();
    ASSERT_EQ(shown.proposals.size(), 3u);
    EXPECT_EQ(shown.proposals[0].name, "비계");
    EXPECT_EQ(shown.proposals[0].alternatives[0].Total(), 1200); // 최근: 나 공사
    EXPECT_EQ(shown.proposals[0].alternatives[1].Total(), 1000); // 중앙값: the lower of two
    EXPECT_NE(shown.proposals[0].source.find("나 공사"), std::string::npos);
    EXPECT_EQ(shown.proposals[1].name, "울타리");
    EXPECT_EQ(shown.proposals[1].alternatives[0].Total(), 500);
    EXPECT_EQ(m_capture.shown, (std::vector<std::string>{"알림|information|ok|3줄에 단가를 넣었습니다.\r"
                                                        "내역서계산(F3)으로 금액을 다시 계산하십시오."}));
    statement::TBidPanel& panel = *m_window->Panel();
    EXPECT_EQ(panel.List().Record(2).unitPrice, 1000);
    EXPECT_EQ(panel.List().Record(3).unitPrice, 500);
    EXPECT_EQ(panel.List().Record(4).unitPrice, 1200);
    EXPECT_EQ(panel.List().Record(4).amount, 4800);
    EXPECT_EQ(panel.ViewKind(), "3");

    // F9 on 비계: both projects, newest first.
    std::vector<library::HistoryEntry> history;
    std::string lineText;
    m_window->showLibraryHistory = [&](const std::string& text, const std::vector<library::HistoryEntry>& h) {
        lineText = text;
        history = h;
    };
    panel.SetCursorRow(4);
    m_window->LibraryHistoryCommand();
    EXPECT_EQ(lineText, "비계");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].project, "나 공사");
    EXPECT_EQ(history[0].price, 1200);
    EXPECT_EQ(history[1].project, "가 공사");

    // A fill with nothing left to fill says so and changes nothing.
    m_capture.shown.clear();
    bool reviewed = false;
    m_window->reviewLibraryFill = [&reviewed](statement::ReviewList&) { return reviewed = true; };
    m_window->LibraryFillCommand();
    EXPECT_FALSE(reviewed);
    EXPECT_EQ(m_capture.shown,
              (std::vector<std::string>{"알림|information|ok|단가 라이브러리에 단가 없는 줄의 공종이 없습니다."}));
}

TEST_F(LibraryCommandsTest, ALibraryThatCannotBeReachedLeavesTheStatementAlone)
{
    TempDir a;
    TempDir noServer;
    m_config.backend = library::Backend::Postgres;
    m_config.host = noServer.str();
    m_config.database = "bid";
    m_config.user = "bid";
    m_window = Open(a, "가 공사", "2026-1");
    Price(*m_window, 2, 1000);
    int asked = 0;
    m_window->askLibraryPassword = [&asked](std::string& password) {
        ++asked;
        password = "secret";
        return true;
    };
    m_window->LibraryRecordCommand();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0].rfind("경고|warning|ok|단가 라이브러리에 연결할 수 없습니다.", 0), 0u) << m_capture.shown[0];
    EXPECT_NE(m_capture.shown[0].find("\r내역서 작업은 단가 라이브러리 없이 계속할 수 있습니다."), std::string::npos);
    // The statement goes on: its price stays and the next entry works.
    Price(*m_window, 3, 700);
    EXPECT_EQ(m_window->Panel()->List().Record(2).unitPrice, 1000);
    EXPECT_EQ(m_window->Panel()->List().Record(3).unitPrice, 700);
    // Declining the password stops quietly.
    m_window->askLibraryPassword = [](std::string&) { return false; };
    m_window->LibraryFillCommand();
    EXPECT_EQ(m_capture.shown.size(), 1u);
    // The password is never written to the settings.
    EXPECT_EQ(library::LoadLibraryConfig().password, "");
    EXPECT_EQ(library::LoadLibraryConfig().host, noServer.str());
}
