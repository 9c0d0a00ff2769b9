#include "grid/TOrvGrid.h"

#include <QKeyEvent>

namespace grid {
namespace {

struct ItemLayout {
    TColumnItem item;
    int col;
    const char* caption;  // UTF-8
    int width;
};

// Layout 18, the statement's: no fixed column, eight columns, in the order of the items.
constexpr std::array<ItemLayout, kColumnItemCount> kLayout18{{
    {ciLvl, 0, "Lvl", 30},
    {ciName, 1, "공 종 명", 200},
    {ciSize, 2, "규 격", 100},
    {ciQty, 3, "수 량", 80},
    {ciUnit, 4, "단위", 60},
    {ciPrice, 5, "단 가", 80},
    {ciAmount, 6, "금 액", 120},
    {ciRemark, 7, "비 고", 80},
}};

constexpr int kLayoutStatement = 18;
constexpr int kHeaderHeight = 18;

// Headers are compared with every blank deleted, wherever it stands.
QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

TOrvGrid::TOrvGrid(QWidget* parent) : TKW_StringGrid(parent)
{
    SetOptions(Options() | goEditing);
    m_lastCol = 0;
    m_lastRow = 0;
}

void TOrvGrid::SetKind(int value)
{
    // The width changes of the layout and the header must not run the capture step; it is on
    // again afterwards even when a step fails.
    struct CaptureOn {
        bool& flag;
        ~CaptureOn() { flag = true; }
    } captureOn{m_bColChanged};
    m_bColChanged = false;
    m_kind = value;
    ApplyLayout(value);
    WriteHeader(value);
}

void TOrvGrid::ApplyLayout(int kind)
{
    m_itemShown.fill(false);
    if (kind != kLayoutStatement)
        return;
    SetColCount(8);
    SetFixedCols(0);
    SetRowCount(24);
    for (const ItemLayout& layout : kLayout18) {
        const auto i = static_cast<std::size_t>(layout.item);
        m_itemShown[i] = true;
        m_itemCol[i] = static_cast<std::uint8_t>(layout.col);
        m_itemWidth[i] = layout.width;
        m_itemCaption[i] = QString::fromUtf8(layout.caption);
    }
}

void TOrvGrid::WriteHeader(int kind)
{
    if (kind != kLayoutStatement)
        return;
    SetRowHeights(0, kHeaderHeight);
    for (const ItemLayout& layout : kLayout18) {
        const auto i = static_cast<std::size_t>(layout.item);
        SetCells(m_itemCol[i], 0, m_itemCaption[i]);
        SetColWidths(m_itemCol[i], m_itemWidth[i]);
    }
}

// Finds every item again by its header caption: columns left to right, so that of two columns
// with the same header the right one wins; then takes the width of each item's column.
void TOrvGrid::ColWidthsChanged()
{
    TKW_StringGrid::ColWidthsChanged();
    if (!m_bColChanged)
        return;
    for (int col = 0; col < ColCount(); ++col) {
        const QString header = WithoutBlanks(Cells(col, 0));
        for (std::size_t i = 0; i < kColumnItemCount; ++i) {
            if (m_itemShown[i] && WithoutBlanks(m_itemCaption[i]) == header) {
                m_itemCol[i] = static_cast<std::uint8_t>(col);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < kColumnItemCount; ++i)
        if (m_itemShown[i] && m_itemCol[i] < ColCount())
            m_itemWidth[i] = ColWidths(m_itemCol[i]);
    if (OnItemWidthsChanged)
        OnItemWidthsChanged(this);
}

// The base asks first (OnSelectCell); its answer is not used: every cell may become current.
bool TOrvGrid::SelectCell(int col, int row)
{
    TKW_StringGrid::SelectCell(col, row);
    if (row != m_lastRow) {
        if (OnKwSelectRow)
            OnKwSelectRow(this, col, row);
        emit kwSelectRow(col, row);
        RaiseSelectCol(col, row);
    } else if (col != m_lastCol) {
        RaiseSelectCol(col, row);
    }
    m_lastCol = col;
    m_lastRow = row;
    return true;
}

void TOrvGrid::RaiseSelectCol(int col, int row)
{
    if (OnKwSelectCol)
        OnKwSelectCol(this, col, row);
    emit kwSelectCol(col, row);
}

// A right-button press on a data cell makes its row current, so that a context menu acts on the
// row under the pointer.
void TOrvGrid::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    m_isTitleClicked = row <= FixedRows() - 1;
    if (shift.right() && !m_isTitleClicked && col > FixedCols() - 1)
        SetRow(row);
    TKW_StringGrid::MouseDown(button, shift, x, y);
}

// Runs before the base, which raises OnKeyDown: a key consumed here reaches the owner as 0.
void TOrvGrid::KeyDown(int& key, TShiftState shift)
{
    if (!shift.ctrl()) {
        const bool rowSelect = Options().testFlag(goRowSelect);
        switch (key) {
        case Qt::Key_Home:
            if (!EditorMode()) {
                SetLeftCol(FixedCols());
                SetCol(FixedCols());
            }
            break;
        case Qt::Key_End:
            if (!EditorMode())
                SetCol(ColCount() - 1);
            break;
        case Qt::Key_Right:
            if (rowSelect) {
                ScrollRightOneColumn();
                key = 0;
            }
            break;
        case Qt::Key_Left:
            if (rowSelect) {
                const int left = LeftCol();
                if (left > FixedCols()) {
                    SetCol(left - 1);
                    SetLeftCol(left - 1);
                    InvalidateGrid();
                }
                key = 0;
            }
            break;
        default:
            break;
        }
    }
    TKW_StringGrid::KeyDown(key, shift);
}

// In row-select mode the right arrow scrolls one column while the last column is not wholly in
// view (its right edge within 5 pixels of the grid's width, or not shown at all), and only while
// there is a column to scroll to.
void TOrvGrid::ScrollRightOneColumn()
{
    const int left = LeftCol();
    const QRect last = CellRect(ColCount() - 1, Row());
    const int right = RectRight(last);
    if ((right + 5 > width() || right == 0) && left + 1 < ColCount()) {
        SetCol(left + 1);
        SetLeftCol(left + 1);
    }
    setFocus(Qt::OtherFocusReason);
    if (LeftCol() != left)
        InvalidateGrid();
}

} // namespace grid
