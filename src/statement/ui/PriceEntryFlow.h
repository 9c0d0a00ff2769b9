#pragma once

#include <functional>
#include <string>

class QWidget;

namespace statement {

class TBidPanel;

// Asks for the prices of one line: the unit price dialog or the split price dialog, modal. True
// when 확인 was pressed; the values are then the dialog's. Tests put their own answers here.
struct PriceQuestions {
    std::function<bool(double& price)> unitPrice;
    std::function<bool(double& material, double& labour, double& expense)> splitPrice;
    // Runs the write of a confirmed entry as one change of the statement (the window takes its
    // backup first and keeps the change for undo). Empty: the write runs directly.
    std::function<void(const std::string& label, const std::function<void()>& write)> runChange;
};

// The dialogs themselves, owned by `parent` while they are shown.
PriceQuestions DialogQuestions(QWidget* parent);

// Price entry for the line under the panel's cursor: nothing on a blank row; a heading, an empty
// line or a fixed-price line is stepped over; otherwise the dialog, the limits, the line written by
// the line-amount rules, the rows reloaded and the cursor moved to the next line (scrolling at the
// last row).
void EnterUnitPrice(TBidPanel& panel, const PriceQuestions& ask);
void EnterSplitPrice(TBidPanel& panel, const PriceQuestions& ask);

} // namespace statement
