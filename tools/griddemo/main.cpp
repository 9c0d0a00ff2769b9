// griddemo: shows the statement grid in layout 18 with a few lines of a bid statement.
//   griddemo                                  interactive window
//   griddemo --screenshot A.png [--after B.png]
//       saves the window as A.png; with --after, then moves the "금 액" column from 6 to 2,
//       widens "단 가" to 95 pixels, saves B.png and quits.
//   --size WxH     window size (default 860x560)
//   --editing      cell editing instead of the statement's row selection; the editor is opened
//                  on the current cell
#include "grid/TOrvGrid.h"

#include <QApplication>
#include <QFont>
#include <QSize>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

using grid::TOrvGrid;

// Lvl, 명칭, 규격, 수량, 단위, 단가, 금액, 비고.
const char* const kLines[][8] = {
    {"1", "철근콘크리트공사", "", "", "", "", "1,254,016,500", ""},
    {"2", "거푸집", "유로폼", "1,250.5", "M2", "18,500", "23,134,250", ""},
    {"2", "철근가공조립", "D13, SD400", "12.345", "TON", "650,000", "8,024,250", ""},
    {"2", "레미콘타설", "25-24-150", "320", "M3", "72,000", "23,040,000", ""},
    {"2", "철근", "D13, SD400", "12.345", "TON", "890,000", "10,987,050", "단가고정"},
    {"1", "토공사", "", "", "", "", "45,600,000", ""},
    {"2", "터파기", "토사, 백호 0.7M3", "1,820", "M3", "4,200", "7,644,000", ""},
    {"2", "되메우기", "인력 50%, 장비 50%", "960", "M3", "6,300", "6,048,000", ""},
    {"2", "잔토처리", "15톤 덤프, 운반거리 10KM", "860", "M3", "12,500", "10,750,000", ""},
    {"1", "조적공사", "", "", "", "", "", ""},
    {"2", "시멘트벽돌쌓기", "1.0B", "356.2", "M2", "41,300", "14,711,060", ""},
    {"2", "줄눈", "치장, 평줄눈", "120", "M2", "3,800", "456,000", ""},
};

// Lists, for each column item, where the grid currently places it and how wide it is. The names
// array gives eight labels in the same order as the TColumnItem values 0, 1, 2 and so on.
QString ItemTable(const TOrvGrid& grid)
{
    const char* const names[] = {"Lvl", "공종명", "규격", "수량", "단위", "단가", "금액", "비고"};
    QStringList parts;
    for (int i = 0; i < grid::kColumnItemCount; ++i) {
        const auto item = static_cast<grid::TColumnItem>(i);
        parts << QString::fromUtf8("%1→%2열(%3)")
                     .arg(QString::fromUtf8(names[i]))
                     .arg(grid.ItemCol(item))
                     .arg(grid.ItemWidth(item));
    }
    return parts.join(QStringLiteral("  "));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Lets the requested font face resolve to NanumGothicCoding on systems that lack it.
    QFont::insertSubstitution(QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding"));
    QFont font(QStringLiteral("굴림체"));
    font.setPointSize(10);
    app.setFont(font);

    QString before;
    QString after;
    QSize size(860, 560);
    bool editing = false;
    const QStringList args = app.arguments();
    // Options that need a value are taken only when another argument follows; otherwise they are
    // ignored, as are unknown arguments. A --size value that does not split into exactly two parts
    // on 'x' keeps 860x560.
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--screenshot") && hasValue) {
            before = args[++i];
        } else if (args[i] == QLatin1String("--after") && hasValue) {
            after = args[++i];
        } else if (args[i] == QLatin1String("--size") && hasValue) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (args[i] == QLatin1String("--editing")) {
            editing = true;
        }
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("공사내역"));
    // The layout, grid and label are parented to the window, which owns them and deletes them with
    // itself.
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new TOrvGrid(&window);
    auto* items = new QLabel(&window);
    items->setWordWrap(true);
    layout->addWidget(grid);
    layout->addWidget(items);

    // Set up as the statement panel does.
    grid->SetKind(18);
    grid->SetDefaultRowHeight(20);
    const grid::TGridOptions lines =
        grid::goFixedVertLine | grid::goFixedHorzLine | grid::goVertLine | grid::goHorzLine;
    // Editing mode drops row selection, focus drawing and thumb tracking and adds cell editing.
    // Both modes allow column sizing and moving.
    if (editing)
        grid->SetOptions(lines | grid::goColSizing | grid::goColMoving | grid::goEditing);
    else
        grid->SetOptions(lines | grid::goDrawFocusSelected | grid::goColSizing | grid::goColMoving
                         | grid::goRowSelect | grid::goThumbTracking);
    grid->SetScrollBars(grid::ssHorizontal);
    grid->SetGridLineWidth(1);
    grid->SetCtl3D(true);
    // Lines are written from row 1, so the twelve entries of kLines fill rows 1 to 12 and the
    // remaining rows stay empty.
    grid->SetRowCount(22);
    int row = 1;
    for (const auto& line : kLines) {
        QStringList cells;
        for (const char* text : line)
            cells << QString::fromUtf8(text);
        grid->Rows(row++) = cells;
    }
    grid->SetRow(3);

    // Refreshes the label from the grid. It runs after a column move, after every mouse release
    // (which covers the end of a column resize), and once at start.
    auto showItems = [grid, items] { items->setText(ItemTable(*grid)); };
    grid->OnColumnMoved = [showItems](grid::TKwCustomGrid*, int, int) { showItems(); };
    grid->OnMouseUp = [showItems](grid::TKwCustomGrid*, Qt::MouseButton, grid::TShiftState, int, int) { showItems(); };
    showItems();

    window.resize(size);
    window.show();
    window.activateWindow();
    grid->setFocus();
    if (editing) {
        grid->SetCol(1);
        // Opens the editor on the current cell 100 ms after the event loop starts, once the window
        // is shown.
        QTimer::singleShot(100, [grid] { grid->SetEditorMode(true); });
    }

    // Without --screenshot the demo stays interactive until the window is closed.
    if (before.isEmpty())
        return app.exec();

    // The 300 ms delay lets the window paint before it is grabbed. The lambda captures locals by
    // reference, which stay valid because app.exec() below does not return until quit.
    QTimer::singleShot(300, [&] {
        window.grab().save(before);
        if (!after.isEmpty()) {
            grid->MoveColumn(6, 2);
            // The price column is looked up again after the move, since moving column 6 to column
            // 2 can shift its index.
            grid->SetColWidths(grid->ItemCol(grid::ciPrice), 95);
            showItems();
            window.grab().save(after);
        }
        // The final column table is printed to standard output after any column changes.
        std::printf("%s\n", ItemTable(*grid).toUtf8().constData());
        app.quit();
    });
    return app.exec();
}
