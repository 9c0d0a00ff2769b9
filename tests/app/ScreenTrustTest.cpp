#include "app/RecentProjects.h"
#include "app/TFm_BidDisk.h"
#include "app/TFm_BidMain.h"
#include "app/TFm_CheckList.h"
#include "grid/TOrvGrid.h"
#include "statement/ui/TBidPanel.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <functional>

using apptest::MessageCapture;
using app::MainButtons;
using app::TFm_BidMain;
using fixture::Line;

namespace {

// A single work of `count` items named 품목1, 품목2, ...
void WriteItems(const TempDir& dir, int count)
{
    std::vector<Line> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(Line("U ", i, "1", 1, 0, "품목" + std::to_string(i)));
    fixture::WriteBid(dir.str(), lines);
    fixture::WriteMem(dir.str(), "1");
}

bool ShowAndWait(TFm_BidMain& window)
{
    QSignalSpy finished(&window, &TFm_BidMain::ShowSequenceFinished);
    window.show();
    return finished.wait(10000) && finished.at(0).at(0).toBool();
}

// The name of the line under the cursor, as the grid holds it.
QString CursorName(statement::TBidPanel& panel)
{
    return panel.XGrid()->Cells(panel.XGrid()->ItemCol(grid::ciName), panel.CursorRow()).trimmed();
}

} // namespace

// After every kind of move the status labels show the line under the cursor.
TEST(ScreenTrustTest, LabelsFollowTheCursorAfterEveryMove)
{
    TempDir dir;
    WriteItems(dir, 100);
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{dir.str(), 1280});
    window.resize(1280, 1024);
    ASSERT_TRUE(ShowAndWait(window));
    statement::TBidPanel& panel = *window.Panel();
    grid::TOrvGrid* grid = panel.XGrid();
    const int rows = panel.Rows();
    struct Move {
        const char* what;
        std::function<void()> act;
    };
    const Move moves[] = {
        {"down at the last row", [&] {
             panel.SetCursorRow(rows);
             QTest::keyClick(grid, Qt::Key_Down);
         }},
        {"page down", [&] { QTest::keyClick(grid, Qt::Key_PageDown); }},
        {"page down at the last row", [&] { QTest::keyClick(grid, Qt::Key_PageDown); }},
        {"ctrl+end", [&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); }},
        {"ctrl+home", [&] { QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier); }},
        {"up at the first row", [&] {
             QTest::keyClick(grid, Qt::Key_PageDown);
             QTest::keyClick(grid, Qt::Key_PageDown);
             panel.SetCursorRow(1);
             QTest::keyClick(grid, Qt::Key_Up);
         }},
        {"wheel down", [&] {
             QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(grid->viewport(), &wheel);
         }},
    };
    for (const Move& m : moves) {
        m.act();
        const QString name = CursorName(panel);
        EXPECT_EQ(window.ItemLabel()->text(), name) << m.what;
        EXPECT_EQ(window.PositionLabel()->text(), QStringLiteral("[%1/%2]").arg(panel.CursorRow()).arg(panel.Rows()))
            << m.what;
    }
}

// One notch of the wheel scrolls the statement by three lines; the cursor row stays.
TEST(ScreenTrustTest, WheelScrollsThreeLines)
{
    TempDir dir;
    WriteItems(dir, 100);
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{dir.str(), 1280});
    window.resize(1280, 1024);
    ASSERT_TRUE(ShowAndWait(window));
    statement::TBidPanel& panel = *window.Panel();
    grid::TOrvGrid* grid = panel.XGrid();
    panel.SetCursorRow(2);
    const QString first = grid->Cells(grid->ItemCol(grid::ciName), 1).trimmed();
    QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(first, QStringLiteral("품목1"));
    EXPECT_EQ(grid->Cells(grid->ItemCol(grid::ciName), 1).trimmed(), QStringLiteral("품목4"));
    EXPECT_EQ(panel.CursorRow(), 2);
    EXPECT_EQ(window.ItemLabel()->text(), QStringLiteral("품목5"));
}

// Only rows wholly in view count, at every window height, and the cursor keeps its line.
TEST(ScreenTrustTest, RowsFitTheWindowHeight)
{
    TempDir dir;
    WriteItems(dir, 100);
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{dir.str(), 1280});
    window.setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(ShowAndWait(window));
    statement::TBidPanel& panel = *window.Panel();
    grid::TOrvGrid* grid = panel.XGrid();
    for (int height : {1024, 768, 600}) {
        window.resize(1024, height);
        QApplication::processEvents();
        const int rows = panel.Rows();
        EXPECT_EQ(rows, panel.RowsFittingHeight(grid->viewport()->height())) << height;
        // The last row ends inside the grid.
        const QRect last = grid->CellRect(0, rows);
        EXPECT_FALSE(last.isEmpty()) << height;
        EXPECT_LE(last.bottom(), grid->viewport()->height()) << height;
        panel.SetCursorRow(rows);
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(grid->TopRow(), 1) << height; // no row went out of view at the top
    }
    window.resize(1024, 1024);
    QApplication::processEvents();
    window.resize(1024, 600);
    QApplication::processEvents();
    EXPECT_LT(panel.Rows(), 28);
    EXPECT_LE(panel.CursorRow(), panel.Rows());
}

// A numeric column too narrow for a value in view grows; it is never narrower than its set width.
TEST(ScreenTrustTest, NumericColumnsGrowToShowEveryDigit)
{
    TempDir dir;
    WriteItems(dir, 5);
    {
        store::TOrvTable table;
        ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
        store::RecordSet& t = table.Table();
        t.First();
        t.SetFloat(store::F_PRIC, 1500000000);
        t.SetFloat(store::F_COST, 999999999999);
        t.Post();
        table.Close();
    }
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{dir.str(), 1280});
    ASSERT_TRUE(ShowAndWait(window));
    statement::TBidPanel& panel = *window.Panel();
    grid::TOrvGrid* grid = panel.XGrid();
    for (grid::TColumnItem item : {grid::ciPrice, grid::ciAmount, grid::ciQty}) {
        const int col = grid->ItemCol(item);
        EXPECT_GE(grid->ColWidths(col), panel.SetWidthOf(item));
        for (int row = 1; row <= panel.Rows(); ++row) {
            const QString text = panel.LookOfCell(col, row).text;
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 6, grid->ColWidths(col))
                << text.toStdString();
        }
    }
    EXPECT_EQ(panel.LookOfCell(grid->ItemCol(grid::ciPrice), 1).text, QStringLiteral("1,500,000,000"));
}

// 작업 > 열기…: another project replaces the open one, which is released; both are remembered.
TEST(ScreenTrustTest, OpeningAnotherProjectAndTheRecentList)
{
    TempDir first;
    TempDir second;
    TempDir empty;
    WriteItems(first, 3);
    WriteItems(second, 7);
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{first.str(), 1280});
    ASSERT_TRUE(ShowAndWait(window));
    window.askProjectFolder = [&] { return QString::fromStdString(second.str()); };
    QSignalSpy finished(&window, &TFm_BidMain::ShowSequenceFinished);
    window.OpenCommand();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(window.Data().dataDir, second.str());
    const QLabel* path = window.PathLabel(); // whole, or elided with the whole path as its tooltip
    EXPECT_TRUE(path->text() == QString::fromStdString(second.str()) ||
                path->toolTip() == QString::fromStdString(second.str()));
    ASSERT_NE(window.Panel(), nullptr);
    EXPECT_EQ(window.Panel()->List().LineCount(), 7u);
    store::TOrvTable other; // the first project is free again
    EXPECT_TRUE(other.OpenExclusive(first.str(), "BID.DBF", "CDX"));
    other.Close();
    const QStringList recent = app::RecentProjects();
    ASSERT_GE(recent.size(), 2);
    EXPECT_EQ(recent.at(0), QString::fromStdString(second.str()));
    EXPECT_EQ(recent.at(1), QString::fromStdString(first.str()));

    // A folder without the data: reported, and the open project stays.
    capture.shown.clear();
    EXPECT_FALSE(window.OpenProject(QString::fromStdString(empty.str())));
    ASSERT_FALSE(capture.shown.empty());
    EXPECT_NE(capture.shown.front().find("BID.DBF"), std::string::npos);
    EXPECT_EQ(window.Data().dataDir, second.str());
    ASSERT_NE(window.Panel(), nullptr);
    EXPECT_EQ(window.Panel()->List().LineCount(), 7u);
    capture.answers = {app::MessageAnswer::Yes};
    window.close();
}

TEST(ScreenTrustTest, RecentListKeepsEightOnceEach)
{
    QStringList list;
    for (int i = 0; i < 10; ++i)
        list = app::WithRecentProject(list, QStringLiteral("/p%1").arg(i));
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(list.front(), QStringLiteral("/p9"));
    list = app::WithRecentProject(list, QStringLiteral("/p5"));
    EXPECT_EQ(list.size(), 8);
    EXPECT_EQ(list.front(), QStringLiteral("/p5"));
    EXPECT_EQ(list.count(QStringLiteral("/p5")), 1);
}

// At 800, 1024 and 1280 pixels the header and the tool bar keep every text that carries
// information: the total whole, the data path never squeezed to nothing (elided in the middle, the
// whole path in its tooltip), no label past the header's edge, no button text cut, no control over
// another.
TEST(ScreenTrustTest, HeaderAndToolBarKeepEveryTextAtNarrowWidths)
{
    TempDir root;
    const std::filesystem::path deep =
        root.path() / "2024년도 발주공사" / "가나시 종합복지관 신축공사 입찰서류" / "최종 제출본";
    std::filesystem::create_directories(deep);
    std::vector<Line> lines;
    for (int i = 1; i <= 3; ++i)
        lines.push_back(Line("U ", i, "1", 1, 0, "품목" + std::to_string(i)));
    fixture::WriteBid(deep.string(), lines);
    fixture::WriteMem(deep.string(), "1");
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{deep.string(), 1280});
    ASSERT_TRUE(ShowAndWait(window));
    window.setWindowState(Qt::WindowNoState);
    const QString path = QString::fromStdString(deep.string());
    const auto fits = [](const QLabel* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) <= label->width();
    };
    for (const char* total : {"597,259,678,074", "999,999,999,999,999"}) {
        window.SetTotalAmount(total);
        for (const int width : {800, 1024, 1280}) {
            for (int inputType : {1, 0}) {
                if (window.InputType() != inputType)
                    window.ToggleInputType();
                window.resize(width, 600);
                QApplication::processEvents();
                SCOPED_TRACE(std::string(total) + " at " + std::to_string(width) + ", input type " +
                             std::to_string(inputType));
                EXPECT_LE(window.width(), width); // nothing makes the window wider than the screen
                const QWidget* header = window.HeaderPanel();
                const QLabel* amount = window.TotalLabel();
                EXPECT_EQ(amount->text(), QString::fromLatin1(total));
                EXPECT_TRUE(fits(amount));
                for (const QLabel* label : header->findChildren<QLabel*>()) {
                    EXPECT_LE(label->geometry().right(), header->contentsRect().right())
                        << label->objectName().toStdString();
                    EXPECT_GE(label->x(), 0) << label->objectName().toStdString();
                }
                const QLabel* pathLabel = window.PathLabel();
                EXPECT_GE(pathLabel->width(), 200);
                EXPECT_TRUE(pathLabel->text() == path || pathLabel->toolTip() == path);
                EXPECT_TRUE(fits(pathLabel));
                // The path and the total do not overlap.
                const auto* caption = window.findChild<QLabel*>(QStringLiteral("C_Lbl_TotalCaption"));
                EXPECT_FALSE(pathLabel->geometry().intersects(caption->geometry()));
                EXPECT_FALSE(pathLabel->geometry().intersects(amount->geometry()));
                EXPECT_FALSE(caption->geometry().intersects(amount->geometry()));
                // The buttons: every line of a caption whole, side by side without overlap.
                QRect previous;
                const MainButtons& b = window.Buttons();
                for (const QToolButton* button : {b.exit, b.report, b.info, b.disk, b.check}) {
                    for (const QString& line : button->text().split(QLatin1Char('\n')))
                        EXPECT_LE(button->fontMetrics().horizontalAdvance(line) + 6, button->width())
                            << line.toStdString();
                    EXPECT_FALSE(button->geometry().intersects(previous)) << button->objectName().toStdString();
                    previous = button->geometry();
                }
                const QTabWidget* tabs = window.MainTabs();
                EXPECT_LT(previous.right(), tabs->x());
                EXPECT_LE(tabs->geometry().right(), tabs->parentWidget()->width());
                const QWidget* sheet = tabs->currentWidget();
                for (const QToolButton* button : sheet->findChildren<QToolButton*>()) {
                    if (!button->isVisible())
                        continue;
                    EXPECT_LE(button->geometry().right(), sheet->width()) << button->text().toStdString();
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 6, button->width())
                        << button->text().toStdString();
                }
                if (const char* shots = std::getenv("BID_TEST_SHOTS"))
                    window.grab().save(QStringLiteral("%1/header-%2-%3-%4.png")
                                           .arg(QString::fromLocal8Bit(shots))
                                           .arg(width)
                                           .arg(inputType)
                                           .arg(QString::fromLatin1(total).size()));
            }
        }
    }
    capture.answers = {app::MessageAnswer::Yes};
    window.close();
}

namespace {

// Answers the modal dialogs that open while `run` runs: a file dialog is noted (the directory it
// shows) and cancelled; any other dialog is handed to `other` once, then cancelled.
QStringList FileDialogDirectories(const std::function<void()>& run, const std::function<void(QWidget*)>& other)
{
    QStringList seen;
    QWidget* handled = nullptr;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen << files->directory().absolutePath();
            files->reject();
        } else if (modal != handled) {
            handled = modal;
            other(modal);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    poll.start();
    run();
    return seen;
}

} // namespace

// The folder for the diskette and the PDF file of the check list are asked for in the data
// directory, not wherever the program was started.
TEST(ScreenTrustTest, FileDialogsOpenInTheDataDirectory)
{
    TempDir dir;
    WriteItems(dir, 3);
    MessageCapture capture;
    TFm_BidMain window(app::StartOptions{dir.str(), 1280});
    ASSERT_TRUE(ShowAndWait(window));
    const QString data = QString::fromStdString(dir.str());
    ASSERT_NE(QDir::currentPath(), data);

    const QStringList disk = FileDialogDirectories(
        [&] { EXPECT_TRUE(window.askSubmissionFolder().empty()); },
        [](QWidget* modal) {
            auto* dialog = qobject_cast<app::TFm_BidDisk*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->OtherFolder()->setChecked(true);
            dialog->OkButton()->setFocus();
            // Out of the poll's own slot, which does not fire again inside itself.
            QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog->OkButton(), Qt::Key_Return); });
        });
    EXPECT_EQ(disk, QStringList{data});

    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the check list prints without a file dialog";
    int lists = 0;
    window.runCheckList = [&](app::TFm_CheckList& list) {
        ++lists;
        const QStringList pdf = FileDialogDirectories([&] { list.Print(); }, [](QWidget*) {});
        EXPECT_EQ(pdf, QStringList{data});
    };
    window.SubmissionCheckCommand();
    EXPECT_EQ(lists, 1);
    capture.answers = {app::MessageAnswer::Yes};
    window.close();
}

// A read-only BID.DBF: the start stops with a message in Korean throughout and the window reports
// the failure, which the program turns into exit status 1.
TEST(ScreenTrustTest, ReadOnlyFilesStopTheStartWithAKoreanMessage)
{
    {
        const char* name = "BID.DBF";
        TempDir dir;
        WriteItems(dir, 3);
        std::filesystem::permissions(dir.file(name), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
        MessageCapture capture;
        bool failed = false;
        {
            TFm_BidMain window(app::StartOptions{dir.str(), 1280});
            if (window.Data().started) {
                QSignalSpy finished(&window, &TFm_BidMain::ShowSequenceFinished);
                window.show();
                ASSERT_TRUE(finished.wait(10000));
                failed = !finished.at(0).at(0).toBool() && window.DataFailed();
            } else {
                failed = true;
            }
        }
        EXPECT_TRUE(failed);
        ASSERT_FALSE(capture.shown.empty());
        // The first box gives the reason; the ones after it are the program's own closing texts.
        for (std::string text : {capture.shown.front().substr(capture.shown.front().rfind('|') + 1)}) {
            // Apart from the path and the file names, no Latin word: no system text in English.
            for (const std::string& known : {dir.str(), std::string("BID.DBF"), std::string("BID.MEM"),
                                             std::string("Bid.MEM"), std::string("Error")}) {
                for (std::size_t at = text.find(known); at != std::string::npos; at = text.find(known))
                    text.erase(at, known.size());
            }
            int letters = 0;
            for (char c : text)
                letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0;
            EXPECT_EQ(letters, 0) << text;
        }
    }
}
