#pragma once

// Cutting an amount to whole won on the hot path of the calculation.
namespace statement {

// Exactly TruncateDigits(0, x): x cut toward zero after it has been rounded to its seven-decimal
// text, never -0. TruncateDigits writes that text for every call; here the carry of that rounding
// into the whole won is decided by arithmetic, and the text is only written for values too large
// or not finite to reason about cheaply (and the one undecidable product, which never occurs for
// the amounts of a statement). A statement of 100,000 lines cuts some 400,000 amounts.
long double CutToWholeWon(long double x);

} // namespace statement
