#include "grid/TNumberEdit.h"

#include "grid/NumberEditText.h"
#include "store/MessageSink.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace grid {
namespace {

constexpr int kMaxDigits = 18;

void ShowMessage(const std::string& text)
{
    store::ReportMessage(text, store::kCaptionNotice, store::MessageIcon::Information);
}

bool LeavesControl(const QFocusEvent* e)
{
    // Switching windows or opening a popup menu neither enters nor leaves the control.
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

} // namespace

TNumberEdit::TNumberEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Composed (Hangul) input would bypass the key filter.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_decimalSeparator = QLatin1Char('.');
    SetValue(0);
}

void TNumberEdit::SetDigits(int value)
{
    value = std::max(0, value);
    if (value == m_digits)
        return;
    m_digits = std::min(value, kMaxDigits);
    SetValue(Value());
}

void TNumberEdit::SetMin(long double value)
{
    if (value == m_min)
        return;
    if (value > m_max) {
        ShowMessage(kMinAboveMax);
        value = m_max;
    }
    m_min = value;
    SetValue(Value());
}

void TNumberEdit::SetMax(long double value)
{
    if (value == m_max)
        return;
    if (value < m_min) {
        ShowMessage(kMaxBelowMin);
        value = m_min;
    }
    m_max = value;
    SetValue(Value());
}

long double TNumberEdit::Value() const
{
    QString t = text();
    if (t.isEmpty() || t == QLatin1String("-") || t == QString(m_decimalSeparator))
        t = QStringLiteral("0");
    const NumberEditParse parsed = ParseNumberEditText(t, m_decimalSeparator);
    long double value = parsed.failed ? m_min : parsed.value;
    if (value > m_max)
        value = m_max;
    if (value < m_min)
        value = m_min;
    return value;
}

// Limit, then format. "Not less than or equal to Max" also catches a NaN.
void TNumberEdit::SetValue(long double value)
{
    if (!(value <= m_max)) {
        ShowErrorMessage();
        value = m_max;
    }
    if (value < m_min) {
        ShowErrorMessage();
        value = m_min;
    }
    setText(Format(value));
}

QString TNumberEdit::Format(long double x) const
{
    return FormatNumberEditText(x, m_isComa, m_digits);
}

void TNumberEdit::ShowErrorMessage() const
{
    if (m_errorMessage != QLatin1String(kNoText))
        ShowMessage(m_errorMessage.toStdString());
}

void TNumberEdit::ReplaceAllSelected(const QString& text)
{
    setText(text);
    selectAll();
}

void TNumberEdit::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next control of the form and types nothing.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        e->accept();
        return;
    }
    const QString typed = e->text();
    const bool shortcut = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    // Keys that type nothing, control characters (Backspace) and shortcuts go to the edit unchanged.
    if (typed.isEmpty() || shortcut || typed.at(0).unicode() < 32) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    for (const QChar key : typed) {
        if (key.unicode() >= 32 && AcceptKey(key))
            insert(QString(key));
    }
    e->accept();
}

// The key filter, in this order. A refused key inserts nothing; some refusals replace the text.
bool TNumberEdit::AcceptKey(QChar key)
{
    const QChar sep = m_decimalSeparator;
    const QChar minus = QLatin1Char('-');
    const bool digit = key.unicode() >= '0' && key.unicode() <= '9';
    if (!digit && key != sep && key != minus)
        return false;

    const QString t = text();
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    const int selLength = hasSelectedText() ? static_cast<int>(selectedText().size()) : 0;
    const QString before = t.left(selStart);
    const QString after = t.mid(selStart + selLength);
    const QString s = before + after;
    const QString n = before + key + after;

    if (key == sep && s.contains(sep))
        return false;
    if (key == minus && s.contains(minus))
        return false;
    if (key == minus && !(m_min < 0))
        return false;
    if (key == sep && m_digits == 0)
        return false;
    const auto sepPos = n.indexOf(sep);
    if (sepPos >= 0 && n.size() - sepPos - 1 > m_digits)
        return false;
    if (key == minus && n.indexOf(minus) != 0)
        return false;
    if (n == QString(minus)) {
        setText(QStringLiteral("-0"));
        setSelection(1, 1);
        return false;
    }
    if (n == QString(sep)) {
        setText(QStringLiteral("0") + sep + QStringLiteral("0"));
        setSelection(2, 1);
        return false;
    }
    const NumberEditParse parsed = ParseNumberEditText(n, sep);
    if (parsed.failed) {
        ShowErrorMessage();
        ReplaceAllSelected(Format(m_min));
        return false;
    }
    if (parsed.value < m_min) {
        ShowErrorMessage();
        ReplaceAllSelected(Format(m_min));
        return false;
    }
    if (parsed.value > m_max) {
        ShowErrorMessage();
        ReplaceAllSelected(Format(m_max));
        return false;
    }
    return true;
}

// Entering formats the text again from Value and selects it all.
void TNumberEdit::focusInEvent(QFocusEvent* e)
{
    if (LeavesControl(e)) {
        SetValue(Value());
        selectAll();
    }
    QLineEdit::focusInEvent(e);
}

// Leaving formats the text again, so an unreadable or out-of-range text becomes a valid number
// without a message.
void TNumberEdit::focusOutEvent(QFocusEvent* e)
{
    if (LeavesControl(e))
        SetValue(Value());
    QLineEdit::focusOutEvent(e);
}

} // namespace grid
