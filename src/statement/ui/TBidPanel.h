#pragma once

#include "statement/model/StatementWindow.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>

class QScrollBar;

namespace store {
class TOrvTable;
}

namespace grid {
class TOrvGrid;
}

namespace statement {

class BidPanelHost;

// The statement panel: one view of the bid statement in a statement grid of N rows, a scroll bar
// of its own for the position in the whole view, drill-down from one view to the next, and the
// entry points of price entry, calculation and find. The rows come from StatementWindow; this
// class turns keys, mouse and scroll bar into its steps and paints the cells.
class TBidPanel : public QWidget {
    Q_OBJECT

public:
    TBidPanel(BidPanelHost* host, int visibleRows, QWidget* parent = nullptr);
    ~TBidPanel() override;

    // The width of a column item as set (layout, remembered or dragged), before any growth.
    int SetWidthOf(int item) const { return m_setWidth[static_cast<std::size_t>(item)]; }

    // The bid table, shared with the rest of the application.
    void SetTable(store::TOrvTable* table);
    store::TOrvTable* Table() const { return m_table; }

    grid::TOrvGrid* XGrid() const { return m_grid; }
    StatementWindow& List() { return *m_window; }
    QString StartKey;

    // Declared for owners; the panel raises none of them.
    std::function<void(const QString& cClass, const QString& cKey)> OnChangepanel;
    std::function<void(QObject* sender, int col, int row, bool bEdit)> OnSelectCol;
    std::function<void(QObject* sender, int projNo, int nJob)> OnPanelEnter;
    std::function<void(QObject* sender)> OnMunja;

    // Selects a view ("1" summary, "2" aggregation, "3" details) of a part and loads it.
    void ShowView(const QString& viewKind, const QString& partCode);
    // Sets only the table filter of a view (before the calculation).
    void SetViewFilter(const QString& viewKind, const QString& partCode);
    // Reloads the rows from the line of the first row, keeping the cursor row.
    void ReloadRows();
    // Reloads with the line of this record in the first row (find).
    void ShowFromRecord(std::uint32_t recno);

    const QString& ViewKind() const { return m_view; }
    const QString& PartNumber() const { return m_partNo; }
    int CursorRow() const;
    void SetCursorRow(int row);

    // Price entry for the line under the cursor; set by the window that provides the dialogs.
    std::function<void()> EnterUnitPrice;
    std::function<void()> EnterSplitPrice;

    // Rows of the grid that hold lines: those wholly in view, at most the number the panel was
    // made with.
    int Rows() const { return m_rows; }
    // Rows that fit wholly in a grid whose client area is `height` pixels high.
    int RowsFittingHeight(int height) const;

    // Moves to the next line (scrolling at the last row), as after a price entry.
    void MoveToNextLine();
    // The footer for a row, and the position of its line on the scroll bar.
    void ShowLineFooter(int row);

    // Cell drawing steps that do not need a painter, for the grid's OnDrawCell and for tests.
    struct CellLook {
        QString text;
        bool red = false;
        bool bold = false;
        bool navy = false;
        bool fixedPriceMark = false;
        bool grey = false; // a heading amount that waits for 내역서계산
    };
    CellLook LookOfCell(int col, int row) const;

    // Sub-works ("U1", "U") whose amounts wait for 내역서계산: their heading amounts (and their
    // lines in the overall summary) are drawn in grey.
    void SetStaleParts(const std::set<std::string>& parts);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Connect();
    // The rows follow the height of the grid; the cursor keeps its line.
    void FitRows();
    // The status labels and the footer show the line under the cursor.
    void FollowCursor();
    bool Wheel(int lines);
    // A numeric column too narrow for a value in view grows to fit it, never below the width
    // the user (or the layout) set.
    void FitNumericColumns();
    void ItemWidthsChanged();
    void LoadColumnWidths();
    void SaveColumnWidths();
    void ToGrid();
    void ToGridRow(int row);
    void SetSelectionLabels(int row);
    void ScrollThumbToCursor();
    void LineDown();
    void LineUp();
    void DrillDown();
    void KeyDown(int& key, bool ctrl, bool shift);
    void KeyUp(int key, bool ctrl, bool shift);
    void DrawCell(int col, int row, const QRect& rect);
    void ScrollAction(int action);
    void ScrollReleased();
    void PriceEntry(bool byKind);

    BidPanelHost* m_host;
    int m_rows;
    int m_maxRows;
    // Per column item: the width set by the layout, the remembered widths or the user's drag, and
    // the width the panel grew the column to (0 when it did not).
    std::array<int, kItemCount> m_setWidth{};
    std::array<int, kItemCount> m_grownWidth{};
    bool m_fitting = false;
    bool m_widthsDirty = false;
    store::TOrvTable* m_table = nullptr;
    grid::TOrvGrid* m_grid = nullptr;
    QWidget* m_scrollPanel = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    std::unique_ptr<StatementWindow> m_window;
    QString m_view = "3";
    QString m_partNo = "1";
    bool m_reopen = false;
    bool m_rowSelected = false;
    std::set<std::string> m_staleParts;
};

} // namespace statement
