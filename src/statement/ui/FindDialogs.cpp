/*
 * Two modal dialogs for finding a work item. TFM_BidFind asks for the text to look for, and
 * TFM_BidFilter lists the matching lines and gives back the record number of the one chosen. Each
 * dialog records its outcome in a flag that is set just before accept(). A caller checks Found()
 * or Selected() after exec(), and a dialog closed any other way reports nothing. The find field's
 * keys go through NavigatingDialog. The result grid keeps the record number in a 3-pixel third
 * column, and Choose reads it back from there.
 */
#include "statement/ui/FindDialogs.h"

#include "grid/TKW_StringGrid.h"
#include "grid/WidgetText.h"
#include "store/Cp949.h"
#include "store/MessageSink.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace statement {
namespace {


} // namespace

// The default text arrives in CP949 and is converted for the field. Navigate installs this dialog
// as the field's event filter, which is how eventFilter gets to see Enter.
TFM_BidFind::TFM_BidFind(const std::string& defaultText, QWidget* parent) : NavigatingDialog(parent)
{
    setWindowTitle(QStringLiteral("공종찾기"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("찾고자 하는 공종명을 입력하세요"), this));
    m_field = new QLineEdit(widgettext::FromCp949(defaultText), this);
    m_field->setObjectName(QStringLiteral("C_EDT_Find"));
    m_field->setMinimumWidth(260);
    layout->addWidget(m_field);
    QPushButton* cancel = nullptr;
    std::tie(m_ok, cancel) = AddOkCancel(layout);
    connect(m_ok, &QPushButton::clicked, this, &TFM_BidFind::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Navigate({m_field});
}

bool TFM_BidFind::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the field confirms, as the dialog's default button does.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        // Enter is caught here, before NavigatingDialog's key routing, so it confirms instead of
        // going through grid::NavigationKey. Returning true ends the event.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Confirm();
            return true;
        }
    }
    return NavigatingDialog::eventFilter(watched, event);
}

void TFM_BidFind::Confirm()
{
    // Blanks are trimmed first, so a text of only spaces counts as empty. Then the notice is
    // shown, the dialog stays open and m_found is left as it was.
    m_search = m_field->text().trimmed();
    if (m_search.isEmpty()) {
        store::ReportMessage("찾을 공종을 입력하십시요.", store::kCaptionNotice, store::MessageIcon::Information);
        return;
    }
    // Only this path sets m_found, so 취소 (reject) leaves Found() false.
    m_found = true;
    accept();
}

TFM_BidFilter::TFM_BidFilter(const std::vector<FoundLine>& lines, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("찾기 결과"));
    auto* layout = new QVBoxLayout(this);
    m_list = new grid::TKW_StringGrid(this);
    m_list->setObjectName(QStringLiteral("C_STG_Find"));
    m_list->SetFixedCols(0);
    m_list->SetFixedRows(0);
    m_list->SetColCount(3);
    // The grid keeps at least one row even with no lines. That row's cells are never filled, and
    // Choose returns on its empty record cell.
    m_list->SetRowCount(std::max<int>(1, static_cast<int>(lines.size())));
    m_list->SetColWidths(0, 293);
    m_list->SetColWidths(1, 219);
    // The 3-pixel record-number column is barely visible, but it still holds the value that Choose
    // parses.
    m_list->SetColWidths(2, 3);
    m_list->SetOptions(m_list->Options() | grid::goRowSelect);
    m_list->SetScrollBars(grid::ssNone);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = static_cast<int>(i);
        m_list->SetCells(0, row, widgettext::FromCp949(lines[i].des));
        m_list->SetCells(1, row, widgettext::FromCp949(lines[i].size));
        m_list->SetCells(2, row, QString::number(lines[i].recno));
    }
    // The minimum width is the three column widths 293 + 219 + 3, plus 8.
    m_list->setMinimumSize(293 + 219 + 3 + 8, 320);
    layout->addWidget(m_list);
    m_list->OnDblClick = [this](grid::TKwCustomGrid*) { Choose(m_list->Row()); };
    // Enter chooses the current row and Escape cancels. Each zeroes the key after acting on it.
    m_list->OnKeyDown = [this](grid::TKwCustomGrid*, int& key, grid::TShiftState) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            key = 0;
            Choose(m_list->Row());
        } else if (key == Qt::Key_Escape) {
            key = 0;
            reject();
        }
    };
}

void TFM_BidFilter::Choose(int row)
{
    // An out-of-range row or an empty record cell leaves the dialog open with m_selected false.
    if (row < 0 || row >= m_list->RowCount())
        return;
    const QString recno = m_list->Cells(2, row).trimmed();
    if (recno.isEmpty())
        return;
    m_selected = true;
    // toUInt gives 0 for text that is not a number.
    m_recno = recno.toUInt();
    accept();
}

} // namespace statement
