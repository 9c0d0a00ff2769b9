#pragma once

#include <QString>

#include <array>

class QMenu;

namespace statement {

// What the statement panel needs of the window it lives in: the labels it fills, the footer of
// split prices, the tab it switches to on drill-down, the view menus, and the shared state (project
// type, current part code, input type).
class BidPanelHost {
public:
    virtual ~BidPanelHost() = default;

    // Project type: "1" single work, "2" compound works.
    virtual QString ProjectType() const = 0;
    virtual QString CurrentPartCode() const = 0;
    virtual void SetCurrentPartCode(const QString& code) = 0;
    // Input type: true for one unit price, false for material/labour/expense.
    virtual bool SingleInputType() const = 0;

    virtual void SetPartLabel(const QString& text) = 0;
    virtual void SetItemLabel(const QString& text) = 0;
    virtual void SetPositionLabel(const QString& text) = 0;
    // The report's sub-work: the summary row last selected.
    virtual void SetReportSubWork(int row) = 0;

    // The footer of the work details view: material, labour, expense unit prices and their sum,
    // then the three products by the quantity and their sum.
    virtual void SetFooter(const std::array<QString, 8>& texts) = 0;
    virtual void SetFooterVisible(bool visible) = 0;

    // Makes a tab current without running the tab-change steps (0 총괄집계, 1 공사집계, 2 공사내역).
    virtual void SelectTabQuietly(int index) = 0;
    // The context menu of a view ("1", "2", "3").
    virtual QMenu* ViewMenu(const QString& view) = 0;
    // Ctrl+F in the grid.
    virtual void FindWorkItem() = 0;
    // Escape in the grid closes the main window.
    virtual void CloseMainWindow() = 0;
};

} // namespace statement
