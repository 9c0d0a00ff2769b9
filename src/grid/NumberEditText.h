#pragma once

#include <QChar>
#include <QString>

namespace grid {

// Text of the numeric edit control. Numbers are written with "." as the decimal point and "," as
// the thousands separator, the system's number settings.

// With grouping: fixed notation, thousands separators and `decimals` decimals (1234567 with 0
// gives "1,234,567"). Without: the shortest plain notation (1234567, 1.5), never an exponent, so
// that the control reads back every text it writes. Both keep at most 18 significant digits and
// round half away from zero.
QString FormatNumberEditText(long double x, bool grouped, int decimals);

struct NumberEditParse {
    long double value = 0;
    bool failed = false;  // the conversion itself failed (the number is out of range)
};

// Reads a typed text: digits, "-" and the decimal separator are kept, "," and blanks skipped, and
// any other character makes the number 0. The kept text must convert as a whole, else 0; a number
// beyond the range of the type sets `failed`.
NumberEditParse ParseNumberEditText(const QString& text, QChar decimalSeparator);

} // namespace grid
