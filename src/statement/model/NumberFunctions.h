#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Number, text and file functions shared by the calculation, the panel, the dialogs and the
// reports. All are stateless. Texts are CP949 byte strings; a blank is the ASCII space 0x20, which
// never occurs inside a two-byte CP949 character.
namespace statement {

// --- Numbers ---------------------------------------------------------------------------------
//
// Both number functions go through the "seven-decimal text" of x: fixed-point text with exactly
// seven characters after the point. The number of decimals actually rounded (halves away from
// zero) depends on |x| and the sign, and the rest is padded with "0":
//
//   |x|                  x >= 0        x < 0
//   below 1e8            7             6 + "0"
//   1e8  .. below 1e9    6 + "0"       5 + "00"
//   1e9  .. below 1e10   5 + "00"      4 + "000"
//   1e10 .. below 1e11   4 + "000"     3 + "0000"
//   1e11 .. below 1e12   3 + "0000"    2 + "00000"
//   1e12 and above       2 + "00000"   1 + "000000"
//
// So TruncateDigits(0, 2.99999999) is 3 (the text is already "3.0000000"), and a negative value
// keeps one decimal fewer than a positive one of the same size.

// Cuts x toward zero to `digits` decimal places, read off the seven-decimal text. A negative
// `digits` cuts whole tens (-1), hundreds (-2) and so on. `digits` above 7 returns x unchanged.
// Every stored amount is TruncateDigits(0, ...): whole won. The result is never -0.
long double TruncateDigits(int digits, long double x);

// How many of the seven decimal places a value of this size cannot hold reliably (0 below 10^8,
// one more per power of ten up to 5, one more for a negative value); those places are written "0".
int SevenDecimalPadding(long double x);

// Display text of x: the seven-decimal text with trailing zeros dropped (and the point with them),
// keeping at least `minDecimals` decimals (at most seven).
// Styles: 0 grouped ("1,234.5"), zero shown as "0"; 1 grouped, zero shown as empty text;
//         2 plain ("1234.5"), zero shown as empty text; 3 plain, zero shown. Any other style acts
//         as 0. "Zero" is any x whose seven-decimal text is all zeros.
std::string FormatNumber(int minDecimals, int style, long double x);

// Checks typed text: after cutting blanks, only "-+0123456789." with at most one ".", and a sign
// only as the first character. A text that is empty after cutting blanks is replaced by "0" (in
// s) and passes. A lone sign or a lone point passes too; TextToNumber reads them as 0.
bool IsNumberText(std::string& s);

// The number in typed text (blanks at both ends ignored); 0 when the text is empty, fails
// IsNumberText, holds no digit ("-", "+", ".", "-.") or lies outside the range of long double.
long double TextToNumber(const std::string& s);

// --- Texts -----------------------------------------------------------------------------------

// v with blanks cut at both ends.
std::string TrimmedText(std::string_view v);

// TrimmedText(v) right-aligned in `width` bytes by leading blanks. A longer text is cut to its
// first `width` bytes; when that cut would split a two-byte character, the character goes and a
// blank fills its place at the end, so the result is always exactly `width` bytes (none for a
// width of 0 or less). Sequence numbers are written this way in six characters, as in the index
// key.
std::string PadLeftTo(std::string_view v, int width);

// Occurrences are matched at CP949 character boundaries only: one byte of a two-byte character
// never counts as an ASCII letter of the searched text.

// True when `part` occurs in s. An empty part occurs in every text.
bool ContainsText(std::string_view part, std::string_view s);

// s with every occurrence of oldText, scanned left to right without overlap, replaced by newText.
// s comes back unchanged when oldText is empty, equals newText or does not occur.
std::string ReplaceText(std::string_view s, std::string_view oldText, std::string_view newText);

// s with every blank deleted.
std::string RemoveBlanks(std::string_view s);

// --- Files -----------------------------------------------------------------------------------

// Copies the file `source` to `target` when the two names differ and source is a regular file.
// The bytes go to a temporary file beside the target, which is flushed to disk and then renamed
// over the target, so a failure at any point (a full disk, a missing directory) leaves the old
// target untouched and no temporary file behind. A symbolic link as target is written through to
// the file it names; an existing target keeps its permission bits. False on any failure; never
// throws.
bool CopyFileTo(const std::string& source, const std::string& target);

// Deletes every file of a directory whose name matches a pattern ("*", "?", "[...]"; only the
// last component of `pattern` is one, the directory before it is taken literally), in sorted order,
// skipping names that begin with "." and directories (also through a symbolic link); stops at the
// first file that cannot be deleted. False when nothing matches the pattern or a deletion failed,
// true otherwise (also when everything that matched was skipped).
bool DeleteMatching(const std::string& pattern);

} // namespace statement
