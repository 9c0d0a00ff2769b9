/*
 * Shows the statement table as a fixed window of grid rows with its own side scroll bar, across
 * three views ("1", "2", "3") where each drills down into the next. A StatementWindow, made in
 * SetTable, holds the records behind rows 1 to m_rows. Every move goes through it first, and
 * ToGrid then copies its cells into the grid, resets the scroll range, grows the numeric columns
 * and refreshes the cursor line's labels and footer through the host. Keys, wheel and scroll-bar
 * steps share one edge rule: inside the window only the cursor moves, and at its first or last row
 * the window itself scrolls.
 */
#include "statement/ui/TBidPanel.h"

#include "grid/TOrvGrid.h"
#include "grid/WidgetText.h"
#include "statement/model/LineKind.h"
#include "statement/model/NumberFunctions.h"
#include "statement/ui/BidPanelHost.h"
#include "statement/ui/ProgramSettings.h"
#include "statement/ui/WaitCursor.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/DecimalText.h"
#include "store/MessageSink.h"
#include "store/TApolloEnv.h"
#include "store/TOrvTable.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringList>

namespace statement {
namespace {

using grid::TColumnItem;




// Every seek of the panel is a soft seek.
bool SoftSeek(store::TOrvTable& table, const std::string& key)
{
    // Soft seek is switched on in the shared engine environment before each seek, when one exists,
    // so a seek can land on a record whose key is not the one asked for; ShowView checks F_PART
    // after seeking for that reason.
    if (store::TApolloEnv* env = store::TApolloEnv::Instance())
        env->SetSoftSeek(true);
    return table.Apollo().Seek(key);
}

void OrderByStatement(store::TOrvTable& table)
{
    // The empty query drops any filter left by the last view, so the tag search and the later seek
    // see the whole table. When several tags carry kTagPS the last one wins; with none the order
    // is left as it was.
    table.Apollo().Query("");
    for (int order = 1; order <= table.Table().Area().TagCount(); ++order)
        if (table.Table().Area().TagName(order) == store::kTagPS)
            table.Apollo().SetOrder(order);
}

const QColor kRed(255, 0, 0);
const QColor kNavy(0, 0, 128);

} // namespace

// m_maxRows keeps the count given here, so FitRows never shows more rows than the panel was built
// for.
TBidPanel::TBidPanel(BidPanelHost* host, int visibleRows, QWidget* parent)
    : QWidget(parent), m_host(host), m_rows(visibleRows), m_maxRows(visibleRows)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_grid = new grid::TOrvGrid(this);
    m_grid->SetKind(18);
    m_grid->SetDefaultRowHeight(20);
    m_grid->SetOptions(grid::goFixedVertLine | grid::goFixedHorzLine | grid::goVertLine | grid::goHorzLine |
                       grid::goDrawFocusSelected | grid::goColSizing | grid::goColMoving | grid::goRowSelect |
                       grid::goThumbTracking);
    m_grid->SetScrollBars(grid::ssHorizontal);
    m_grid->SetGridLineWidth(1);
    m_grid->SetCtl3D(true);
    // Row 0 is the fixed header row, so the grid needs one row more than the visible lines; rows 1
    // to m_rows hold lines.
    m_grid->SetRowCount(m_rows + 1);
    layout->addWidget(m_grid, 1);
    // Widths are loaded before any table is set; FitNumericColumns later grows columns from the
    // widths recorded here.
    LoadColumnWidths();
    // Resizes of the viewport reach eventFilter, which refits the row count.
    m_grid->viewport()->installEventFilter(this);

    // The right-hand panel, 16 pixels wide, with a scroll bar of 15 that fills it.
    m_scrollPanel = new QWidget(this);
    m_scrollPanel->setFixedWidth(16);
    auto* side = new QHBoxLayout(m_scrollPanel);
    side->setContentsMargins(0, 0, 1, 0);
    m_scrollBar = new QScrollBar(Qt::Vertical, m_scrollPanel);
    m_scrollBar->setFixedWidth(15);
    // The range stays empty until ToGrid sets it from the window's line count.
    m_scrollBar->setRange(0, 0);
    side->addWidget(m_scrollBar);
    layout->addWidget(m_scrollPanel);

    Connect();
}

TBidPanel::~TBidPanel()
{
    // Only a width the user set since the last save is written; grown widths never enter
    // m_setWidth, so they are never stored.
    if (m_widthsDirty)
        SaveColumnWidths();
}

namespace {
// One settings key holds all widths, as a string list in item order.
const char* const kWidthsKey = "statement/columnWidths";
} // namespace

void TBidPanel::LoadColumnWidths()
{
    // A missing key gives an empty list, so every column keeps the grid's own width.
    const QStringList saved = ProgramSettings().value(QString::fromLatin1(kWidthsKey)).toStringList();
    // Raising m_fitting keeps ItemWidthsChanged from taking these widths for the user's.
    m_fitting = true;
    for (int item = 0; item < kItemCount; ++item) {
        const auto i = static_cast<std::size_t>(item);
        bool ok = false;
        const int width = item < saved.size() ? saved.at(item).toInt(&ok) : 0;
        // A saved width is used only when it parses and lies between 8 and 2000 pixels; "5" or
        // "abc" leave the column at the grid's width. Either way m_setWidth records what the
        // column now has.
        if (ok && width >= 8 && width <= 2000)
            m_grid->SetColWidths(m_grid->ItemCol(static_cast<TColumnItem>(item)), width);
        m_setWidth[i] = m_grid->ItemWidth(static_cast<TColumnItem>(item));
    }
    m_fitting = false;
}

void TBidPanel::SaveColumnWidths()
{
    QStringList widths;
    // m_setWidth is stored rather than the grid's current widths, so a column the panel grew for
    // numbers is saved at the user's width.
    for (int width : m_setWidth)
        widths << QString::number(width);
    ProgramSettings().setValue(QString::fromLatin1(kWidthsKey), widths);
    m_widthsDirty = false;
}

void TBidPanel::ItemWidthsChanged()
{
    // Widths the panel sets itself, while loading or growing, are not a user change.
    if (m_fitting)
        return;
    // A width other than the one the panel grew the column to was set by the user.
    for (int item = 0; item < kItemCount; ++item) {
        const auto i = static_cast<std::size_t>(item);
        const int width = m_grid->ItemWidth(static_cast<TColumnItem>(item));
        // Example: set 60, grown to 78, and the grid reports 78, so nothing changes; the user
        // drags it to 90, so m_setWidth becomes 90, the grown mark clears and the widths are saved
        // at the next mouse release or on destruction.
        if (width != m_grownWidth[i] && width != m_setWidth[i]) {
            m_setWidth[i] = width;
            m_grownWidth[i] = 0;
            m_widthsDirty = true;
        }
    }
}

void TBidPanel::FitNumericColumns()
{
    // Without a window there are no lines to measure.
    if (!m_window)
        return;
    m_fitting = true;
    QFont bold = m_grid->font();
    bold.setBold(true);
    const QFontMetrics plain(m_grid->font());
    const QFontMetrics heavy(bold);
    // Only quantity, price and amount grow. The text measured is LookOfCell's, which is what
    // DrawCell paints after grouping, and the wider of plain and bold is taken because LookOfCell
    // can make a heading's amount bold.
    for (TColumnItem item : {grid::ciQty, grid::ciPrice, grid::ciAmount}) {
        const auto i = static_cast<std::size_t>(item);
        const int col = m_grid->ItemCol(item);
        int needed = 0;
        for (int row = 0; row <= m_rows; ++row) {
            const QString text = LookOfCell(col, row).text;
            if (!text.isEmpty())
                needed = std::max(needed, std::max(plain.horizontalAdvance(text), heavy.horizontalAdvance(text)));
        }
        // The text stands 4 pixels from the right edge and needs 2 at the left, plus the grid line.
        const int width = std::max(m_setWidth[i], needed + 8);
        // Example: m_setWidth 60 and widest text 70 pixels give 78, so the column grows and 78 is
        // remembered as grown for ItemWidthsChanged to ignore. Widest text 40 gives 60, the user's
        // width, and the grown mark clears. A column never shrinks below the user's width.
        if (width != m_grid->ColWidths(col)) {
            m_grid->SetColWidths(col, width);
            m_grownWidth[i] = width == m_setWidth[i] ? 0 : width;
        }
    }
    m_fitting = false;
}

// ShowView, ReloadRows and the moves use m_table and m_window directly, so this must run first,
// with a non-null table; the window is made for the current row count and view.
void TBidPanel::SetTable(store::TOrvTable* table)
{
    m_table = table;
    m_window = std::make_unique<StatementWindow>(*table, m_rows);
    m_window->SetView(m_view.toStdString());
}

int TBidPanel::CursorRow() const
{
    return m_grid->Row();
}

void TBidPanel::SetCursorRow(int row)
{
    // Clamped to rows 1..m_rows, so the header row is never the cursor.
    m_grid->SetRow(std::clamp(row, 1, m_rows));
}

void TBidPanel::Connect()
{
    // m_reopen stays false from key press to key release, so a ReloadRows run while a key is
    // handled skips reordering the table; KeyUp sets it back.
    m_grid->OnKeyDown = [this](grid::TKwCustomGrid*, int& key, grid::TShiftState shift) {
        m_reopen = false;
        KeyDown(key, shift.ctrl(), shift.shift());
    };
    m_grid->OnKeyUp = [this](grid::TKwCustomGrid*, int& key, grid::TShiftState shift) { KeyUp(key, shift.ctrl(), shift.shift()); };
    m_grid->OnMouseDown = [this](grid::TKwCustomGrid*, Qt::MouseButton, grid::TShiftState, int x, int y) {
        int col = -1;
        int row = -1;
        m_grid->MouseToCell(x, y, col, row);
        // Only a click on column 0 within the data rows moves the cursor in this handler.
        if (col == 0 && row >= 1 && row <= m_rows)
            m_grid->SetRow(row);
        m_grid->InvalidateGrid();
    };
    m_grid->OnMouseUp = [this](grid::TKwCustomGrid*, Qt::MouseButton, grid::TShiftState, int, int) {
        // m_widthsDirty, set by ItemWidthsChanged during the drag, means a column edge moved. The
        // release saves it and refits the number columns, which may grow again past the new width.
        if (m_widthsDirty) {
            SaveColumnWidths(); // a drag of a column edge ends
            if (m_window)
                FitNumericColumns();
        }
        m_grid->InvalidateGrid();
    };
    m_grid->OnItemWidthsChanged = [this](grid::TOrvGrid*) { ItemWidthsChanged(); };
    // In view 3 a double click asks for a price, but only on item lines; in the other views it
    // drills down as Enter does.
    m_grid->OnDblClick = [this](grid::TKwCustomGrid*) {
        if (m_view == "3")
            PriceEntry(true);
        else
            DrillDown();
    };
    m_grid->OnDrawCell = [this](grid::TKwCustomGrid*, int col, int row, const QRect& rect, grid::TGridDrawState) {
        DrawCell(col, row, rect);
    };
    m_grid->OnSelectCell = [](grid::TKwCustomGrid*, int, int, bool&) {};
    m_grid->OnKwSelectRow = [this](grid::TOrvGrid*, int, int row) {
        // Noted for KeyUp, which then refreshes the footer even after a plain move.
        m_rowSelected = true;
        SetSelectionLabels(row);
        if (m_window)
            ShowLineFooter(row);
    };
    // The wheel scrolls the window rather than the grid; Wheel reports every event as handled.
    m_grid->OnWheelLines = [this](grid::TKwCustomGrid*, int lines) { return Wheel(lines); };
    m_grid->OnClick = [](grid::TKwCustomGrid*) {};
    m_grid->OnColumnMoved = [](grid::TKwCustomGrid*, int, int) {};
    m_grid->OnTopLeftChanged = [](grid::TKwCustomGrid*) {};
    m_grid->OnMouseMove = [](grid::TKwCustomGrid*, grid::TShiftState, int, int) {};

    // actionTriggered carries the arrow and page clicks; a thumb drag is applied only at release.
    connect(m_scrollBar, &QScrollBar::actionTriggered, this, &TBidPanel::ScrollAction);
    connect(m_scrollBar, &QScrollBar::sliderReleased, this, &TBidPanel::ScrollReleased);
}

void TBidPanel::SetViewFilter(const QString& viewKind, const QString& partCode)
{
    // Narrows the table to the given view and part without touching the grid; a part code that
    // can't be converted to CP949 becomes empty.
    statement::SetViewFilter(*m_table, viewKind.toStdString(), widgettext::ToCp949(partCode).value_or(std::string()), m_host->ProjectType().toStdString());
}

void TBidPanel::ShowView(const QString& viewKind, const QString& partCode)
{
    // r comes from the part shown before, so leaving part "3" for view 1 puts the cursor back on
    // row 3, and a non-numeric part gives row 1. It must be read before m_partNo is overwritten
    // below.
    bool numeric = false;
    int r = m_partNo.trimmed().toInt(&numeric);
    if (!numeric)
        r = 1;
    m_view = viewKind;
    // A blank part code falls back to "1" for m_partNo, while the host is still given the code as
    // passed.
    m_partNo = partCode.trimmed().isEmpty() ? QStringLiteral("1") : partCode;

    m_grid->SetRow(1);
    // The statement order is set before seeking, since the "T"+part key is looked up on that tag.
    OrderByStatement(*m_table);

    const std::string part = widgettext::ToCp949(m_partNo).value_or(std::string());
    SoftSeek(*m_table, "T" + part);
    // The part label is taken from the part's heading record only when the soft seek found its
    // exact key.
    if (!m_table->Table().Eof() && m_table->Table().GetString(store::F_PART) == "T" + part)
        m_host->SetPartLabel(widgettext::FromCp949(TrimmedText(m_table->Table().GetString(store::F_DES))));

    const std::string projectType = m_host->ProjectType().toStdString();
    m_table->Apollo().Query(ViewFilterText(m_view.toStdString(), part, projectType));
    // The remembered row is restored only in view 1 of a project that isn't single-work; elsewhere
    // the cursor stays on row 1.
    if (m_view == "1" && !IsSingleWork(projectType))
        m_grid->SetRow(std::clamp(r, 1, m_rows));
    m_grid->SetPopupMenu(m_host->ViewMenu(m_view));
    m_host->SetCurrentPartCode(partCode);

    // Starts at StartKey when that seek succeeds, else at the first record the query lets through.
    if (!SoftSeek(*m_table, widgettext::ToCp949(StartKey).value_or(std::string())))
        m_table->Apollo().GoTop();

    m_window->SetView(m_view.toStdString());
    m_host->SetFooterVisible(m_view == "3"); // the cell drawing keeps it so
    // The window is loaded, then the grid filled, and only then are the footer and labels read
    // from it. FitRows comes last because it needs loaded lines and may reload from the cursor's
    // line.
    m_window->LoadRows(1);
    ToGrid();
    m_grid->setFocus();
    ShowLineFooter(m_grid->Row());
    SetSelectionLabels(m_grid->Row());
    FitRows();
}

void TBidPanel::ReloadRows()
{
    // During a keystroke m_reopen is false and the order is left as is.
    if (m_reopen)
        OrderByStatement(*m_table); // the engine holds the table in memory: no reopen needed
    // The filter is rebuilt from the current view, part and project type before the window rereads
    // its rows.
    m_table->Apollo().Query(ViewFilterText(m_view.toStdString(), widgettext::ToCp949(m_partNo).value_or(std::string()), m_host->ProjectType().toStdString()));
    m_window->ReloadRows();
    ToGrid();
    ShowLineFooter(m_grid->Row());
}

void TBidPanel::ShowFromRecord(std::uint32_t recno)
{
    m_grid->SetRow(1);
    // The given record becomes row 1 and the cursor is put on it.
    m_window->LoadFromRecord(recno);
    ToGrid();
    ShowLineFooter(1);
    SetSelectionLabels(1);
}

void TBidPanel::ToGridRow(int row)
{
    // cells is indexed by item and the grid by column; ItemCol maps one to the other, so moved
    // columns still get their own text.
    const RowCells& cells = m_window->Cells(row);
    for (int item = 0; item < kItemCount; ++item)
        m_grid->SetCells(m_grid->ItemCol(static_cast<TColumnItem>(item)), row, widgettext::FromCp949(cells[static_cast<std::size_t>(item)]));
}

void TBidPanel::ToGrid()
{
    // The range is the window's line count, capped at INT32_MAX because the scroll bar takes an
    // int.
    m_scrollBar->setRange(0, static_cast<int>(std::min<std::uint32_t>(m_window->LineCount(), INT32_MAX)));
    for (int row = 1; row <= m_rows; ++row)
        ToGridRow(row);
    // Growing the number columns needs the new text, so it follows the copy.
    FitNumericColumns();
    m_grid->InvalidateGrid();
    // New lines under an unmoved cursor: the labels and the footer follow the line.
    FollowCursor();
}

void TBidPanel::FollowCursor()
{
    const int row = m_grid->Row();
    SetSelectionLabels(row);
    ShowLineFooter(row);
}

int TBidPanel::RowsFittingHeight(int height) const
{
    const int line = m_grid->GridLineWidth();
    const int header = m_grid->RowHeights(0) + line;
    const int perRow = m_grid->DefaultRowHeight() + line;
    return std::clamp((height - header) / std::max(1, perRow), 1, m_maxRows);
}

void TBidPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitRows();
}

// The grid's client area settles after the panel (its scroll bars come and go): the rows follow it.
bool TBidPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        FitRows();
    return QWidget::eventFilter(watched, event);
}

void TBidPanel::FitRows()
{
    // Only a grid on the screen has its height; a view that is loaded follows it.
    if (!m_window || !m_grid->isVisible() || m_window->LineCount() == 0)
        return;
    const int rows = RowsFittingHeight(m_grid->viewport()->height());
    // An unchanged count needs no reload.
    if (rows == m_rows)
        return;
    const int cursor = m_grid->Row();
    // The line that is to stand in row 1: the cursor's line stays in view, in the last row at most.
    std::uint32_t first = 0;
    int newCursor = std::min(cursor, rows);
    // Example: cursor on row 15 with 10 rows to fit gives firstRow 6 and puts the cursor on row
    // 10, under the same line. Growing from cursor 5 to 25 rows keeps firstRow 1 and the cursor on
    // row 5.
    const int firstRow = cursor > rows ? cursor - rows + 1 : 1;
    first = m_window->Record(firstRow).recno;
    // A row without a line there has record number 0; the cursor then goes to row 1.
    if (first == 0)
        newCursor = 1;
    m_rows = rows;
    m_grid->SetRowCount(m_rows + 1);
    // The rows are rebuilt from the first line, so the grid's top row is reset to 1.
    m_grid->SetTopRow(1);
    m_grid->SetRow(std::clamp(newCursor, 1, m_rows));
    // The window is resized before loading, so it reads m_rows lines.
    m_window->SetRows(m_rows);
    m_window->LoadFromRecord(first);
    ToGrid();
}

bool TBidPanel::Wheel(int lines)
{
    if (!m_window)
        return true;
    bool moved = false;
    // A negative count moves down the file, a positive one up. The loop stops at the first step
    // the window refuses, and the grid is redrawn once, only if some step moved.
    for (int i = 0; i < std::abs(lines); ++i) {
        if (!(lines < 0 ? m_window->LineDown() : m_window->LineUp()))
            break;
        moved = true;
    }
    if (moved)
        ToGrid();
    return true;
}

void TBidPanel::SetSelectionLabels(int row)
{
    if (row < 1 || row > m_rows)
        return;
    // Column 1 gives the item text for the host's item label.
    m_host->SetItemLabel(m_grid->Cells(1, row).trimmed());
    const QString level = m_grid->Cells(0, row);
    // A level cell whose second character is '*' marks a summary item; other rows show their
    // place, e.g. "[3/20]" for row 3 of 20 data rows.
    if (level.size() >= 2 && level[1] == QLatin1Char('*'))
        m_host->SetPositionLabel(QStringLiteral("<집계장항목>"));
    else
        m_host->SetPositionLabel(QStringLiteral("[%1/%2]").arg(row).arg(m_grid->RowCount() - 1));
    // In view 1 of projects not of type "1", the part label and the report's sub-work follow the
    // cursor's row.
    if (m_view == "1" && m_host->ProjectType() != QLatin1String("1")) {
        m_host->SetPartLabel(QStringLiteral("[") + m_grid->Cells(m_grid->ItemCol(grid::ciName), row).trimmed() + QStringLiteral("]"));
        m_host->SetReportSubWork(row);
    }
}

void TBidPanel::ShowLineFooter(int row)
{
    // GoToRow puts the table on the row's record; a row without one changes nothing.
    if (!m_window->GoToRow(row))
        return;
    // The blocker keeps the thumb update from emitting the scroll bar's signals back into the
    // panel.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setValue(static_cast<int>(m_table->Table().Area().VisiblePosition()));
    // Only view 3 has a footer; elsewhere its labels are left as they were.
    if (m_view != "3")
        return;
    const store::RecordSet& t = m_table->Table();
    const long double ma0 = t.GetFloat(store::F_MA0);
    const long double la0 = t.GetFloat(store::F_LA0);
    const long double eq0 = t.GetFloat(store::F_EQ0);
    const long double qty = t.GetFloat(store::F_QQTY);
    auto text = [](long double v) { return QString::fromStdString(FormatNumber(0, 1, v)); };
    // Example: F_MA0 100, F_LA0 50, F_EQ0 0 and F_QQTY 2 show 100, 50, 0, 150, then 200, 100, 0,
    // 300: the three values and their sum, then each times the quantity and the sum of those.
    m_host->SetFooter({text(ma0), text(la0), text(eq0), text(ma0 + la0 + eq0), text(qty * ma0), text(qty * la0),
                       text(qty * eq0), text(qty * ma0 + qty * la0 + qty * eq0)});
}

void TBidPanel::ScrollThumbToCursor()
{
    // Footer and thumb follow the line under the cursor, and focus goes back to the grid from the
    // scroll bar.
    ShowLineFooter(m_grid->Row());
    m_grid->setFocus();
}

void TBidPanel::LineDown()
{
    // Nothing is redrawn when the window can't move.
    if (m_window->LineDown())
        ToGrid();
}

void TBidPanel::LineUp()
{
    if (m_window->LineUp())
        ToGrid();
}

void TBidPanel::MoveToNextLine()
{
    // At the last row the window scrolls one line under the cursor. The footer is reread there,
    // since the cursor's row number doesn't change.
    if (m_grid->Row() >= m_rows) {
        LineDown();
        ShowLineFooter(m_grid->Row());
    } else {
        m_grid->SetRow(m_grid->Row() + 1);
    }
}

void TBidPanel::KeyDown(int& key, bool ctrl, bool /*shift*/)
{
    const int r = m_grid->Row();
    // A key handled here is set to 0 so that it goes no further.
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Space:
        if (r >= m_rows)
            LineDown();
        else
            m_grid->SetRow(r + 1);
        key = 0;
        break;
    case Qt::Key_Up:
        if (r <= 1)
            LineUp();
        else
            m_grid->SetRow(r - 1);
        key = 0;
        break;
    case Qt::Key_PageDown:
        // PageDown first takes the cursor to the last row, and only a second press pages the
        // window; PageUp does the same at row 1.
        if (r >= m_rows) {
            if (m_window->PageDown())
                ToGrid();
        } else {
            m_grid->SetRow(m_rows);
        }
        key = 0;
        break;
    case Qt::Key_PageUp:
        if (r <= 1) {
            if (m_window->PageUp())
                ToGrid();
        } else {
            m_grid->SetRow(1);
        }
        key = 0;
        break;
    case Qt::Key_Home:
        // Ctrl+Home, Ctrl+End and Ctrl+F are not taken while the grid edits a cell; Ctrl+End acts
        // only when the cursor's row holds a line.
        if (ctrl && !m_grid->EditorMode()) {
            m_grid->SetRow(1);
            m_window->First();
            ToGrid();
            key = 0;
        }
        break;
    case Qt::Key_End:
        if (ctrl && !m_grid->EditorMode() && m_window->HoldsLine(r)) {
            m_grid->SetRow(1);
            m_window->Last();
            ToGrid();
            key = 0;
        }
        break;
    case Qt::Key_F:
        if (ctrl && !m_grid->EditorMode()) {
            m_host->FindWorkItem();
            key = 0;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter asks for a price in view 3 without checking the line's kind, and drills down in
        // views 1 and 2.
        if (m_view == "3") {
            PriceEntry(false);
            key = 0;
        } else if (m_view == "1" || m_view == "2") {
            DrillDown();
            key = 0;
        }
        break;
    case Qt::Key_Escape:
        key = 0;
        m_host->CloseMainWindow();
        break;
    default:
        break;
    }
}

void TBidPanel::KeyUp(int key, bool ctrl, bool shift)
{
    const int r = m_grid->Row();
    // The footer is reread only where the cursor's line may have changed without a row selection:
    // shifted moves, Space, a scroll at the bottom or top row, Ctrl+Home/End, or a selection noted
    // during the stroke.
    const bool moveKey = key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp ||
                         key == Qt::Key_Home || key == Qt::Key_End;
    const bool refresh = (moveKey && shift) || key == Qt::Key_Space ||
                         ((key == Qt::Key_Down || key == Qt::Key_PageDown) && r == m_rows) ||
                         ((key == Qt::Key_Up || key == Qt::Key_PageUp) && r == 1) ||
                         ((key == Qt::Key_Home || key == Qt::Key_End) && ctrl) || m_rowSelected;
    if (refresh)
        ShowLineFooter(r);
    // Both flags are reset for the next stroke; with m_reopen true, a ReloadRows outside key
    // handling reorders the table.
    m_rowSelected = false;
    m_reopen = true;
}

void TBidPanel::DrillDown()
{
    const int r = m_grid->Row();
    // Both branches read fields of the cursor's record, so the table is put on it first.
    if (!m_window->GoToRow(r))
        return;
    if (m_view == "1") {
        m_host->SelectTabQuietly(1);
        WaitCursor wait;
        const std::string part = m_table->Table().GetString(store::F_PART);
        // The part key's second character is the code for view 2, e.g. F_PART "T3" gives "3"; a
        // key shorter than 2 gives an empty code, which ShowView turns into "1".
        const QString code = widgettext::FromCp949(part.size() >= 2 ? part.substr(1, 1) : std::string());
        ShowView(QStringLiteral("2"), code);
    } else if (m_view == "2") {
        // The sequence is read before ShowView moves the table. It is then searched for, compared
        // exactly, among the records the view-3 filter lets through.
        const double sequence = m_table->Table().GetFloat(store::F_SEQ);
        m_host->SelectTabQuietly(2);
        ShowView(QStringLiteral("3"), m_host->CurrentPartCode());
        store::RecordSet& t = m_table->Table();
        for (t.First(); !t.Eof(); t.Next()) {
            if (t.GetFloat(store::F_SEQ) == sequence) {
                ShowFromRecord(t.RecNo());
                return;
            }
        }
        // Reached only when no record of view 3 has that sequence.
        store::ReportMessage("내역에서 동일한 공종을 찾을 수 없습니다.", store::kCaptionWarning, store::MessageIcon::Warning);
    }
}

void TBidPanel::PriceEntry(bool byKind)
{
    if (byKind) {
        if (!m_window->GoToRow(m_grid->Row()))
            return;
        // By double click, lines of any other kind get no price entry.
        const LineKind kind = ClassifyLine(*m_table);
        if (kind != LineKind::Item && kind != LineKind::LevelZero)
            return;
    }
    // The host chooses between a single unit price and a split price; when the chosen callback is
    // unset nothing happens.
    if (m_host->SingleInputType()) {
        if (EnterUnitPrice)
            EnterUnitPrice();
    } else if (EnterSplitPrice) {
        EnterSplitPrice();
    }
}

void TBidPanel::ScrollAction(int action)
{
    const int r = m_grid->Row();
    switch (action) {
    // The scroll bar's steps follow the same edge rule as the arrow and page keys.
    case QAbstractSlider::SliderSingleStepAdd:
        if (r >= m_rows)
            LineDown();
        else
            m_grid->SetRow(r + 1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        if (r <= 1)
            LineUp();
        else
            m_grid->SetRow(r - 1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        if (r >= m_rows) {
            if (m_window->PageDown())
                ToGrid();
        } else {
            m_grid->SetRow(m_rows);
        }
        break;
    case QAbstractSlider::SliderPageStepSub:
        if (r <= 1) {
            // At row 1 a page step up scrolls back line by line, m_rows times; each LineUp redraws
            // only when it moved.
            for (int i = 0; i < m_rows; ++i)
                LineUp();
        } else {
            m_grid->SetRow(1);
        }
        break;
    case QAbstractSlider::SliderMove:
        // Dragging loads nothing until sliderReleased.
        return; // the drag is followed when it ends
    default:
        break;
    }
    // The slider moved itself; put the thumb back on the cursor's line.
    QMetaObject::invokeMethod(this, &TBidPanel::ScrollThumbToCursor, Qt::QueuedConnection);
}

void TBidPanel::ScrollReleased()
{
    // The thumb's position is taken as a line position in the file. The window is loaded from it,
    // and the cursor's line then sets the footer and where the thumb stays.
    m_window->LoadFromPosition(m_scrollBar->sliderPosition());
    ToGrid();
    ScrollThumbToCursor();
}

void TBidPanel::SetStaleParts(const std::set<std::string>& parts)
{
    // An unchanged set skips the repaint.
    if (parts == m_staleParts)
        return;
    m_staleParts = parts;
    m_grid->InvalidateGrid();
}

TBidPanel::CellLook TBidPanel::LookOfCell(int col, int row) const
{
    CellLook look;
    look.text = m_grid->Cells(col, row);
    const bool detail = m_view == "2" || m_view == "3";
    // The header row and rows outside the window use an empty record, so record checks fail for
    // them.
    const RowRecord empty;
    const RowRecord& record = row >= 1 && row <= m_rows ? m_window->Record(row) : empty;

    // In views 2 and 3 a record marked "*" replaces the remark with a red "단가고정" that DrawCell
    // puts at the left; no other styling applies to that cell.
    if (detail && col == m_grid->ItemCol(grid::ciRemark) && QString::fromStdString(TrimmedText(record.fixedMark)) == "*") {
        look.fixedPriceMark = true;
        look.red = true;
        look.text = QStringLiteral("단가고정");
        return look;
    }
    // In view 2 a zero quantity on a line reads as 1.
    if (m_view == "2" && col == m_grid->ItemCol(grid::ciQty) && look.text.trimmed() == QLatin1String("0") &&
        record.HoldsLine())
        look.text = QStringLiteral("1");

    // A kind mark "Y" takes the place of heading styling.
    if (record.kindMark == "Y") {
        look.red = true;
    } else if (row != m_grid->RowCount() - 1 && row != m_grid->Row() && !record.sequence.empty() && detail) {
        const int level = LevelOfCell(m_grid->Cells(0, row).toStdString());
        const int next = LevelOfCell(m_grid->Cells(0, row + 1).toStdString());
        // A row followed by a deeper level is a heading: navy, and bold apart from quantity and
        // price.
        if (level < next) {
            look.bold = col != m_grid->ItemCol(grid::ciQty) && col != m_grid->ItemCol(grid::ciPrice);
            look.navy = true;
        }
    }

    // Greying applies only to a line's amount, never on the last grid row, because it reads the
    // level of row+1.
    if (!m_staleParts.empty() && row >= 1 && row < m_grid->RowCount() - 1 && record.HoldsLine() &&
        col == m_grid->ItemCol(grid::ciAmount)) {
        std::string part = TrimmedText(record.part);
        // In view 1 a leading 'T' of the part key becomes 'U' before the lookup, so "T3" is looked
        // up as "U3".
        if (m_view == "1" && part.size() >= 2 && part[0] == 'T')
            part[0] = 'U';
        // In view 1 every line counts as a heading; in the other views only a row followed by a
        // deeper one does.
        const bool heading = m_view == "1" || LevelOfCell(m_grid->Cells(0, row).toStdString()) <
                                                  LevelOfCell(m_grid->Cells(0, row + 1).toStdString());
        look.grey = heading && m_staleParts.count(part) > 0;
    }
    // Price and amount show nothing for blank or zero and a whole number with grouped thousands
    // otherwise; text that doesn't parse as a number also shows blank.
    if (row >= 1 && (col == m_grid->ItemCol(grid::ciPrice) || col == m_grid->ItemCol(grid::ciAmount))) {
        const QString t = look.text.trimmed();
        if (t.isEmpty() || t == QLatin1String("0")) {
            look.text.clear();
        } else {
            bool ok = false;
            const double value = t.toDouble(&ok);
            look.text = ok ? QString::fromStdString(store::GroupThousands(store::FixedDecimal(value, 0))) : QString();
        }
    }
    return look;
}

void TBidPanel::DrawCell(int col, int row, const QRect& rect)
{
    // Footer visibility is set again on every cell drawn, keeping it in step with the view.
    m_host->SetFooterVisible(m_view == "3");
    QPainter* canvas = m_grid->Canvas();
    // Without a canvas there is nothing to paint on.
    if (!canvas)
        return;
    const CellLook look = LookOfCell(col, row);
    canvas->save();
    canvas->setClipRect(rect, Qt::IntersectClip);
    // The cell, clipped to its rectangle, is cleared with the canvas's current brush before the
    // text is drawn.
    canvas->fillRect(rect, canvas->brush());
    QFont font = canvas->font();
    font.setBold(look.bold);
    canvas->setFont(font);
    if (look.red)
        canvas->setPen(kRed);
    else if (look.navy)
        canvas->setPen(kNavy);
    // Grey is set last, so a stale amount is grey even on a red or navy row.
    if (look.grey)
        canvas->setPen(Qt::gray);
    const QFontMetrics metrics(font);
    // The text sits 2 pixels below the cell's top.
    const int baseline = rect.top() + 2 + metrics.ascent();
    if (look.fixedPriceMark) {
        canvas->drawText(rect.left() + 2, baseline, look.text);
        canvas->restore();
        return;
    }
    const int width = metrics.horizontalAdvance(look.text);
    const int left = rect.left();
    const int right = rect.left() + rect.width();
    int x = left + 2;
    // Header cells and remarks are centred, so 40 pixels of text in a 100-pixel cell start 30 in.
    // Column 0 starts 6 in, the numbers end 4 pixels from the right edge to match
    // FitNumericColumns' margin, the unit starts at the cell's middle, and all else starts 2 in.
    if (row == 0 || col == m_grid->ItemCol(grid::ciRemark))
        x = left + static_cast<int>(std::lround((right - left - width) * 0.5));
    else if (col == 0)
        x = left + 6;
    else if (col == m_grid->ItemCol(grid::ciQty) || col == m_grid->ItemCol(grid::ciPrice) ||
             col == m_grid->ItemCol(grid::ciAmount))
        x = right - width - 4;
    else if (col == m_grid->ItemCol(grid::ciUnit))
        x = left + (right - left) / 2;
    canvas->drawText(x, baseline, look.text);
    canvas->restore();
}

} // namespace statement
