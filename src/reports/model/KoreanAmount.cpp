/*
 * Spells a won amount in Korean words: sixteen zero-padded digits are read as four groups of four,
 * each nonzero digit gives its digit word and place word, and a group with any nonzero digit adds
 * its group word. The cover lines wrap these words, or the grouped figures, in fixed text.
 */
#include "reports/model/KoreanAmount.h"

#include "statement/model/Calculation.h"
#include "store/Cp949.h"
#include "store/DecimalText.h"

#include <array>

namespace reports {
std::string AmountInWords(long double amount)
{
    using cp949::Literal;
    static const std::array<std::string, 10> digits = {"",          Literal("일"), Literal("이"), Literal("삼"),
                                                       Literal("사"), Literal("오"), Literal("육"), Literal("칠"),
                                                       Literal("팔"), Literal("구")};
    static const std::array<std::string, 4> units = {Literal("천"), Literal("백"), Literal("십"), ""};
    static const std::array<std::string, 4> groups = {Literal("조"), Literal("억"), Literal("만"), ""};

    // Sixteen digits with leading zeros, rounded to whole won.
    std::string text = store::FixedDecimal(amount, 0);
    // "-5" is refused here, and 10^16 is refused because its seventeen digits do not fit.
    if (text.empty() || text[0] == '-' || text.size() > 16)
        return {};
    // 120005 becomes "0000000000120005"; the groups "0012" and "0005" give 일십이 plus 만, then 오, so
    // 일십이만오. Zero leaves every group empty and the result empty.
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
    return AmountInWords(amount) + " " + cp949::Literal("원정");
}

std::string CoverFiguresLine(long double amount)
{
    return "(" + statement::FormatGroupedWon(amount) + " \\)";
}

} // namespace reports
