/*
 * Drives the target-amount dialog through the main window against a small compound project written
 * to a temporary directory. The fixture writes BID.DBF and a type "2" BID.MEM, waits for the
 * window's show sequence, then prices four items by hand so the statement starts from a known
 * total. Each test installs runTargetAdjust to act on the dialog and then calls
 * TargetAdjustCommand. One test previews and applies, then checks the written amount, the message,
 * the total label and a backup folder. The other asks for an amount out of reach, cancels, and
 * checks that both files are unchanged byte for byte.
 */
#include "app/TFm_BidMain.h"
#include "statement/model/LineKind.h"
#include "statement/model/PriceEntry.h"
#include "statement/ui/TargetAdjustDialog.h"
#include "store/BidTable.h"
#include "store/MemFile.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using app::TFm_BidMain;
using fixture::Line;

// Reads the whole file as raw bytes so contents can be compared before and after a command.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// BID_SCREENSHOT_DIR=<dir> saves the dialog as the test leaves it.
void Shoot(QWidget& w, const char* name)
{
    if (const char* dir = std::getenv("BID_SCREENSHOT_DIR")) {
        // Grows the dialog to at least 820×620 before grabbing, so the picture is not cut to its
        // size hint.
        w.resize(w.sizeHint().expandedTo(QSize(820, 620)));
        w.show();
        QApplication::processEvents();
        w.grab().save(QString::fromLocal8Bit(dir) + "/" + name);
    }
}

class TargetAdjustWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // T1 and T2 are the summary lines; U1 and U2 each hold a level 1 heading and two level 2
        // items with quantities 2, 3, 4 and 5.
        fixture::WriteBid(m_dir.str(), {{"T1", 1, "1", 1, 0, "건축공사"}, {"T2", 2, "1", 1, 0, "토목공사"},
                                        {"U1", 1, "1", 0, 0, "가설공사"}, {"U1", 2, "2", 2, 0, "비계"},
                                        {"U1", 3, "2", 3, 0, "울타리"}, {"U2", 1, "1", 0, 0, "토공사"},
                                        {"U2", 2, "2", 4, 0, "터파기"}, {"U2", 3, "2", 5, 0, "되메우기"}});
        fixture::WriteMem(m_dir.str(), "2");
        m_window = std::make_unique<TFm_BidMain>(app::StartOptions{m_dir.str(), 1280});
        QSignalSpy finished(m_window.get(), &TFm_BidMain::ShowSequenceFinished);
        m_window->show();
        // The first signal argument reports whether the show sequence succeeded; the pricing below
        // needs the opened table.
        ASSERT_TRUE(finished.wait(10000) && finished.at(0).at(0).toBool());
        // Prices as entered by hand: 2 × 10,000 + 3 × 5,000 + 4 × 7,000 + 5 × 3,000.
        store::TOrvTable& table = *m_window->Data().table;
        table.Apollo().Query("");
        // The index follows record order, so only the four items get a price: 2×10,000 + 3×5,000 +
        // 4×7,000 + 5×3,000 = 78,000, the presentTotal expected later.
        const double prices[] = {0, 0, 0, 10000, 5000, 0, 7000, 3000};
        int i = 0;
        for (table.Table().First(); !table.Table().Eof(); table.Table().Next(), ++i)
            if (prices[i] != 0) {
                ASSERT_TRUE(statement::ApplyUnitPrice(table, prices[i]).written);
            }
    }
    std::string Mem() const { return m_dir.file("BID.MEM"); }

    TempDir m_dir;
    apptest::MessageCapture m_capture;
    std::unique_ptr<TFm_BidMain> m_window;
};

TEST_F(TargetAdjustWindowTest, PreviewThenApplyLandsOnTheTargetWithABackup)
{
    bool previewed = false;
    m_window->runTargetAdjust = [&](statement::TargetAdjustDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("목표금액 맞추기"));
        EXPECT_EQ(d.SubWorkList()->count(), 2);
        // 기초금액 × 사정률 × 투찰률 fills the amount, raised to the next won.
        d.BaseField()->setText("90000");
        d.AssessmentField()->setText("100.37");
        d.BidRateField()->setText("97.5");
        // 90,000 × 1.0037 × 0.975 = 88,074.675, raised to 88,075.
        EXPECT_EQ(d.AmountField()->text(), QStringLiteral("88,075")); // 88074.675
        // Apply stays disabled until a preview has been made.
        EXPECT_FALSE(d.ApplyButton()->isEnabled());
        d.Preview();
        ASSERT_TRUE(d.Proposal().reached) << d.StatusLabel()->text().toStdString();
        previewed = true;
        EXPECT_EQ(d.Proposal().presentTotal, 78000);
        EXPECT_EQ(d.PreviewTable()->rowCount(), 2);
        // The first preview row matches U1's present total, 2×10,000 + 3×5,000 = 35,000.
        EXPECT_EQ(d.PreviewTable()->item(0, 1)->text(), QStringLiteral("35,000"));
        EXPECT_TRUE(d.ApplyButton()->isEnabled());
        Shoot(d, "target-adjust-preview.png");
        d.Apply();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    m_window->TargetAdjustCommand();
    ASSERT_TRUE(previewed);
    EXPECT_EQ(store::ReadMemVar(Mem(), "CMN_IPMT"), "88075");
    ASSERT_FALSE(m_capture.shown.empty());
    EXPECT_EQ(m_capture.shown.back(), "|none|ok|전체금액계산 완료 ( 총입찰금액: 88,075 )");
    EXPECT_EQ(m_window->TotalLabel()->text(), QStringLiteral("88,075"));
    // One backup folder with both files as they were before.
    const std::filesystem::path backups = std::filesystem::path(m_dir.str()) / "백업";
    ASSERT_TRUE(std::filesystem::exists(backups));
    // Only the first entry is read, because the apply is expected to make exactly one backup
    // folder.
    const auto folder = std::filesystem::directory_iterator(backups)->path();
    EXPECT_TRUE(std::filesystem::exists(folder / "BID.MEM"));
    // The backed-up BID.MEM predates the apply, so it must differ from the file that now holds
    // CMN_IPMT 88075.
    EXPECT_NE(Bytes((folder / "BID.MEM").string()), Bytes(Mem()));
}

TEST_F(TargetAdjustWindowTest, TargetOutOfReachOffersTheNearestAmountsAndCancelWritesNothing)
{
    // Snapshots are taken before the command so the cancel can be checked byte for byte.
    const std::string dbf = Bytes(m_dir.file("BID.DBF"));
    const std::string mem = Bytes(Mem());
    m_window->runTargetAdjust = [&](statement::TargetAdjustDialog& d) {
        // 78,001 is one won above the present total; with the limit field at 0, the preview is
        // expected not to reach it.
        d.AmountField()->setText("78001");
        d.LimitField()->setText("0");
        d.Preview();
        EXPECT_FALSE(d.Proposal().reached);
        EXPECT_TRUE(d.StatusLabel()->text().contains(QStringLiteral("정확히 맞출 수 없습니다")));
        EXPECT_FALSE(d.ApplyButton()->isEnabled());
        EXPECT_FALSE(d.BelowButton()->isHidden());
        EXPECT_FALSE(d.AboveButton()->isHidden());
        // Taking the nearest amount above enables Apply, yet the reject below must still leave
        // both files untouched and create no backup folder.
        d.TakeAbove();
        EXPECT_TRUE(d.ApplyButton()->isEnabled());
        Shoot(d, "target-adjust-nearest.png");
        d.reject();
    };
    m_window->TargetAdjustCommand();
    EXPECT_EQ(Bytes(m_dir.file("BID.DBF")), dbf);
    EXPECT_EQ(Bytes(Mem()), mem);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_dir.str()) / "백업"));
}

} // namespace
