/*
 * Wires find together. FindDialogQuestions supplies the two modal dialogs as the answers.
 * FindWorkItem asks for the text, checks the panel's table for matches, asks for a line and shows
 * the panel from it. A missing callback or a question answered with nothing ends the flow without
 * a message.
 */
#include "statement/ui/FindFlow.h"

#include "statement/ui/FindDialogs.h"
#include "statement/ui/TBidPanel.h"
#include "store/Cp949.h"
#include "store/MessageSink.h"

namespace statement {

FindQuestions FindDialogQuestions(QWidget* parent)
{
    FindQuestions ask;
    ask.searchText = [parent](const std::string& defaultText) -> std::optional<QString> {
        TFM_BidFind dialog(defaultText, parent);
        dialog.exec();
        if (!dialog.Found())
            return std::nullopt;
        return dialog.SearchText();
    };
    ask.pickLine = [parent](const std::vector<FoundLine>& lines) -> std::optional<std::uint32_t> {
        TFM_BidFilter dialog(lines, parent);
        dialog.exec();
        if (!dialog.Selected())
            return std::nullopt;
        return dialog.SelectedRecord();
    };
    return ask;
}

void FindWorkItem(TBidPanel& panel, const FindQuestions& ask)
{
    if (!ask.searchText || !ask.pickLine)
        return;
    // The find dialog starts with the default read from the options file in FindQuestions.
    const std::optional<QString> text = ask.searchText(ReadFindDefault(ask.optionsFile));
    if (!text)
        return;
    // A character that CP949 cannot hold occurs in no line.
    const std::string search = cp949::FromUtf8(text->toStdString()).value_or(std::string());
    store::TOrvTable& table = *panel.Table();
    if (search.empty() || !AnyLineMatches(table, search)) {
        store::ReportMessage("조건에 맞는 공종이 없습니다.", store::kCaptionConfirm, store::MessageIcon::Warning);
        return;
    }
    // The match check comes first, so the result dialog never opens with an empty list.
    const std::optional<std::uint32_t> recno = ask.pickLine(MatchingLines(table, search));
    if (recno)
        panel.ShowFromRecord(*recno);
}

} // namespace statement
