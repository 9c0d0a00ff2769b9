#include "app/TFm_BidMain.h"
#include "grid/TOrvGrid.h"
#include "statement/ui/ProgramSettings.h"
#include "statement/ui/TBidPanel.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

#include "../appmodel/BidFixture.h"
#include "AppTestSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

using apptest::MessageCapture;
using app::TFm_BidMain;
using fixture::Line;

namespace {

const QString kWidthsKey = QStringLiteral("statement/columnWidths");

// The remembered widths are the test run's own: none before a case, none left for the next test.
struct ForgetWidths {
    ForgetWidths() { statement::ProgramSettings().remove(kWidthsKey); }
    ~ForgetWidths() { statement::ProgramSettings().remove(kWidthsKey); }
};

std::unique_ptr<TFm_BidMain> OpenWindow(const TempDir& dir)
{
    auto window = std::make_unique<TFm_BidMain>(app::StartOptions{dir.str(), 1280});
    QSignalSpy finished(window.get(), &TFm_BidMain::ShowSequenceFinished);
    window->resize(1280, 900);
    window->show();
    if (!finished.wait(10000) || !finished.at(0).at(0).toBool() || !window->Panel())
        return nullptr;
    // The panel is laid out once the events after the show sequence ran; before, the grid has no
    // size and no cell is in view.
    QApplication::processEvents();
    return window;
}

// Drags the right edge of `item`'s column in the header row by `delta` pixels, as a user does
// with the mouse: press on the edge, move, release.
void DragColumnEdge(grid::TOrvGrid& grid, grid::TColumnItem item, int delta)
{
    const QRect header = grid.CellRect(grid.ItemCol(item), 0);
    ASSERT_FALSE(header.isEmpty()) << "the column's header is not in view";
    const QPoint edge(header.left() + header.width(), header.center().y());
    const QPoint target = edge + QPoint(delta, 0);
    QWidget* surface = grid.viewport();
    QTest::mouseMove(surface, edge);
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(surface, edge + QPoint(delta / 2, 0));
    QTest::mouseMove(surface, target);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, target);
}

} // namespace

// A column edge dragged in the header row changes the width; after the window is closed, a new
// window on the same data shows the column at that width. A number column dragged narrower than
// its figures keeps the width the user set as its own (it still grows on screen to show every
// digit).
TEST(ColumnWidthsTest, DraggedWidthsAreRememberedBetweenRuns)
{
    struct Case {
        grid::TColumnItem item;
        int delta;
    };
    const std::vector<Case> cases = {
        {grid::ciSize, 40},   // wider
        {grid::ciName, -60},  // narrower
        {grid::ciPrice, -25}, // a number column, narrower than its figures
    };
    TempDir dir;
    std::vector<Line> lines;
    for (int i = 1; i <= 5; ++i)
        lines.push_back(Line("U ", i, "1", 1, 0, "품목" + std::to_string(i)));
    fixture::WriteBid(dir.str(), lines);
    fixture::WriteMem(dir.str(), "1");
    {
        store::TOrvTable table;
        ASSERT_TRUE(table.OpenShared(dir.str(), "BID.DBF", "CDX"));
        table.Table().First();
        table.Table().SetFloat(store::F_PRIC, 1500000000);
        table.Table().Post();
        table.Close();
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.item));
        ForgetWidths forget;
        MessageCapture capture;
        int expected = 0;
        std::array<int, grid::kColumnItemCount> setBefore{};
        {
            std::unique_ptr<TFm_BidMain> window = OpenWindow(dir);
            ASSERT_NE(window, nullptr);
            statement::TBidPanel& panel = *window->Panel();
            grid::TOrvGrid& grid = *panel.XGrid();
            for (int item = 0; item < grid::kColumnItemCount; ++item)
                setBefore[static_cast<std::size_t>(item)] = panel.SetWidthOf(item);
            // The edge stands where the column is drawn, wider than its set width when it grew.
            expected = grid.ColWidths(grid.ItemCol(c.item)) + c.delta;
            DragColumnEdge(grid, c.item, c.delta);
            EXPECT_EQ(panel.SetWidthOf(c.item), expected);
            if (c.item != grid::ciPrice) {
                EXPECT_EQ(grid.ColWidths(grid.ItemCol(c.item)), expected);
            }
            capture.answers = {app::MessageAnswer::Yes};
            window->close();
        }
        std::unique_ptr<TFm_BidMain> again = OpenWindow(dir);
        ASSERT_NE(again, nullptr);
        statement::TBidPanel& panel = *again->Panel();
        grid::TOrvGrid& grid = *panel.XGrid();
        EXPECT_EQ(panel.SetWidthOf(c.item), expected);
        if (c.item == grid::ciPrice) {
            EXPECT_GE(grid.ColWidths(grid.ItemCol(c.item)), expected);
        } else {
            EXPECT_EQ(grid.ColWidths(grid.ItemCol(c.item)), expected);
        }
        // The other columns keep the widths they had.
        for (int item = 0; item < grid::kColumnItemCount; ++item) {
            if (item != c.item) {
                EXPECT_EQ(panel.SetWidthOf(item), setBefore[static_cast<std::size_t>(item)]) << item;
            }
        }
        capture.answers = {app::MessageAnswer::Yes};
        again->close();
    }
}
