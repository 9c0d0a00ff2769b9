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
    const int integerPlaces = field.width - (field.decimals > 0 ? field.decimals + 1 : 0);
    if (integerPlaces > 2 && std::fabs(stored) < std::pow(10.0, integerPlaces - 2))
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
