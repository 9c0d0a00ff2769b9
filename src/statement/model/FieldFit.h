#pragma once

#include <string>

namespace store {
struct DbfField;
class WorkArea;
} // namespace store

// Whether a value fits a numeric field of the bid table, checked before anything is written: the
// engine refuses a value too wide for its field (it never stores stars or a cut number), and a
// refusal halfway through a calculation would leave the statement half written.
namespace statement {

// The index of field `name` in the open table; throws store::StoreError naming the table and the
// field when it is missing.
int RequireField(const store::WorkArea& area, const char* name);

// True when `value` can be written to the numeric field as the engine writes it: right-aligned
// decimal text of the field's width with exactly its decimals, rounded half away from zero. The
// sign takes one place, so a field of width 12 without decimals holds 999999999999 but no lower
// than -99999999999.
bool FitsNumericField(const store::DbfField& field, long double value);

// "<field> <value grouped>이(가) <width>자리 필드에 들어가지 않습니다" (UTF-8).
std::string DoesNotFitText(const store::DbfField& field, long double value);

} // namespace statement
