#pragma once

#include "grid/TKW_StringGrid.h"

#include <array>
#include <cstdint>

namespace grid {

// The named column items of the statement grid. The owner asks the grid for the column of an item
// before it writes a value; the columns follow the user's column moves.
enum TColumnItem { ciLvl, ciName, ciSize, ciQty, ciUnit, ciPrice, ciAmount, ciRemark };
inline constexpr int kColumnItemCount = 8;

class TOrvGrid;

// The cell that becomes current.
using TkwSelect = std::function<void(TOrvGrid* sender, int col, int row)>;

// The statement grid: a string grid with the column items, the column layout chosen by Kind
// (layout 18 is the statement's), the capture step that finds every item again by its header
// caption after a column was sized or moved, and the row and column selection notices.
class TOrvGrid : public TKW_StringGrid {
    Q_OBJECT

public:
    // Adds goEditing to the base's default options.
    explicit TOrvGrid(QWidget* parent = nullptr);

    // Writing Kind applies the layout and writes its header row with the capture step off.
    int Kind() const { return m_kind; }
    void SetKind(int value);
    // The last mouse press fell in a fixed (title) row, or outside every cell.
    bool IsTitleClicked() const { return m_isTitleClicked; }
    void SetIsTitleClicked(bool value) { m_isTitleClicked = value; }
    // The capture step is active; false while a layout is being applied.
    bool bColChanged() const { return m_bColChanged; }
    void SetbColChanged(bool value) { m_bColChanged = value; }

    // The item table, read only: grid column, width, caption, and whether the current layout
    // shows the item.
    int ItemCol(TColumnItem item) const { return m_itemCol[static_cast<std::size_t>(item)]; }
    int ItemWidth(TColumnItem item) const { return m_itemWidth[static_cast<std::size_t>(item)]; }
    QString ItemCaption(TColumnItem item) const { return m_itemCaption[static_cast<std::size_t>(item)]; }
    bool ItemShown(TColumnItem item) const { return m_itemShown[static_cast<std::size_t>(item)]; }

    // A new row: OnKwSelectRow, then OnKwSelectCol. Only a new column of the same row:
    // OnKwSelectCol. Raised before the cell becomes current.
    TkwSelect OnKwSelectCol;
    TkwSelect OnKwSelectRow;
    // A column width changed other than by a layout: by the user's drag or by the owner.
    std::function<void(TOrvGrid* sender)> OnItemWidthsChanged;

signals:
    // Emitted right after OnKwSelectRow and OnKwSelectCol.
    void kwSelectRow(int col, int row);
    void kwSelectCol(int col, int row);

protected:
    bool SelectCell(int col, int row) override;
    void ColWidthsChanged() override;
    void KeyDown(int& key, TShiftState shift) override;
    void MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y) override;

private:
    void ApplyLayout(int kind);
    void WriteHeader(int kind);
    void ScrollRightOneColumn();
    void RaiseSelectCol(int col, int row);

    int m_kind = 0;
    bool m_isTitleClicked = false;
    bool m_bColChanged = false;
    int m_lastCol = 0;
    int m_lastRow = 0;
    std::array<std::uint8_t, kColumnItemCount> m_itemCol{};
    std::array<bool, kColumnItemCount> m_itemShown{};
    std::array<int, kColumnItemCount> m_itemWidth{};
    std::array<QString, kColumnItemCount> m_itemCaption{};
};

} // namespace grid
