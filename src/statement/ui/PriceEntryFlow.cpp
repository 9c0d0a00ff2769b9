/*
 * Runs price entry for the line under the panel's cursor. PriceableLine places the table on that
 * row and checks it. A PriceQuestions callback collects the values. The write goes through
 * runChange when it is set, the messages of the result are shown, and then the rows are reloaded
 * and the cursor moves on. DialogQuestions supplies the modal dialogs as the default answers.
 */
#include "statement/ui/PriceEntryFlow.h"

#include "statement/model/PriceEntry.h"
#include "statement/ui/PriceDialogs.h"
#include "statement/ui/TBidPanel.h"
#include "store/BidTable.h"
#include "store/TOrvTable.h"

namespace statement {
namespace {

// The line under the cursor, if it may be priced; otherwise the cursor moves on (or, on a blank
// row, nothing happens) and the result is false.
bool PriceableLine(TBidPanel& panel)
{
    // When GoToRow fails, as on a blank row, nothing else happens.
    if (!panel.List().GoToRow(panel.CursorRow()))
        return false;
    switch (CanEnterPrice(*panel.Table(), panel.ViewKind().toStdString())) {
    case EntryCheck::Allowed:
        return true;
    case EntryCheck::NoLine:
        return false;
    // A line that is not priceable, or one with a fixed price, is stepped over by moving the
    // cursor to the next line.
    case EntryCheck::NotPriceable:
    case EntryCheck::FixedPrice:
        panel.MoveToNextLine();
        return false;
    }
    // This is reached only for an EntryCheck value outside the listed cases.
    return false;
}

void Show(const PriceResult& result)
{
    for (const store::Message& m : result.messages)
        store::ReportMessage(m.text, m.caption, m.icon);
}

void Change(const PriceQuestions& ask, const char* label, const std::function<void()>& write)
{
    if (ask.runChange)
        ask.runChange(label, write);
    else
        write();
}

void Finish(TBidPanel& panel)
{
    panel.ReloadRows();
    panel.MoveToNextLine();
}

} // namespace

PriceQuestions DialogQuestions(QWidget* parent)
{
    PriceQuestions ask;
    ask.unitPrice = [parent](double& price) {
        Tfm_BidLineInsert dialog(parent);
        // The flag starts at 0 and only the dialog's Confirm sets it to 1. Closing the dialog any
        // other way returns false, and price is written only on confirm.
        unsigned char ok = 0;
        dialog.Initialise({&price}, &ok);
        dialog.exec();
        return ok == 1;
    };
    ask.splitPrice = [parent](double& material, double& labour, double& expense) {
        Tfm_BidFixPrice dialog(parent);
        unsigned char ok = 0;
        dialog.Initialise({&material, &labour, &expense}, &ok);
        dialog.exec();
        return ok == 1;
    };
    return ask;
}

void EnterUnitPrice(TBidPanel& panel, const PriceQuestions& ask)
{
    if (!PriceableLine(panel))
        return;
    store::TOrvTable& table = *panel.Table();
    // The dialog opens with the price already stored on the line.
    double price = table.Table().GetFloat(store::F_PRIC);
    if (ask.unitPrice && ask.unitPrice(price))
        Change(ask, "단가 입력", [&] { Show(ApplyUnitPrice(table, price)); });
    // Finish also runs when the dialog was cancelled, so the rows are reloaded and the cursor
    // moves on either way.
    Finish(panel);
}

void EnterSplitPrice(TBidPanel& panel, const PriceQuestions& ask)
{
    if (!PriceableLine(panel))
        return;
    store::TOrvTable& table = *panel.Table();
    // The three split prices are read from the line as starting values, the same way the unit
    // price is.
    double material = table.Table().GetFloat(store::F_MA0);
    double labour = table.Table().GetFloat(store::F_LA0);
    double expense = table.Table().GetFloat(store::F_EQ0);
    if (ask.splitPrice && ask.splitPrice(material, labour, expense))
        Change(ask, "재/노/경 단가 입력", [&] { Show(ApplySplitPrice(table, material, labour, expense)); });
    Finish(panel);
}

} // namespace statement
