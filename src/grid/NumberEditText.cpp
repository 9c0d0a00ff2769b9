/*
 * Formats and parses the text of the numeric edit. FormatNumberEditText caps the decimals so that
 * integer and decimal digits total 18, writes the number through store::FixedDecimal, and then
 * either pads to the requested decimals and groups, or trims trailing zeros. ParseNumberEditText
 * filters the typed characters to a plain decimal string and reads it with std::from_chars.
 */
#include "grid/NumberEditText.h"

#include "store/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace grid {
namespace {

constexpr int kSignificantDigits = 18;

// Digits before the decimal point of |x| as written (0.05 has -1, 5 has 1, 123 has 3).
int IntegerDigits(long double x)
{
    if (x == 0)
        return 1;
    return static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
}

// Decimal text of x with `decimals` decimals. The one place that writes a number: swap here for
// the shared number functions.
std::string FixedText(long double x, int decimals)
{
    return store::FixedDecimal(x, decimals);
}

} // namespace

QString FormatNumberEditText(long double x, bool grouped, int decimals)
{
    if (!std::isfinite(x))
        x = 0;
    // Example: 123.456 has 3 integer digits, so it gets 15 decimals. With grouping and 20 decimals
    // requested, 15 are written and 5 zeros are appended.
    const int significantDecimals = std::max(0, kSignificantDigits - IntegerDigits(x));
    if (grouped) {
        const int kept = std::min(decimals, significantDecimals);
        std::string text = FixedText(x, kept);
        if (decimals > kept) {
            if (kept == 0)
                text += '.';
            text.append(static_cast<std::size_t>(decimals - kept), '0');
        }
        return QString::fromStdString(store::GroupThousands(text));
    }
    std::string text = FixedText(x, significantDecimals);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return QString::fromStdString(text);
}

NumberEditParse ParseNumberEditText(const QString& text, QChar decimalSeparator)
{
    std::string kept;
    kept.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            kept += static_cast<char>(c.unicode());
        else if (c == QLatin1Char('-'))
            kept += '-';
        else if (c == decimalSeparator || c == QLatin1Char('.'))
            kept += '.';
        else if (c == QLatin1Char(',') || c == QLatin1Char(' '))
            continue;
        else
            return NumberEditParse{};
    }
    long double value = 0;
    const char* end = kept.data() + kept.size();
    const auto [ptr, ec] = std::from_chars(kept.data(), end, value);
    if (ec == std::errc::result_out_of_range)
        return NumberEditParse{0, true};
    // Empty text and a lone '-' fail the read, and a second point leaves characters unread, so
    // each gives the default result.
    if (ec != std::errc() || ptr != end)
        return NumberEditParse{};
    return NumberEditParse{value, false};
}

} // namespace grid
