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
    if (std::fabs(x - whole) <= 0.9L)
        return whole == 0 ? 0.0L : whole;
    return TruncateDigits(0, x);
}

} // namespace statement
