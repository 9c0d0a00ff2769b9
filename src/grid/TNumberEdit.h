#pragma once

#include <QLineEdit>

namespace grid {

// Single-line edit for a number, right-aligned. Every typed character is filtered so that the text
// stays a number within [Min, Max] with at most Digits decimals; Value reads the text back.
// Messages go through store::ReportMessage with the caption "알림" and the information icon.
class TNumberEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    // The properties, in the order a dialog sets them up.
    bool IsComa() const { return m_isComa; }
    void SetIsComa(bool value) { m_isComa = value; }  // takes effect at the next formatting
    int Digits() const { return m_digits; }
    void SetDigits(int value);  // at most 18
    long double Value() const;  // the text read back, limited to [Min, Max] without a message
    void SetValue(long double value);
    long double Min() const { return m_min; }
    void SetMin(long double value);
    long double Max() const { return m_max; }
    void SetMax(long double value);
    // Shown when a value is refused; "[No Text]" shows nothing.
    QString ErrorMessage() const { return m_errorMessage; }
    void SetErrorMessage(const QString& value) { m_errorMessage = value; }
    // Stored and returned only; the control's own formatting does not use it.
    QString FormatStr() const { return m_formatStr; }
    void SetFormatStr(const QString& value) { m_formatStr = value; }

    QChar DecimalSeparator() const { return m_decimalSeparator; }

    static constexpr const char* kNoText = "[No Text]";
    static constexpr const char* kMinAboveMax = "Min-Value has to be less than or equal to Max-Value !";
    static constexpr const char* kMaxBelowMin = "Max-Value has to be greater than or equal to Min-Value !";

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString Format(long double x) const;
    bool AcceptKey(QChar key);
    void ShowErrorMessage() const;
    void ReplaceAllSelected(const QString& text);

    bool m_isComa = true;
    int m_digits = 0;
    long double m_min = 0;
    long double m_max = 999999999999.0L;
    QString m_errorMessage = QString::fromLatin1(kNoText);
    QString m_formatStr = QStringLiteral("%12.0n");
    QChar m_decimalSeparator;
};

} // namespace grid
