/*
 * Key handling for the small dialogs, and the price and input-type dialogs built on it.
 * NavigatingDialog becomes the event filter of each control passed to Navigate and maps every key
 * press through grid::NavigationKey to swallow, previous, next or close. AddOkCancel adds buttons
 * with their own Enter filter. TPriceDialog builds one numeric field per label. Initialise must
 * run before exec() to bind the value pointers and the OK flag, and Confirm writes the fields back
 * and sets the flag to 1. Tfm_BidLineInsert and Tfm_BidFixPrice are its one-field and three-field
 * forms. Tfm_BidInputType picks between two radio buttons.
 */
#include "statement/ui/PriceDialogs.h"

#include "grid/NavigationKey.h"
#include "grid/TNumberEdit.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace statement {

namespace {

// Enter on a focused push button presses it, so that a price typed and confirmed with Enter, Enter
// is saved. The buttons are not auto-default (Enter in a field must not press 확인 before the focus
// is on it), and a button that is not auto-default ignores Enter by itself.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys other than Enter, and events on objects that are not push buttons, pass on
        // untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || (key != Qt::Key_Return && key != Qt::Key_Enter))
            return false;
        if (button->isEnabled())
            button->click();
        // Enter is consumed even on a disabled button, so it does not fall through to the dialog.
        return true;
    }
};

} // namespace

void NavigatingDialog::Navigate(std::initializer_list<QWidget*> controls)
{
    // Each control gets this dialog as its event filter, so every key press on it reaches
    // eventFilter first.
    for (QWidget* w : controls)
        w->installEventFilter(this);
}

std::pair<QPushButton*, QPushButton*> NavigatingDialog::AddOkCancel(QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("확인"), this);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // One filter object, owned by the dialog, serves both buttons.
    auto* enter = new EnterPressesButton(this);
    ok->installEventFilter(enter);
    cancel->installEventFilter(enter);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    return {ok, cancel};
}

bool NavigatingDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Qt runs the most recently installed filter first. For buttons passed to Navigate after
    // AddOkCancel, that means this filter sees Enter before EnterPressesButton does, and returning
    // false hands it on.
    if (enter && qobject_cast<QPushButton*>(widget))
        return false; // pressed by the button's own filter
    // The two choices of a radio group are chosen with the arrow keys, as in every option group.
    if (qobject_cast<QRadioButton*>(widget) != nullptr) {
        const int k = key->key();
        if (k == Qt::Key_Down || k == Qt::Key_Up || k == Qt::Key_Left || k == Qt::Key_Right)
            return QDialog::eventFilter(watched, event);
    }
    // NavigationKey chooses the action from the widget, the key and the modifiers.
    const int code = grid::NavigationKey(widget, key->key(), key->modifiers());
    switch (code) {
    case grid::kNavSwallow:
        // The numeric edit still sees Enter (it moves the focus on by itself).
        if (enter && qobject_cast<grid::TNumberEdit*>(widget))
            return false;
        return true;
    case grid::kNavPrevious:
        focusPreviousChild();
        return true;
    case grid::kNavNext:
        focusNextChild();
        return true;
    case grid::kNavClose:
        reject();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

namespace {

// Whole won between -999999999999.0001 and 999999999999, grouped, "0" to begin with.
void SetUpPriceField(grid::TNumberEdit* field)
{
    field->SetIsComa(true);
    field->SetDigits(0);
    field->SetMin(-999999999999.0001L);
    field->SetMax(999999999999.0L);
    field->SetFormatStr(QStringLiteral("%12.0n"));
    field->SetErrorMessage(QStringLiteral("[No Text]"));
    field->setText(QStringLiteral("0"));
}

} // namespace

TPriceDialog::TPriceDialog(const QString& caption, const std::vector<QString>& labels, const std::vector<QString>& names,
                           QWidget* parent)
    : NavigatingDialog(parent), m_caption(caption)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* field = new grid::TNumberEdit(this);
        // names is indexed with the labels' index, so it needs at least as many entries as labels.
        field->setObjectName(names[i]);
        SetUpPriceField(field);
        field->setMinimumWidth(160);
        form->addWidget(new QLabel(labels[i], this), static_cast<int>(i), 0);
        form->addWidget(field, static_cast<int>(i), 1);
        m_fields.push_back(field);
    }
    layout->addLayout(form);
    std::tie(m_ok, m_cancel) = AddOkCancel(layout);
    connect(m_ok, &QPushButton::clicked, this, &TPriceDialog::Confirm);
    // 취소 sets the OK flag back to 0 before rejecting, so a caller sees 0.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_okFlag)
            *m_okFlag = 0;
        reject();
    });
    // Each field is routed one at a time, and the two buttons come last, after AddOkCancel has
    // installed their Enter filter.
    for (auto* f : m_fields)
        Navigate({f});
    Navigate({m_ok, m_cancel});
}

void TPriceDialog::Initialise(std::vector<double*> values, unsigned char* okFlag)
{
    // Only the first min(values, fields) pairs are used. The pointed-to values must stay alive
    // until the dialog is confirmed or closed.
    m_values = std::move(values);
    m_okFlag = okFlag;
    for (std::size_t i = 0; i < m_values.size() && i < m_fields.size(); ++i)
        m_fields[i]->SetValue(*m_values[i]);
}

void TPriceDialog::showEvent(QShowEvent* event)
{
    // The caption is restored when there is no flag or the flag is 0. After that, the flag is
    // cleared on every show so that an earlier confirm does not carry over.
    if (!m_okFlag || *m_okFlag == 0)
        setWindowTitle(m_caption);
    if (m_okFlag)
        *m_okFlag = 0;
    NavigatingDialog::showEvent(event);
    // The first field takes the focus after the base show.
    if (!m_fields.empty())
        m_fields.front()->setFocus();
}

void TPriceDialog::Confirm()
{
    for (std::size_t i = 0; i < m_values.size() && i < m_fields.size(); ++i)
        *m_values[i] = static_cast<double>(m_fields[i]->Value());
    if (m_okFlag)
        *m_okFlag = 1;
    accept();
}

Tfm_BidLineInsert::Tfm_BidLineInsert(QWidget* parent)
    : TPriceDialog(QStringLiteral("단가 수정"), {QStringLiteral("단  가:")}, {QStringLiteral("C_NED_PRIC")}, parent)
{
}

Tfm_BidFixPrice::Tfm_BidFixPrice(QWidget* parent)
    : TPriceDialog(QStringLiteral("단가(재/노/경) 수정"),
                   {QStringLiteral("재료비:"), QStringLiteral("노무비:"), QStringLiteral("경  비:")},
                   {QStringLiteral("C_NED_ma"), QStringLiteral("C_NED_La"), QStringLiteral("C_NED_Eq")}, parent)
{
}

Tfm_BidInputType::Tfm_BidInputType(bool single, QWidget* parent) : NavigatingDialog(parent)
{
    setWindowTitle(QStringLiteral("입력형식"));
    auto* layout = new QVBoxLayout(this);
    m_single = new QRadioButton(QStringLiteral("단가"), this);
    m_split = new QRadioButton(QStringLiteral("재/노/경"), this);
    (single ? m_single : m_split)->setChecked(true);
    layout->addWidget(m_single);
    layout->addWidget(m_split);
    // The result is read with SingleChecked() after exec(). Only the radio buttons are routed
    // here, and the arrow keys move between them.
    auto [ok, cancel] = AddOkCancel(layout);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Navigate({m_single, m_split});
}

bool Tfm_BidInputType::SingleChecked() const
{
    return m_single->isChecked();
}

} // namespace statement
