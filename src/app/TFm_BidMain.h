#pragma once

#include "app/ProgressWindow.h"
#include "app/model/BidData.h"
#include "library/PriceLibrary.h"
#include "statement/model/PriceMatch.h"
#include "statement/ui/BidPanelHost.h"
#include "statement/ui/FindFlow.h"
#include "statement/ui/PriceEntryFlow.h"
#include "statement/model/SafetyCopies.h"
#include "statement/model/SubmissionCheck.h"
#include "statement/model/UndoHistory.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace statement {
class TBidPanel;
class TargetAdjustDialog;
} // namespace statement

namespace app {

class TFm_CheckList;

struct StartOptions {
    // The data directory: the program's own directory, or the one named on the command line.
    std::string dataDir;
    // Width of the screen in pixels; -1 takes the primary screen's.
    int screenWidth = -1;
};

// The buttons of the main window. They exist from creation; the commands are attached by the parts
// that carry them out.
struct MainButtons {
    QToolButton* exit = nullptr;       // hint "닫기(Alt+X)"
    QToolButton* report = nullptr;     // hint "보고서 작성(Ctrl+P)"
    QToolButton* info = nullptr;       // "공사정보"
    QToolButton* disk = nullptr;       // "디스켓만들기"
    QToolButton* calcChong = nullptr;  // "내역서계산" on "총괄집계"
    QToolButton* calcJib = nullptr;    // "내역서계산" on "공사집계"
    QToolButton* inputUnit = nullptr;  // "입력형식(단가)" on "공사내역"
    QToolButton* inputSplit = nullptr; // "입력형식(재/노/경)"
    QToolButton* price = nullptr;      // "단가입력/수정"
    QToolButton* calcNae = nullptr;    // "내역서계산" on "공사내역"
    QToolButton* find = nullptr;       // "공종찾기"
    QToolButton* check = nullptr;      // "제출 전 검사", beside 디스켓만들기
};

// The main window: buttons, the tab control C_Pct_Main with the three views, the header panel with
// the project's information, and the client area that the statement panel fills.
//
// Creation: started flag, OpenBidData (a failure has been reported, the flag is false and the
// window is not to be shown), input type 1, visible rows by screen width, the header from BID.MEM,
// the data directory, and the statement tab for a single-work project. The first show runs the
// show sequence.
class TFm_BidMain : public QMainWindow, public statement::BidPanelHost {
    Q_OBJECT
public:
    static constexpr int kTabChong = 0; // 총괄집계
    static constexpr int kTabJib = 1;   // 공사집계
    static constexpr int kTabNae = 2;   // 공사내역
    // The header's total caption and amount stand this far left of its right edge.
    static constexpr int kTotalCaptionFromRight = 239;
    static constexpr int kTotalAmountFromRight = 151;

    explicit TFm_BidMain(const StartOptions& options, QWidget* parent = nullptr);
    ~TFm_BidMain() override;

    BidData& Data() { return m_data; }
    const BidData& Data() const { return m_data; }
    ProgressSink& Progress() { return m_progress; }
    const MainButtons& Buttons() const { return m_buttons; }
    QTabWidget* MainTabs() const { return m_tabs; }
    QWidget* HeaderPanel() const { return m_header; }
    // Where the statement panel goes (aligned to fill it).
    QWidget* ClientPanel() const { return m_client; }

    // 1 single unit price, 0 material/labour/expense split.
    int InputType() const { return m_inputType; }
    // CMN_COMP as read (CP949).
    const std::string& CompanyName() const { return m_companyName; }

    // The description of the sub-work shown (CP949), set by the statement panel.
    void SetPartLabel(const std::string& description);
    // The total bid amount as display text.
    void SetTotalAmount(const std::string& text);

    // The statement panel of the last show sequence (none before it).
    statement::TBidPanel* Panel() const { return m_panel; }

    // Commands (menus, buttons, shortcuts).
    // A tab by its "작업" menu command: selected, then its after-change step without the
    // before-leaving step.
    void SelectTabFromMenu(int tab);
    // 내역서계산: the sub-work's lines selected, the calculation, the active view reloaded.
    void CalculateCommand();
    // The input type toggle buttons, and the input type dialog (편집 > 입력형식).
    void ToggleInputType();
    void InputTypeDialog();
    // 단가입력/수정, F7: the entry of the current input type.
    void EnterPrices();
    // 공사정보, Ctrl+I: the project information dialog; a save shows the new 공사명 at once.
    void ProjectInfoDialog();
    // 디스켓만들기: the drive, the copy, then the show sequence again.
    void DiskCommand();
    // 작업 > 열기… (Ctrl+O): asks for a project folder and opens it.
    void OpenCommand();
    // Closes the current table and opens the project in `dir` (작업 > 열기…, 최근 공사), then the
    // show sequence. A directory that cannot be opened is reported and the project that was open
    // stays. False when the new project did not reach the statement panel.
    bool OpenProject(const QString& dir);
    // Asks for the project folder (the folder chooser at the data directory); empty when
    // cancelled. Tests answer instead.
    std::function<QString()> askProjectFolder;
    // The data directory as display text.
    QString DataDirectoryText() const;
    // The data check failed at some show sequence: the program ends with a failure status.
    bool DataFailed() const { return m_dataFailed; }
    QMenu* RecentMenu() const { return m_recentMenu; }

    // Asks for the submission folder (the dialog); empty when cancelled. Tests answer instead.
    std::function<std::string()> askSubmissionFolder;
    // The dialogs price entry and find ask; tests answer instead.
    statement::PriceQuestions priceQuestions;
    statement::FindQuestions findQuestions;
    // 작업 > 엑셀로 내보내기…: the statement to a workbook the user names.
    void ExportExcelCommand();
    // 작업 > 엑셀에서 단가 가져오기…: a workbook read, its prices matched, the review list shown, and
    // the ticked prices entered as the price dialog does; the view is reloaded.
    void ImportExcelCommand();
    // The workbook to write (save) or read; empty when cancelled. Tests answer instead.
    std::function<std::string(bool save)> askWorkbookFile;
    // Shows the review list; true when the user chose to apply (the list holds the ticks and
    // choices). Tests answer instead.
    std::function<bool(statement::ReviewList& list)> reviewPrices;
    // 보고서, Ctrl+P, the report button: the report dialog on the unfiltered bid table, the view's
    // filter restored afterwards.
    void ReportCommand();
    // 목표금액 맞추기: the dialog on the bid table (a backup of BID.DBF and BID.MEM before the first
    // write), then the total and the view shown again. Tests run the dialog instead of exec().
    void TargetAdjustCommand();
    std::function<void(statement::TargetAdjustDialog&)> runTargetAdjust;
    // The company's price library: 작업 > 단가 라이브러리 설정…, 라이브러리에 등록, 라이브러리에서
    // 단가 채우기…, and F9 in 공사내역 (the library's history of the line under the cursor). A
    // library that cannot be reached is reported; the statement goes on without it.
    void LibrarySettingsCommand();
    void LibraryRecordCommand();
    void LibraryFillCommand();
    void LibraryHistoryCommand();
    // The dialogs these ask; tests answer instead. Settings: true when accepted. Password: the
    // office server's password, true when given.
    std::function<bool(library::LibraryConfig& config, int& fillProjects)> askLibrarySettings;
    std::function<bool(std::string& password)> askLibraryPassword;
    std::function<void(const std::string& lineText, const std::vector<library::HistoryEntry>& history)>
        showLibraryHistory;
    // The review of a fill: true to apply the ticked proposals of `review` as left.
    std::function<bool(statement::ReviewList& review)> reviewLibraryFill;
    // The report's sub-work (the summary row last selected).
    int ReportSubWork() const { return m_reportSubWork; }

    // 제출 전 검사 (Ctrl+K): the check, then its findings in a list; a double click goes to the line.
    void SubmissionCheckCommand();
    // Shows the findings list; tests answer instead.
    std::function<void(TFm_CheckList&)> runCheckList;
    // 백업에서 복원: a backup chosen from the list is put back after a backup of the present state,
    // then the statement is shown again.
    void RestoreCommand();
    // Chooses a backup (its index, -1 for none); tests answer instead of the dialog.
    std::function<int(const std::vector<statement::BackupEntry>&)> chooseBackup;
    // 실행 취소 (Ctrl+Z) and 다시 실행 (Ctrl+Y) of price entries and calculations of this run.
    void UndoCommand();
    void RedoCommand();
    QAction* UndoAction() const { return m_undoAction; }
    QAction* RedoAction() const { return m_redoAction; }
    const statement::UndoHistory& History() const { return m_history; }
    // Runs a change of the statement: the run's backup first (without it the change is refused
    // with a message and false), then `step` kept as one undo step; the stale marks follow.
    bool RunChange(const std::string& label, const std::function<void()>& step);
    // The ticked prices of the Excel import or the library fill, entered as one change.
    void ApplyReviewedPrices(const std::string& label, const statement::ReviewList& list);
    // What the stale marks show: the sub-works waiting for 내역서계산 and the bid amount.
    const statement::CheckReport& StaleAmounts() const { return m_stale; }
    QLabel* StaleStatusLabel() const { return m_staleStatus; }

    QMenu* ViewMenuOf(int tab) const { return m_viewMenus[static_cast<std::size_t>(tab)]; }
    QLabel* PartLabel() const { return m_part; }
    QLabel* PathLabel() const { return m_path; }
    QLabel* DescriptionLabel() const { return m_desc; }
    bool FooterInTwoRows() const { return m_footerTwoRows; }
    QLabel* TotalLabel() const { return m_total; }
    QLabel* ItemLabel() const { return m_itemLabel; }
    QLabel* PositionLabel() const { return m_positionLabel; }
    QWidget* Footer() const { return m_footer; }
    const std::array<QLabel*, 8>& FooterValues() const { return m_footerValues; }

    // BidPanelHost
    QString ProjectType() const override;
    QString CurrentPartCode() const override;
    void SetCurrentPartCode(const QString& code) override;
    bool SingleInputType() const override { return m_inputType == 1; }
    void SetPartLabel(const QString& text) override;
    void SetItemLabel(const QString& text) override;
    void SetPositionLabel(const QString& text) override;
    void SetReportSubWork(int row) override { m_reportSubWork = row; }
    void SetFooter(const std::array<QString, 8>& texts) override;
    void SetFooterVisible(bool visible) override;
    void SelectTabQuietly(int index) override;
    QMenu* ViewMenu(const QString& view) override;
    void FindWorkItem() override;
    void CloseMainWindow() override;

    // The show sequence: the data check, the client panel, the level-link and quantity passes, then
    // the statement panel. Runs on the first show and again after the diskette command, only while
    // the started flag is true. A failed data check shows "데이타 정보 Error " and closes the window
    // (through the exit question unless the failure cleared the started flag). False when it did
    // not get to the statement panel.
    bool RunShowSequence();
    // The show sequence's check is running: no command of the window runs meanwhile.
    bool Checking() const { return m_inShowSequence; }

signals:
    // The show sequence is over; ok when the statement panel was reached.
    void ShowSequenceFinished(bool ok);

protected:
    // Step 4 and 5 of the show sequence: creates the statement panel on ClientPanel(), gives it the
    // bid table and loads the first view. The window has no statement panel yet.
    virtual void ShowStatementPanel();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    QWidget* BuildFooter();
    void TabChanged(int index);
    void BeforeLeavingSummary();
    void AfterChange(int tab);
    void AttachShortcuts(QMenu* menu);
    void BuildControls();
    QWidget* BuildTopBar();
    void ArrangeTopBar();
    QWidget* BuildHeader();
    void Create(const StartOptions& options);
    bool LoadProject(const std::string& dir);
    void DropPanel();
    void FillRecentMenu();
    void SetInputType(int inputType);
    void ReadHeader();
    void PlaceTotal();
    void ArrangeFooter(bool twoRows);
    int FooterOneRowWidth() const;
    void FitFooter();
    static void ShowElided(QLabel* label, const QString& text, Qt::TextElideMode mode);
    void SetDescription(const QString& text);
    void SetPathText(const QString& text);
    bool FailShowSequence();
    // The stale marks from the data: the total label, the status line, the grey heading amounts.
    void UpdateStaleMarks();
    void ShowTotal();
    // Before the diskette and the printing: true when the check finds nothing or the user goes on.
    bool ConfirmSubmissionCheck();
    void GoToFinding(const statement::Finding& finding);
    void UpdateUndoActions();
    statement::CheckSettings CheckSettingsOfData() const;
    // Opens the configured price library, asking the office server's password once per run when
    // it is needed; false after the failure was reported.
    bool OpenPriceLibrary(library::PriceLibrary& priceLibrary);

    BidData m_data;
    ProgressWindow m_progress;
    MainButtons m_buttons;
    int m_inputType = 1;
    std::string m_companyName;
    bool m_firstShowDone = false;
    bool m_inShowSequence = false;
    bool m_closePending = false;
    bool m_dataFailed = false;
    QMenu* m_recentMenu = nullptr;

    QTabWidget* m_tabs = nullptr;
    QWidget* m_topBar = nullptr;
    int m_tabsMinWidth = 0;
    QWidget* m_header = nullptr;
    QWidget* m_client = nullptr;
    QLabel* m_desc = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_mtno = nullptr;
    QLabel* m_cdno = nullptr;
    QLabel* m_auth = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_tel = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_part = nullptr;
    QLabel* m_totalCaption = nullptr;
    QLabel* m_total = nullptr;

    statement::TBidPanel* m_panel = nullptr;
    int m_lastTab = 0;
    bool m_quietTab = false;
    int m_reportSubWork = 1;
    // The grid's menus of the three views, and the shortcuts of the one attached.
    std::array<QMenu*, 3> m_viewMenus{};
    QMenu* m_shortcutMenu = nullptr;
    QWidget* m_footer = nullptr;
    std::array<QLabel*, 8> m_footerValues{};
    std::array<QLabel*, 8> m_footerCaptions{};
    bool m_footerTwoRows = true;
    QString m_descText; // the whole texts of the elided labels
    QString m_pathText;
    QString m_partText;
    QString m_authText;
    QLabel* m_pathCaption = nullptr;
    QLabel* m_itemLabel = nullptr;
    QLabel* m_positionLabel = nullptr;

    statement::UndoHistory m_history;
    statement::RunBackup m_runBackup;
    statement::CheckReport m_stale;
    QString m_totalFigure = QStringLiteral("0");
    QLabel* m_staleStatus = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    // The office library's password, in memory for this run only.
    std::string m_libraryPassword;
};

} // namespace app
