#pragma once

#include "statement/model/FindMatch.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace statement {

class TBidPanel;

// The two questions of find: the text (the find dialog, started with the default text) and the
// line (the result dialog). Tests put their own answers here.
struct FindQuestions {
    std::string optionsFile = kFindOptionPath;
    std::function<std::optional<QString>(const std::string& defaultText)> searchText;
    std::function<std::optional<std::uint32_t>(const std::vector<FoundLine>& lines)> pickLine;
};

FindQuestions FindDialogQuestions(QWidget* parent);

// Find in the view on screen: the text, then the list of matching lines ("조건에 맞는 공종이
// 없습니다." when there is none), and the line chosen becomes the first row of the panel.
void FindWorkItem(TBidPanel& panel, const FindQuestions& ask);

} // namespace statement
