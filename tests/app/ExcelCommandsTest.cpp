/*
 * Tests the workbook export and import of unit prices from the main window. The fixture writes a
 * bid table of headings and priced items, opens the window, waits for its show sequence and
 * answers every workbook-file question with one temporary file. Each test prices a line, exports,
 * clears that price, then imports. The review-list callback decides what is written, and all boxes
 * are captured as text.
 */
#include "app/TFm_BidMain.h"
#include "statement/model/PriceEntry.h"
#include "statement/ui/TBidPanel.h"
#include "store/BidTable.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QSignalSpy>

#include <fstream>

using apptest::MessageCapture;
using fixture::Line;

namespace {

using app::TFm_BidMain;

// The price of line (part, sequence) of the window's table, the pointer left elsewhere.
double PriceOf(TFm_BidMain& w, const std::string& part, int seq)
{
    store::RecordSet& t = w.Data().table->Table();
    const std::string filter = w.Data().table->Apollo().Filter();
    w.Data().table->Apollo().Query("");
    double price = -1;
    // A line that matches more than once keeps its last price; -1 means no line matched.
    for (t.First(); !t.Eof(); t.Next())
        if (t.GetString(store::F_PART) == part && t.GetInteger(store::F_SEQ) == seq)
            price = t.GetFloat(store::F_PRIC);
    w.Data().table->Apollo().Query(filter);
    return price;
}

bool SetPrice(TFm_BidMain& w, const std::string& part, int seq, double price)
{
    store::RecordSet& t = w.Data().table->Table();
    const std::string filter = w.Data().table->Apollo().Filter();
    w.Data().table->Apollo().Query("");
    bool written = false;
    for (t.First(); !t.Eof() && !written; t.Next())
        if (t.GetString(store::F_PART) == part && t.GetInteger(store::F_SEQ) == seq)
            written = statement::ApplyUnitPrice(*w.Data().table, price).written;
    w.Data().table->Apollo().Query(filter);
    return written;
}

class ExcelCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::WriteBid(m_dir.str(), {{"T1", 1, "1", 1, 0, "건축공사"}, {"T2", 2, "1", 1, 0, "토목공사"},
                                        {"U1", 1, "1", 0, 0, "가설공사"}, {"U1", 2, "2", 2, 0, "비계"},
                                        {"U1", 3, "2", 3, 0, "울타리"},   {"U2", 1, "1", 0, 0, "토공사"},
                                        {"U2", 2, "2", 4, 0, "터파기"}});
        fixture::WriteMem(m_dir.str(), "2");
        m_window = std::make_unique<TFm_BidMain>(app::StartOptions{m_dir.str(), 1280});
        QSignalSpy finished(m_window.get(), &TFm_BidMain::ShowSequenceFinished);
        m_window->show();
        ASSERT_TRUE(finished.wait(10000) && finished.at(0).at(0).toBool());
        m_book = m_dir.file("prices.xlsx");
        // Export writes this file and import reads it, with no file dialog in either case.
        m_window->askWorkbookFile = [this](bool) { return m_book; };
    }

    TempDir m_dir;
    MessageCapture m_capture;
    std::unique_ptr<TFm_BidMain> m_window;
    std::string m_book;
};

TEST_F(ExcelCommandsTest, ExportedPricesComeBackThroughTheReviewList)
{
    ASSERT_TRUE(SetPrice(*m_window, "U2", 2, 12500));
    m_window->ExportExcelCommand();
    ASSERT_EQ(m_capture.shown.size(), 1u);
    EXPECT_EQ(m_capture.shown[0], "알림|information|ok|엑셀 파일로 내보냈습니다.\r" + m_book);
    // The price is zeroed after the export, so 12500 can come back only through the import.
    ASSERT_TRUE(SetPrice(*m_window, "U2", 2, 0));

    statement::ReviewList seen;
    // The callback copies the list so its ticks and statuses can be checked after the command, and
    // accepts the list as it is.
    m_window->reviewPrices = [&](statement::ReviewList& list) {
        seen = list;
        return true;
    };
    m_window->ImportExcelCommand();
    ASSERT_EQ(seen.TickedCount(), 1u);
    EXPECT_EQ(seen.Count(statement::ProposalStatus::Matched), 3u); // headings offer no price
    EXPECT_EQ(PriceOf(*m_window, "U2", 2), 12500);
    EXPECT_EQ(m_capture.shown.back(), "알림|information|ok|1줄에 단가를 넣었습니다.\r내역서계산(F3)으로 금액을 다시 계산하십시오.");
}

TEST_F(ExcelCommandsTest, ACancelledReviewAndADamagedFileWriteNothing)
{
    ASSERT_TRUE(SetPrice(*m_window, "U1", 3, 700));
    m_window->ExportExcelCommand();
    ASSERT_TRUE(SetPrice(*m_window, "U1", 3, 0));
    // Refusing the review must leave the cleared price at 0.
    m_window->reviewPrices = [](statement::ReviewList&) { return false; };
    m_window->ImportExcelCommand();
    EXPECT_EQ(PriceOf(*m_window, "U1", 3), 0);

    // Overwrites the workbook with a short text that is not a valid workbook.
    std::ofstream(m_book, std::ios::binary | std::ios::trunc) << "PK\x03\x04 not really a zip";
    m_capture.shown.clear();
    m_window->ImportExcelCommand();
    ASSERT_EQ(m_capture.shown.size(), 1u);
    // rfind at position 0 checks that the message begins with this prefix.
    EXPECT_EQ(m_capture.shown[0].rfind("오류|error|ok|" + m_book + ": 엑셀 파일이 손상되었습니다", 0), 0u) << m_capture.shown[0];
}

} // namespace
