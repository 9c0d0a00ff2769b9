#pragma once

// Cutting an amount to whole won on the hot path of the calculation.
namespace statement {

// Exactly TruncateDigits(0, x): x cut toward zero after it has been rounded to its seven-decimal
// text, never -0. TruncateDigits writes that text for every call; here the text is only written
// when it can matter, for a fraction close enough to 1 that the rounding may carry into the whole
// won (the coarsest text keeps one decimal, which carries from .95 on), and for values too large
// or not finite to reason about cheaply. A statement of 100,000 lines cuts some 400,000 amounts.
long double CutToWholeWon(long double x);

} // namespace statement
