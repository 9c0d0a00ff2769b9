#include "statement/model/NumberFunctions.h"

#include "store/DecimalText.h"
#include "store/FilePath.h"
#include "store/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace statement {

int SevenDecimalPadding(long double x)
{
    const long double magnitude = std::fabs(x);
    int padding = magnitude < 1e8L    ? 0
                  : magnitude < 1e9L  ? 1
                  : magnitude < 1e10L ? 2
                  : magnitude < 1e11L ? 3
                  : magnitude < 1e12L ? 4
                                      : 5;
    if (x < 0)
        ++padding;
    return padding;
}

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Fixed-point text of x with exactly seven characters after the point. The rounded decimals shrink
// with the magnitude (and by one more for a negative value) so that the text never carries more
// digits than an extended value holds reliably; the remaining places are "0".
std::string SevenDecimalText(long double x, bool grouped)
{
    if (!std::isfinite(x))
        return store::FixedDecimal(x, 7); // "nan", "inf", "-inf": no point, nothing to pad
    const int padding = SevenDecimalPadding(x);
    std::string text = store::FixedDecimal(x, 7 - padding);
    text.append(static_cast<std::size_t>(padding), '0');
    return grouped ? store::GroupThousands(text) : text;
}

// Reads an optional sign, digits and at most one point ("12", "-3.", "+.5"), independent of the
// locale. False when there is no digit, anything else follows, or the value is out of range.
bool ReadDecimal(std::string_view text, long double& value)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
        return false;
    long double read = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, read, std::chars_format::fixed);
    if (error != std::errc() || stop != end)
        return false;
    value = negative ? -read : read;
    return true;
}

bool IsNumberChars(std::string_view text)
{
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if ((c == '-' || c == '+') && i == 0)
            continue;
        return false;
    }
    return true;
}

// CP949: a byte 0x81..0xFE leads a two-byte character; its trail byte may be 0x41..0x5A or
// 0x61..0x7A, the same values as ASCII letters. Every other byte is a character of its own.
bool IsLeadByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x81 && byte <= 0xFE;
}

std::size_t CharLength(std::string_view text, std::size_t at)
{
    return IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// True when `part` ends in a lead byte without its trail byte.
bool EndsInsideChar(std::string_view part)
{
    std::size_t at = 0;
    std::size_t last = 0;
    while (at < part.size()) {
        last = at;
        at += CharLength(part, at);
    }
    return !part.empty() && last == part.size() - 1 && IsLeadByte(part[last]);
}

// `part` at the character boundary `at` of `text`, ending at a boundary too.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view part,
               bool partEndsInsideChar)
{
    return text.substr(at, part.size()) == part &&
           (!partEndsInsideChar || at + part.size() == text.size());
}

} // namespace

long double TruncateDigits(int digits, long double x)
{
    if (digits > 7 || !std::isfinite(x))
        return x;
    const std::string text = SevenDecimalText(x, false);
    // An exponent form has no point to cut at; it is read back whole.
    const std::size_t point = text.find_first_of("Ee") == npos ? text.find('.') : npos;
    const std::string_view view(text);

    long double result = 0;
    if (point == npos) {
        ReadDecimal(view, result);
    } else if (digits >= 0) {
        // With 0 digits the kept text ends in the point and reads as a whole number.
        ReadDecimal(view.substr(0, point + 1 + static_cast<std::size_t>(digits)), result);
    } else {
        // Drop the last n digits of the integer part, then scale back by 10^n.
        const long long n = -static_cast<long long>(digits);
        const long long kept = static_cast<long long>(point) - n;
        if (kept > 0 && ReadDecimal(view.substr(0, static_cast<std::size_t>(kept)), result)) {
            long double power = 1;
            for (long long i = 0; i < n; ++i)
                power *= 10;
            result *= power;
        }
    }
    // Cutting -0.5 leaves "-0": the amount is plain 0.
    return result == 0 ? 0.0L : result;
}

std::string FormatNumber(int minDecimals, int style, long double x)
{
    if (style < 0 || style > 3)
        style = 0;
    const bool plain = style == 2 || style == 3;
    std::string text = TrimmedText(SevenDecimalText(x, !plain));
    if (text == "0.0000000" && (style == 1 || style == 2))
        return {};
    const std::size_t point = text.find('.');
    if (point == npos)
        return text;
    // Trailing zeros go (the point stops the count), and the point with them when no decimal is
    // left, but at least minDecimals decimals stay.
    std::size_t drop = text.size() - 1 - text.find_last_not_of('0');
    if (drop == text.size() - 1 - point)
        ++drop;
    if (minDecimals > 0)
        drop = std::min(drop, static_cast<std::size_t>(std::max(0, 7 - minDecimals)));
    text.resize(text.size() - drop);
    return text;
}

bool IsNumberText(std::string& s)
{
    const std::string t = TrimmedText(s);
    if (t.empty()) {
        s.assign(1, '0'); // not s = "0": GCC 12 warns falsely (-Wrestrict) on that assignment here
        return true;
    }
    return IsNumberChars(t);
}

// A lone sign or point passes IsNumberText but holds no number: it reads as 0, like an empty
// field, so a half-typed entry never becomes an error.
long double TextToNumber(const std::string& s)
{
    const std::string t = TrimmedText(s);
    long double value = 0;
    if (t.empty() || !IsNumberChars(t) || !ReadDecimal(t, value))
        return 0;
    return value == 0 ? 0.0L : value;
}

std::string TrimmedText(std::string_view v)
{
    const std::size_t first = v.find_first_not_of(' ');
    if (first == npos)
        return {};
    const std::size_t last = v.find_last_not_of(' ');
    return std::string(v.substr(first, last - first + 1));
}

std::string PadLeftTo(std::string_view v, int width)
{
    if (width <= 0)
        return {};
    const auto size = static_cast<std::size_t>(width);
    std::string text = TrimmedText(v);
    if (text.size() < size)
        return std::string(size - text.size(), ' ') + text;
    std::size_t cut = 0;
    while (cut < size && cut + CharLength(text, cut) <= size)
        cut += CharLength(text, cut);
    text.resize(cut);
    text.append(size - cut, ' ');
    return text;
}

bool ContainsText(std::string_view part, std::string_view s)
{
    if (part.empty())
        return true;
    const bool partEndsInsideChar = EndsInsideChar(part);
    for (std::size_t at = 0; at + part.size() <= s.size(); at += CharLength(s, at))
        if (MatchesAt(s, at, part, partEndsInsideChar))
            return true;
    return false;
}

std::string ReplaceText(std::string_view s, std::string_view oldText, std::string_view newText)
{
    if (oldText.empty() || oldText == newText)
        return std::string(s);
    const bool oldEndsInsideChar = EndsInsideChar(oldText);
    std::string result;
    result.reserve(s.size());
    std::size_t at = 0;
    while (at < s.size()) {
        if (MatchesAt(s, at, oldText, oldEndsInsideChar)) {
            result += newText;
            at += oldText.size();
        } else {
            const std::size_t length = CharLength(s, at);
            result += s.substr(at, length);
            at += length;
        }
    }
    return result;
}

std::string RemoveBlanks(std::string_view s)
{
    std::string result(s);
    result.erase(std::remove(result.begin(), result.end(), ' '), result.end());
    return result;
}

bool CopyFileTo(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty() || source == target)
        return false;
    try {
        std::string error;
        return store::CopyFileAtomically(source, target, error);
    } catch (...) { // out of memory for a path: report, do not throw
        return false;
    }
}

bool DeleteMatching(const std::string& pattern)
{
    // Only the last component is a pattern. The directory is taken as it is written: a data
    // directory named "g[1]" or "h*" must never match another one.
    const std::size_t slash = pattern.rfind('/');
    const std::string directory = slash == npos ? std::string(".") : slash == 0 ? std::string("/") : pattern.substr(0, slash);
    const std::string namePattern = slash == npos ? pattern : pattern.substr(slash + 1);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr)
        return false;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (::fnmatch(namePattern.c_str(), entry->d_name, FNM_PERIOD) == 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    if (names.empty())
        return false;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.front() == '.')
            continue;
        const std::string path = store::JoinPath(directory, name);
        // stat follows a symbolic link: a link to a directory is skipped like the directory; a
        // link to a file (or to nothing) is deleted itself, never the file it names.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (::unlink(path.c_str()) != 0)
            return false;
    }
    return true;
}

} // namespace statement
