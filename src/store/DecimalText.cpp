#include "store/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <stdexcept>
#include <system_error>

namespace store {

std::string FixedDecimal(long double x, int decimals)
{
    // Beyond 30 decimals no value this system handles has digits left to show.
    decimals = std::clamp(decimals, 0, 30);
    if (!std::isfinite(x))
        return std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf");

    // Whole numbers (every sequence number and amount) are written directly; this is the hot path
    // of index keys and numeric fields.
    if (std::fabs(x) < 1e15L && x == std::trunc(x)) {
        const long long whole = static_cast<long long>(x);
        std::string text = std::to_string(whole < 0 ? -whole : whole);
        if (decimals > 0)
            text += "." + std::string(static_cast<std::size_t>(decimals), '0');
        if (whole < 0)
            text.insert(text.begin(), '-');
        return text;
    }

    // The exact binary value is written with 30 more digits than asked (always with a "." and
    // never through the C library's locale) and rounded by hand: a plain fixed conversion rounds
    // exact ties to even, while the extra digits show a tie (or a value just above it) as 5
    // followed by zeros.
    const bool negative = std::signbit(x);
    const long double magnitude = std::fabs(x);
    const int integerDigits = magnitude < 1 ? 1 : static_cast<int>(std::log10(magnitude)) + 2;
    std::string digits(static_cast<std::size_t>(integerDigits + decimals + 34), '\0');
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude,
                                       std::chars_format::fixed, decimals + 30);
    if (written.ec != std::errc())
        throw std::length_error("FixedDecimal: no room for the digits");
    digits.resize(static_cast<std::size_t>(written.ptr - digits.data()));
    const std::size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string fracPart = digits.substr(point + 1, static_cast<std::size_t>(decimals));
    const bool roundUp = digits[point + 1 + static_cast<std::size_t>(decimals)] >= '5';

    std::string kept = intPart + fracPart;
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0; --i) {
            if (kept[static_cast<std::size_t>(i)] == '9') {
                kept[static_cast<std::size_t>(i)] = '0';
            } else {
                ++kept[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0)
            kept.insert(kept.begin(), '1');
    }
    std::string result = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0)
        result += "." + kept.substr(kept.size() - static_cast<std::size_t>(decimals));
    if (negative && kept.find_first_not_of('0') != std::string::npos)
        result.insert(result.begin(), '-');
    return result;
}

std::string GroupThousands(std::string_view text)
{
    std::size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    std::size_t end = text.find('.');
    if (end == std::string_view::npos)
        end = text.size();
    std::string result(text.substr(0, start));
    const std::size_t digits = end - start;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            result += ',';
        result += text[start + i];
    }
    result.append(text.substr(end));
    return result;
}

} // namespace store
