#pragma once

#include <string>
#include <string_view>

namespace store {

// x as fixed-point decimal text with exactly `decimals` digits after the point (none and no point
// for 0), rounded half away from zero the way xBase str() does: 2.5 gives "3", -2.5 gives "-3",
// 0.00390625 to 7 decimals gives "0.0039063". A result that rounds to zero carries no sign.
std::string FixedDecimal(long double x, int decimals);

// Inserts "," every three digits into the integer part of a decimal text ("-1234567.5" gives
// "-1,234,567.5").
std::string GroupThousands(std::string_view text);

} // namespace store
