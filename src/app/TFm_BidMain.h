#pragma once

#include "app/ProgressWindow.h"
#include "app/model/BidData.h"
#include "library/PriceLibrary.h"
#include "statement/model/PriceMatch.h"
#include "statement/ui/BidPanelHost.h"
#include "statement/ui/FindFlow.h"
#include "statement/ui/PriceEntryFlow.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace statement {
class TBidPanel;
}

namespace app {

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
    // Asks for the submission folder (the dialog); empty when cancelled. Tests answer instead.
    std::function<std::string()> askSubmissionFolder;
    // The dialogs price entry and find ask; tests answer instead.
    statement::PriceQuestions priceQuestions;
    statement::FindQuestions findQuestions;
    // 보고서, Ctrl+P, the report button: the report dialog on the unfiltered bid table, the view's
    // filter restored afterwards.
    void ReportCommand();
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

    QMenu* ViewMenuOf(int tab) const { return m_viewMenus[static_cast<std::size_t>(tab)]; }
    QLabel* PartLabel() const { return m_part; }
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
    QWidget* BuildHeader();
    void Create(const StartOptions& options);
    void SetInputType(int inputType);
    void ReadHeader();
    void PlaceTotal();
    bool FailShowSequence();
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

    QTabWidget* m_tabs = nullptr;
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
    QLabel* m_itemLabel = nullptr;
    QLabel* m_positionLabel = nullptr;
    // The office library's password, in memory for this run only.
    std::string m_libraryPassword;
};

} // namespace app
