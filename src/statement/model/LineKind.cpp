/*
 * Classifies a statement line by its level, next level, quantity and fixed mark, and builds the
 * filter texts the statement views use. The table overload of ClassifyLine reads those four fields
 * from the current record and hands them to the value overload. SubWorkFilterText feeds both
 * ViewFilterText and SelectionFilterText. SetViewFilter clears the query, makes tag F_PS the order
 * by its position, and then applies SelectionFilterText, in that order.
 */
#include "statement/model/LineKind.h"

#include "store/BidTable.h"
#include "store/FilePath.h"
#include "store/TOrvTable.h"

namespace statement {

namespace {

char FirstChar(const std::string& text)
{
    // An empty field reads as a blank (0x20). That sorts below every digit, so an empty F_NLVL
    // gives HasChildren false for a digit level.
    return text.empty() ? ' ' : text.front();
}

// The part code as it follows "U" or "T": one character, blanks cut.
std::string PartCodeText(const std::string& partCode)
{
    // Cuts blanks at both ends, so " 2 " gives "2". A text of blanks only gives the empty text.
    const auto first = partCode.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const auto last = partCode.find_last_not_of(' ');
    return partCode.substr(first, last - first + 1);
}

} // namespace

bool HasChildren(char level, char nextLevel)
{
    // Compared as unsigned bytes, so a byte above 0x7F sorts above the digits instead of below
    // them. Level '1' followed by next level '2' has children; '2' followed by '1' or '2' has
    // none.
    return static_cast<unsigned char>(level) < static_cast<unsigned char>(nextLevel);
}

LineKind ClassifyLine(char level, char nextLevel, double quantity, char fixedMark)
{
    // Level "0" is decided before HasChildren is tested, so a level-"0" line is never a heading,
    // whatever its next level.
    if (level == '0')
        return quantity != 0 ? LineKind::Item : LineKind::LevelZero;
    if (HasChildren(level, nextLevel))
        return fixedMark == '*' ? LineKind::FixedHeading : LineKind::Heading;
    return quantity != 0 ? LineKind::Item : LineKind::Empty;
}

LineKind ClassifyLine(const store::TOrvTable& table)
{
    const store::RecordSet& set = table.Table();
    return ClassifyLine(FirstChar(set.GetString(store::F_LVL)), FirstChar(set.GetString(store::F_NLVL)),
                        set.GetFloat(store::F_QQTY), FirstChar(set.GetString(store::F_3SW)));
}

bool IsMarkedKind(LineKind kind)
{
    return kind == LineKind::LevelZero || kind == LineKind::FixedHeading || kind == LineKind::Empty;
}

bool IsSingleWork(const std::string& projectType)
{
    return PartCodeText(projectType) == "1";
}

std::string SubWorkFilterText(const std::string& partCode, const std::string& projectType)
{
    // Single work drops the part code. Part code "2" gives F_PART="U" for project type "1", and
    // F_PART="U2" for project type "2".
    const std::string part = IsSingleWork(projectType) ? std::string() : PartCodeText(partCode);
    return "F_PART=\"U" + part + "\"";
}

std::string ViewFilterText(const std::string& viewKind, const std::string& partCode,
                           const std::string& projectType)
{
    if (viewKind == "1")
        return "SubStr(F_PART,1,1)=\"T\"";
    if (viewKind == "2")
        return "SubStr(F_REMK,12,1)=\"*\" .and. " + SubWorkFilterText(partCode, projectType);
    if (viewKind == "3")
        return SubWorkFilterText(partCode, projectType);
    return {};
}

std::string SelectionFilterText(const std::string& viewKind, const std::string& partCode,
                                const std::string& projectType)
{
    if (viewKind == "1")
        return ViewFilterText(viewKind, partCode, projectType);
    if (viewKind == "2")
        return SubWorkFilterText(partCode, projectType);
    return {};
}

bool SetViewFilter(store::TOrvTable& table, const std::string& viewKind, const std::string& partCode,
                   const std::string& projectType)
{
    if (!table.IsOpen())
        return false;
    store::TApollo& apollo = table.Apollo();
    // The old query is cleared before the order changes, so the tag search and the new filter
    // start from the unfiltered table.
    if (!apollo.Query(""))
        return false;
    const store::WorkArea& area = table.Table().Area();
    int order = 0;
    // Tags are numbered from 1. The loop stops at the first tag whose name equals kTagPS ignoring
    // case, and order 0 means no such tag.
    for (int i = 1; i <= area.TagCount() && order == 0; ++i)
        if (store::EqualsNoCase(area.TagName(i), store::kTagPS))
            order = i;
    if (order == 0 || !apollo.SetOrder(order))
        return false;
    const std::string filter = SelectionFilterText(viewKind, partCode, projectType);
    // For view "3" and unknown kinds the selection text is empty: the table stays unfiltered and
    // the call succeeds.
    return filter.empty() || apollo.Query(filter);
}

} // namespace statement
