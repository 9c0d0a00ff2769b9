#include "reports/model/KoreanAmount.h"

#include "statement/model/Calculation.h"
#include "store/Cp949.h"
#include "store/DecimalText.h"

#include <array>

namespace reports {
namespace {

std::string Cp(const char* utf8)
{
    return cp949::FromUtf8(utf8).value();
}

} // namespace

std::string AmountInWords(long double amount)
{
    static const std::array<std::string, 10> digits = {"",        Cp("일"), Cp("이"), Cp("삼"), Cp("사"),
                                                       Cp("오"), Cp("육"), Cp("칠"), Cp("팔"), Cp("구")};
    static const std::array<std::string, 4> units = {Cp("천"), Cp("백"), Cp("십"), ""};
    static const std::array<std::string, 4> groups = {Cp("조"), Cp("억"), Cp("만"), ""};

    // Sixteen digits with leading zeros, rounded to whole won.
    std::string text = store::FixedDecimal(amount, 0);
    if (text.empty() || text[0] == '-' || text.size() > 16)
        return {};
    text.insert(0, 16 - text.size(), '0');

    std::string words;
    for (std::size_t g = 0; g < 4; ++g) {
        std::string group;
        for (std::size_t d = 0; d < 4; ++d) {
            const int digit = text[g * 4 + d] - '0';
            if (digit != 0)
                group += digits[static_cast<std::size_t>(digit)] + units[d];
        }
        if (!group.empty())
            words += group + groups[g];
    }
    return words;
}

std::string CoverWordsLine(long double amount)
{
    return AmountInWords(amount) + " " + Cp("원정");
}

std::string CoverFiguresLine(long double amount)
{
    return "(" + statement::FormatGroupedWon(amount) + " \\)";
}

} // namespace reports
