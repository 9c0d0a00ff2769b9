#pragma once

#include <string>

// Amounts written out in Korean words, as formal documents state them, and the two lines of the
// bid cover built from them. Results are CP949 bytes.
namespace reports {

// The amount rounded to whole won (halves away from zero) in words: 123456789 gives
// 일억이천삼백사십오만육천칠백팔십구. Digits 1 are written out (일천, 일백, 일십); empty groups vanish
// with their group word. 0, negative amounts and amounts of 10^16 and more give the empty text.
std::string AmountInWords(long double amount);

// The cover's words line: the words, a blank and 원정.
std::string CoverWordsLine(long double amount);

// The cover's figures line: "(" + the amount with thousands separators (nothing for 0) + " \)",
// where the backslash of the Korean code page shows as the won sign.
std::string CoverFiguresLine(long double amount);

} // namespace reports
