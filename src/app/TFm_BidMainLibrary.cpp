// The main window's price library commands: settings, recording the statement, filling it, and
// the history of the line under the cursor.
#include "app/TFm_BidMain.h"

#include "app/LibraryDialogs.h"
#include "app/MessageLayer.h"
#include "app/PasswordKeyring.h"
#include "library/LibrarySettings.h"
#include "library/StatementPrices.h"
#include "statement/model/NumberFunctions.h"
#include "statement/model/PriceMatch.h"
#include "statement/model/StatementWindow.h"
#include "statement/model/TablePlace.h"
#include "statement/ui/PriceReviewDialog.h"
#include "statement/ui/TBidPanel.h"
#include "statement/ui/WaitCursor.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"

#include <QInputDialog>
#include <QLineEdit>

namespace app {

namespace {

// The statement never depends on the library: every failure says so after the reason.
void ReportLibraryFailure(const std::string& error)
{
    // The reason comes first and the reassurance follows after a carriage return, so every library
    // failure ends with the same closing sentence.
    ShowMessageBox(error + "\r" + "내역서 작업은 단가 라이브러리 없이 계속할 수 있습니다.", store::kCaptionWarning,
                   MessageIcon::Warning);
}

} // namespace

// Tries to open the library up to three times. The first try uses the password this window
// remembers, which is empty at first. The second uses one read from the desktop keyring, and the
// third uses one the user types. The keyring and typed tries run only for the Postgres backend and
// only while no password is remembered, so a failure with a remembered password is reported
// without asking again. A password is remembered only after an open with it succeeds. A cancelled
// prompt returns false with no message.
bool TFm_BidMain::OpenPriceLibrary(library::PriceLibrary& priceLibrary)
{
    // The settings are reloaded on every call, so changes saved by the settings command take
    // effect at once. Whatever password the loaded settings carry is replaced by the one
    // remembered in this window.
    library::LibraryConfig config = library::LoadLibraryConfig();
    config.password = m_libraryPassword;
    bool opened = false;
    {
        // The wait cursor lives only for the scope of the open, so it is gone before any prompt or
        // message box appears.
        statement::WaitCursor wait;
        opened = priceLibrary.Open(config);
    }
    // A password the user kept in the desktop keyring.
    if (!opened && config.backend == library::Backend::Postgres && m_libraryPassword.empty() &&
        ReadKeyringPassword(config, config.password) && !config.password.empty()) {
        // Reached only when ReadKeyringPassword succeeded and gave a non-empty password; an empty
        // keyring value counts as none.
        statement::WaitCursor wait;
        opened = priceLibrary.Open(config);
        if (opened)
            m_libraryPassword = config.password;
    }
    // Also reached when a keyring password was read but rejected, because m_libraryPassword stays
    // empty until an open succeeds.
    if (!opened && config.backend == library::Backend::Postgres && m_libraryPassword.empty()) {
        std::string password;
        // askLibraryPassword replaces the prompt when set. Otherwise a masked Qt input box asks,
        // and its ok flag is false on cancel.
        const bool given = askLibraryPassword ? askLibraryPassword(password) : [&] {
            bool ok = false;
            const QString text = QInputDialog::getText(this, QStringLiteral("단가 라이브러리"),
                                                       QStringLiteral("사무실 서버의 비밀번호"), QLineEdit::Password,
                                                       QString(), &ok);
            password = text.toStdString();
            return ok;
        }();
        // Cancelling ends the attempt quietly: no failure message is shown.
        if (!given)
            return false;
        config.password = password;
        statement::WaitCursor wait;
        opened = priceLibrary.Open(config);
        if (opened)
            m_libraryPassword = password;
    }
    if (!opened)
        ReportLibraryFailure(priceLibrary.ErrorString());
    return opened;
}

void TFm_BidMain::LibrarySettingsCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    // The dialog is seeded with the saved settings, the session's password and the saved number of
    // fill projects.
    library::LibraryConfig config = library::LoadLibraryConfig();
    config.password = m_libraryPassword;
    int projects = library::LoadFillProjects();
    bool accepted = false;
    // When the askLibrarySettings hook is set, it edits config and projects in place and the
    // keyring step is skipped.
    if (askLibrarySettings) {
        accepted = askLibrarySettings(config, projects);
    } else {
        LibrarySettingsDialog dialog(config, projects, this);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted) {
            config = dialog.Config();
            projects = dialog.FillProjects();
            std::string error;
            // A keyring failure is only a warning; the settings are still saved below.
            if (dialog.StoreInKeyring() && !WriteKeyringPassword(config, config.password, error))
                ShowMessageBox("비밀번호를 데스크톱 키링에 저장할 수 없습니다.\r" + error, store::kCaptionWarning,
                               MessageIcon::Warning);
        }
    }
    if (!accepted)
        return;
    // Nothing is saved or remembered unless the dialog or hook accepted.
    m_libraryPassword = config.password;
    library::SaveLibraryConfig(config);
    library::SaveFillProjects(projects);
}

// The priced lines are collected before the library is opened, so an empty statement never
// triggers a connection or a password prompt. The lines are then recorded under the project read
// from BID.MEM.
void TFm_BidMain::LibraryRecordCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_data.table || !m_data.table->IsOpen())
        return;
    std::vector<library::LibraryEntry> entries;
    std::string error;
    bool read = false;
    {
        // The TablePlace and the wait cursor are scoped to the read, so both are released before
        // any message box.
        statement::TablePlace place(*m_data.table);
        statement::WaitCursor wait;
        read = library::CollectPricedLines(*m_data.table, entries, error);
    }
    // A failed read is a statement error, so it is shown as an error rather than through
    // ReportLibraryFailure.
    if (!read) {
        ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
        return;
    }
    if (entries.empty()) {
        ShowMessageBox("단가가 들어간 줄이 없어 등록하지 않았습니다.", store::kCaptionNotice, MessageIcon::Information);
        return;
    }
    library::PriceLibrary priceLibrary;
    if (!OpenPriceLibrary(priceLibrary))
        return;
    // The path to BID.MEM is resolved in the data directory, where file name lookups ignore letter
    // case.
    const library::LibraryProject project =
        library::ReadLibraryProject(store::ResolvePath(m_data.dataDir, kBidMemName));
    bool recorded = false;
    {
        statement::WaitCursor wait;
        recorded = priceLibrary.Record(project, entries);
    }
    if (!recorded) {
        ReportLibraryFailure(priceLibrary.ErrorString());
        return;
    }
    // The count is the number of lines collected; for example, 12 priced lines give "12줄".
    ShowMessageBox("단가 라이브러리에 " + std::to_string(entries.size()) + "줄을 등록했습니다.",
                   store::kCaptionNotice, MessageIcon::Information);
}

// Opens the library first because ProposeFill reads from it. Proposals are then built from the
// statement and turned into a review list. The user reviews that list, and only the ticked entries
// go to ApplyReviewedPrices.
void TFm_BidMain::LibraryFillCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel || !m_data.table || !m_data.table->IsOpen())
        return;
    library::PriceLibrary priceLibrary;
    if (!OpenPriceLibrary(priceLibrary))
        return;
    std::vector<library::FillProposal> proposals;
    statement::ReviewList review;
    std::string error;
    bool read = false;
    {
        statement::WaitCursor wait;
        statement::TablePlace place(*m_data.table);
        // The fill project setting is read fresh here, so a change made in the settings dialog
        // applies to the next fill.
        read = library::ProposeFill(*m_data.table, priceLibrary, library::LoadFillProjects(), proposals, error);
        // The review list is built with FillChoice::Latest, and only when the proposals were read.
        if (read)
            review = library::FillReview(proposals, library::FillChoice::Latest);
    }
    if (!read) {
        // The library's own failures say that the statement goes on; the statement's are errors.
        if (!priceLibrary.ErrorString().empty())
            ReportLibraryFailure(error);
        else
            ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
        return;
    }
    // An empty review list means no line without a price had a match in the library.
    if (review.proposals.empty()) {
        ShowMessageBox("단가 라이브러리에 단가 없는 줄의 공종이 없습니다.", store::kCaptionNotice, MessageIcon::Information);
        return;
    }
    bool apply = false;
    if (reviewLibraryFill) {
        apply = reviewLibraryFill(review);
    } else {
        // The edited list is read back from the dialog only when it is accepted.
        statement::PriceReviewDialog dialog(review, this);
        dialog.setWindowTitle(QStringLiteral("라이브러리에서 단가 채우기"));
        apply = dialog.exec() == QDialog::Accepted;
        if (apply)
            review = dialog.List();
    }
    // Nothing is applied on cancel or when every entry is unticked; for example, 5 proposals all
    // unticked give TickedCount 0 and the command returns with no change.
    if (!apply || review.TickedCount() == 0)
        return;
    ApplyReviewedPrices("라이브러리에서 단가 채우기", review);
}

void TFm_BidMain::LibraryHistoryCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    // The command works only on the statement tab. GoToRow makes the cursor row the shared table's
    // current record, which the field reads below depend on. Short-circuit evaluation means
    // GoToRow runs only when the panel exists and that tab is showing.
    if (!m_panel || m_tabs->currentIndex() != kTabNae || !m_panel->List().GoToRow(m_panel->CursorRow()))
        return;
    const store::RecordSet& t = m_data.table->Table();
    // Fields are stored as CP949 bytes; each is converted lossily to UTF-8 and then trimmed before
    // it is used in the match key and the heading.
    auto text = [&t](const char* field) {
        return statement::TrimmedText(cp949::ToUtf8Lossy(t.GetString(field)));
    };
    const std::string name = text(store::F_DES);
    const std::string size = text(store::F_SIZE);
    const std::string unit = text(store::F_QUNIT);
    library::PriceLibrary priceLibrary;
    if (!OpenPriceLibrary(priceLibrary))
        return;
    std::vector<library::HistoryEntry> history;
    if (!priceLibrary.History(statement::MatchKey(name, size, unit), history)) {
        ReportLibraryFailure(priceLibrary.ErrorString());
        return;
    }
    // Empty parts are skipped, so no stray separator is added; for example, name "철근", size "D13"
    // and an empty unit give "철근  D13".
    std::string lineText = name;
    for (const std::string& part : {size, unit})
        if (!part.empty())
            lineText += "  " + part;
    if (showLibraryHistory) {
        showLibraryHistory(lineText, history);
        return;
    }
    LibraryHistoryDialog dialog(lineText, history, this);
    dialog.exec();
}

} // namespace app
