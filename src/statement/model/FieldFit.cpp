#include "statement/model/FieldFit.h"

#include "store/DbfFile.h"
#include "store/DecimalText.h"
#include "store/StoreError.h"
#include "store/WorkArea.h"

#include <cmath>

namespace statement {

int RequireField(const store::WorkArea& area, const char* name)
{
    const int index = area.FieldIndex(name);
    if (index < 0)
        throw store::StoreError(area.Path() + ": 필드 " + name + "이(가) 없습니다");
    return index;
}

bool FitsNumericField(const store::DbfField& field, long double value)
{
    const double stored = static_cast<double>(value);
    if (!std::isfinite(stored))
        return false;
    // Well inside the integer places (one spare for the sign, one for a carry of the rounding) the
    // text always fits; only values near the edge need the text itself.
    // The powers come from a table: std::pow is called for every value assigned in a calculation.
    static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                     1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};
    const int integerPlaces = field.width - (field.decimals > 0 ? field.decimals + 1 : 0);
    const int exponent = integerPlaces - 2;
    const double bound = exponent <= 20 ? kPowers[exponent > 0 ? exponent : 0] : std::pow(10.0, exponent);
    if (integerPlaces > 2 && std::fabs(stored) < bound)
        return true;
    std::string text;
    return store::FormatNumericField(stored, field.width, field.decimals, text);
}

std::string DoesNotFitText(const store::DbfField& field, long double value)
{
    return field.name + " " + store::GroupThousands(store::FixedDecimal(value, field.decimals)) + "이(가) " +
           std::to_string(field.width) + "자리 필드에 들어가지 않습니다";
}

} // namespace statement
