#include "statement/model/WholeWon.h"

#include "statement/model/NumberFunctions.h"

#include <cmath>

namespace statement {

long double CutToWholeWon(long double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 1e15L)
        return TruncateDigits(0, x);
    const long double whole = std::trunc(x);
    // x - trunc(x) is exact in binary floating point.
    const long double fraction = std::fabs(x - whole);
    if (fraction <= 0.9L)
        return whole == 0 ? 0.0L : whole;

    // The seven-decimal text keeps fewer decimals as the magnitude grows (one fewer again for a
    // negative value); it carries into the next whole won when the fraction rounds up to 1 at
    // those decimals, that is when fraction >= 1 - 5 / 10^(decimals + 1). The threshold has no
    // exact binary value, so the comparison is made on gap = 1 - fraction, which is exact (the
    // fraction lies in [0.9, 1)): carry when gap * 10^(decimals + 1) < 5. The product is rounded
    // once and rounding is monotonic, so a product below or above 5 tells the exact side; a
    // product of exactly 5 leaves it open and the text decides.
    const int padding = SevenDecimalPadding(x);
    // 10^(decimals + 1) for decimals = 7 - padding, padding 0..6.
    static constexpr long double kScale[] = {1e8L, 1e7L, 1e6L, 1e5L, 1e4L, 1e3L, 1e2L};
    const long double scaled = (1.0L - fraction) * kScale[padding];
    if (scaled == 5.0L)
        return TruncateDigits(0, x);
    if (scaled > 5.0L)
        return whole == 0 ? 0.0L : whole;
    return x < 0 ? whole - 1 : whole + 1;
}

} // namespace statement
