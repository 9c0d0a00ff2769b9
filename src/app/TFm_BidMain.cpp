/*
 * Main window of the bid statement program. Construction builds the tool bar with its view tabs,
 * the header of project fields, a client area for the statement panel and footer, and the menus,
 * then loads the starting project. After the first show, a queued RunShowSequence opens and checks
 * the data with the window's inputs disabled, builds a fresh TBidPanel and marks the parts that
 * need recalculation. Commands return at once while m_inShowSequence is set. Every data change
 * goes through RunChange, which ensures a backup, records undo history and refreshes the stale
 * marks.
 */
#include "app/TFm_BidMain.h"

#include "app/MessageLayer.h"
#include "app/RecentProjects.h"
#include "app/TFM_BidJungBo.h"
#include "app/TFm_BackupList.h"
#include "app/TFm_BidDisk.h"
#include "app/TFm_CheckList.h"
#include "app/model/SubmissionDisk.h"
#include "app/model/DataCheck.h"
#include "app/model/StartPasses.h"
#include "app/model/StartUp.h"
#include "statement/model/Calculation.h"
#include "statement/model/LineKind.h"
#include "statement/ui/TargetAdjustDialog.h"
#include "statement/model/NumberFunctions.h"
#include "store/MemFile.h"
#include "statement/ui/PriceDialogs.h"
#include "grid/TOrvGrid.h"
#include "grid/WidgetText.h"
#include "reports/ui/Tfm_BidRpt.h"
#include "statement/ui/TBidPanel.h"
#include "statement/ui/WaitCursor.h"
#include "store/BidTable.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

// Title while the data is loading; RunShowSequence switches to kCaption once SetInit succeeds.
constexpr const char* kDesignCaption = "전산내역입찰(BID/4.12)";
constexpr const char* kCaption = "전산내역입찰(BID)";
// Asked by closeEvent, only once data has been started.
constexpr const char* kExitQuestion = "DAV-UZI 시스템을 종료하겠습니까?";

// Header rows and columns, in pixels.
constexpr int kRowY[] = {6, 25, 44};
// Each header row is 17 pixels high on a 19-pixel pitch (6, 25, 44).
constexpr int kRowHeight = 17;
constexpr int kColX[] = {8, 244, 480};
constexpr int kCaptionWidth = 64;
constexpr int kValueX = 66; // from the column's left edge
// Three rows; kNarrowHeaderHeight adds the fourth row, which starts at 63 and ends at 80 with its
// 17 pixels.
constexpr int kHeaderHeight = 66;
// The fourth row of a narrow header, which then holds the data path.
constexpr int kPathRowY = 63;
constexpr int kNarrowHeaderHeight = 85;
// A data path given less room than this beside the total goes to a row of its own.
constexpr int kPathRoomMin = 240;


// The tabs' width when the window leaves room for it.
constexpr int kTabsWidth = 560;

// A caption in two lines, broken at its blank or in its middle.
QString BrokenCaption(const QString& text)
{
    // The last blank wins: "제출 전 검사" breaks into "제출 전" and "검사". Without a blank, "디스켓만들기" (6
    // characters) splits at (6 + 1) / 2 = 3 into "디스켓" and "만들기". A blank at position 0 is not
    // used as the break.
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank > 0)
        return text.left(blank) + QLatin1Char('\n') + text.mid(blank + 1);
    const qsizetype half = (text.size() + 1) / 2;
    return text.left(half) + QLatin1Char('\n') + text.mid(half);
}

// Text-only by default; callers that want an icon switch the style afterwards. A null hint leaves
// no tooltip, and a given hint is read as UTF-8.
QToolButton* MakeButton(QWidget* parent, const char* objectName, const QString& text, const char* hint = nullptr)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (hint)
        button->setToolTip(QString::fromUtf8(hint));
    return button;
}

// Absolute placement inside the header panel, one row high; PlaceTotal moves and resizes some of
// these labels later.
QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setGeometry(x, y, width, kRowHeight);
    label->setTextFormat(Qt::PlainText);
    return label;
}



// The table's filter put back after a check, which reads under filters of its own.
class KeepFilter {
public:
    // Takes the filter string at construction. The destructor queries it again only while the
    // table is still open.
    explicit KeepFilter(store::TOrvTable& table) : m_table(table), m_filter(table.Apollo().Filter()) {}
    ~KeepFilter()
    {
        if (m_table.IsOpen())
            m_table.Apollo().Query(m_filter);
    }
    KeepFilter(const KeepFilter&) = delete;
    KeepFilter& operator=(const KeepFilter&) = delete;

private:
    store::TOrvTable& m_table;
    std::string m_filter;
};

// The total label's figure for the bid amount in BID.MEM.
std::string TotalOfMem(const std::string& memPath)
{
    // A missing or empty CMN_IPMT counts as 0, and an empty formatted result shows "0", so the
    // label never goes blank.
    const std::string ipmt = store::ReadMemVar(memPath, "CMN_IPMT");
    const std::string text = statement::FormatGroupedWon(ipmt.empty() ? 0 : statement::TextToNumber(ipmt));
    return text.empty() ? std::string("0") : text;
}

// 0 when there is no primary screen.
int PrimaryScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace

// BuildControls must run before Create, because LoadProject writes into the labels, tabs and
// buttons it creates.
TFm_BidMain::TFm_BidMain(const StartOptions& options, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Fm_BidMain"));
    BuildControls();
    setWindowTitle(QString::fromUtf8(kDesignCaption));
    // Maximised; the screen's work area as well for a display without a window manager, which
    // ignores the maximised state.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    Create(options);
}

TFm_BidMain::~TFm_BidMain() = default;

void TFm_BidMain::BuildControls()
{
    // Every child inherits this fixed-pitch face at 13 pixels; the header's pixel positions assume
    // it.
    QFont face(QStringLiteral("굴림체"));
    face.setPixelSize(13);
    setFont(face);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(BuildTopBar());
    layout->addWidget(BuildHeader());

    m_client = new QWidget(central);
    m_client->setObjectName(QStringLiteral("C_Pnl_Client"));
    m_client->hide(); // shown by the show sequence once the data is checked
    auto* clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(2);
    clientLayout->addWidget(BuildFooter()); // the statement panel goes in front of it
    layout->addWidget(m_client, 1);
    // The filter calls FitFooter whenever the client area is resized.
    m_client->installEventFilter(this);
    layout->addStretch(0);
    setCentralWidget(central);
    BuildMenus();

    connect(m_buttons.exit, &QToolButton::clicked, this, &QWidget::close);
    for (QToolButton* b : {m_buttons.calcChong, m_buttons.calcJib, m_buttons.calcNae}) {
        b->setToolTip(QStringLiteral("내역서계산(F3)"));
        connect(b, &QToolButton::clicked, this, &TFm_BidMain::CalculateCommand);
    }
    m_buttons.inputUnit->setToolTip(QStringLiteral("단가입력(F7)"));
    m_buttons.inputSplit->setToolTip(QStringLiteral("재노경입력(F7)"));
    m_buttons.price->setToolTip(QStringLiteral("단가입력/수정(F7)"));
    m_buttons.find->setToolTip(QStringLiteral("공종찾기(F4)"));
    connect(m_buttons.inputUnit, &QToolButton::clicked, this, &TFm_BidMain::ToggleInputType);
    connect(m_buttons.inputSplit, &QToolButton::clicked, this, &TFm_BidMain::ToggleInputType);
    connect(m_buttons.price, &QToolButton::clicked, this, &TFm_BidMain::EnterPrices);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TFm_BidMain::TabChanged);
    // runChange is assigned below, after DialogQuestions has built the object, so price dialogs
    // write through RunChange and its backup and history.
    priceQuestions = statement::DialogQuestions(this);
    findQuestions = statement::FindDialogQuestions(this);
    connect(m_buttons.find, &QToolButton::clicked, this, &TFm_BidMain::FindWorkItem);
    connect(m_buttons.info, &QToolButton::clicked, this, &TFm_BidMain::ProjectInfoDialog);
    connect(m_buttons.disk, &QToolButton::clicked, this, &TFm_BidMain::DiskCommand);
    connect(m_buttons.report, &QToolButton::clicked, this, &TFm_BidMain::ReportCommand);
    // A member function object, so callers can replace the folder question; the picker opens in
    // the current data directory.
    askProjectFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("공사 열기"), DataDirectoryText());
    };
    connect(m_buttons.check, &QToolButton::clicked, this, &TFm_BidMain::SubmissionCheckCommand);
    priceQuestions.runChange = [this](const std::string& label, const std::function<void()>& write) {
        RunChange(label, write);
    };
    // An empty result means cancelled. A folder is encoded for the file system, and a drive letter
    // is translated through DriveMap().
    askSubmissionFolder = [this]() -> std::string {
        TFm_BidDisk dialog(this);
        dialog.startDirectory = DataDirectoryText();
        dialog.exec();
        if (!dialog.Confirmed())
            return {};
        if (dialog.Drive().isEmpty())
            return QFile::encodeName(dialog.Folder()).toStdString();
        return DriveMap()[dialog.Drive().toStdString()];
    };
}

void TFm_BidMain::BuildMenus()
{
    QMenu* work = menuBar()->addMenu(QStringLiteral("작업"));
    QAction* open = work->addAction(QStringLiteral("열기…"), this, &TFm_BidMain::OpenCommand);
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_recentMenu = work->addMenu(QStringLiteral("최근 공사"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TFm_BidMain::FillRecentMenu);
    work->addSeparator();
    // These go through SelectTabFromMenu, which, unlike a click on a tab, does not call
    // BeforeLeavingSummary.
    work->addAction(QStringLiteral("공사총괄집계"), this, [this] { SelectTabFromMenu(kTabChong); });
    work->addAction(QStringLiteral("해당공사집계"), this, [this] { SelectTabFromMenu(kTabJib); });
    work->addAction(QStringLiteral("해당공사내역"), this, [this] { SelectTabFromMenu(kTabNae); });
    work->addSeparator();
    work->addAction(QStringLiteral("디스켓만들기"), this, &TFm_BidMain::DiskCommand);
    work->addAction(QStringLiteral("목표금액 맞추기…"), this, &TFm_BidMain::TargetAdjustCommand);
    work->addAction(QStringLiteral("제출 전 검사"), QKeySequence(Qt::CTRL | Qt::Key_K), this,
                    &TFm_BidMain::SubmissionCheckCommand);
    work->addAction(QStringLiteral("백업에서 복원…"), this, &TFm_BidMain::RestoreCommand);
    work->addSeparator();
    work->addAction(QStringLiteral("엑셀로 내보내기…"), this, &TFm_BidMain::ExportExcelCommand);
    work->addAction(QStringLiteral("엑셀에서 단가 가져오기…"), this, &TFm_BidMain::ImportExcelCommand);
    work->addSeparator();
    work->addAction(QStringLiteral("단가 라이브러리 설정…"), this, &TFm_BidMain::LibrarySettingsCommand);
    work->addAction(QStringLiteral("라이브러리에 등록"), this, &TFm_BidMain::LibraryRecordCommand);
    work->addAction(QStringLiteral("라이브러리에서 단가 채우기…"), this, &TFm_BidMain::LibraryFillCommand);
    work->addSeparator();
    work->addAction(QStringLiteral("종료"), this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("편집"));
    m_undoAction = edit->addAction(QStringLiteral("실행 취소"), QKeySequence(Qt::CTRL | Qt::Key_Z), this,
                                   &TFm_BidMain::UndoCommand);
    m_redoAction = edit->addAction(QStringLiteral("다시 실행"), QKeySequence(Qt::CTRL | Qt::Key_Y), this,
                                   &TFm_BidMain::RedoCommand);
    // Both stay disabled until UpdateUndoActions finds history to undo or redo.
    m_undoAction->setEnabled(false);
    m_redoAction->setEnabled(false);
    edit->addSeparator();
    edit->addAction(QStringLiteral("내역서계산"), QKeySequence(Qt::Key_F3), this, &TFm_BidMain::CalculateCommand);
    edit->addAction(QStringLiteral("공종찾기"), QKeySequence(Qt::Key_F4), this, &TFm_BidMain::FindWorkItem);
    edit->addAction(QStringLiteral("공사정보"), this, &TFm_BidMain::ProjectInfoDialog);
    edit->addAction(QStringLiteral("입력형식"), this, &TFm_BidMain::InputTypeDialog);

    menuBar()->addAction(QStringLiteral("보고서"), this, &TFm_BidMain::ReportCommand);

    // The grid's menus. F3 and F4 are the main menu's keys as well; they are shown here and
    // handled there. The other keys act only while the grid has the focus and the menu is the
    // grid's current one.
    auto common = [this](QMenu* menu) {
        menu->addAction(QStringLiteral("공사정보"), this, &TFm_BidMain::ProjectInfoDialog)
            ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        menu->addAction(QStringLiteral("보고서작성"), this, &TFm_BidMain::ReportCommand)
            ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
        QAction* exit = menu->addAction(QStringLiteral("종료"), this, &QWidget::close);
        exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    };
    // m_viewMenus is indexed by the tab constants. F3 is a WidgetShortcut here, so it acts only
    // when the menu's own widget has focus; the edit menu's F3 remains the one in effect.
    for (int tab : {kTabChong, kTabJib}) {
        QMenu* menu = new QMenu(this);
        QAction* calc = menu->addAction(QStringLiteral("내역서계산"), this, &TFm_BidMain::CalculateCommand);
        calc->setShortcut(QKeySequence(Qt::Key_F3));
        calc->setShortcutContext(Qt::WidgetShortcut);
        common(menu);
        m_viewMenus[static_cast<std::size_t>(tab)] = menu;
    }
    // The detail view's menu adds pricing (F7) and the library history (F9); AttachShortcuts hands
    // those keys to the grid.
    QMenu* details = new QMenu(this);
    QAction* calc = details->addAction(QStringLiteral("내역서 계산"), this, &TFm_BidMain::CalculateCommand);
    calc->setShortcut(QKeySequence(Qt::Key_F3));
    QAction* find = details->addAction(QStringLiteral("공종찾기"), this, &TFm_BidMain::FindWorkItem);
    find->setShortcut(QKeySequence(Qt::Key_F4));
    details->addAction(QStringLiteral("수  정"), this, &TFm_BidMain::EnterPrices)->setShortcut(QKeySequence(Qt::Key_F7));
    details->addAction(QStringLiteral("라이브러리 이력"), this, &TFm_BidMain::LibraryHistoryCommand)
        ->setShortcut(QKeySequence(Qt::Key_F9));
    common(details);
    m_viewMenus[kTabNae] = details;
}

QWidget* TFm_BidMain::BuildFooter()
{
    m_footer = new QFrame(this);
    m_footer->setObjectName(QStringLiteral("C_Pnl_Footer"));
    auto* row = new QGridLayout(m_footer);
    row->setContentsMargins(4, 1, 4, 1);
    row->setVerticalSpacing(0);
    // The selection labels stay in view in every view, in the status line.
    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("C_Lbl_Position"));
    m_itemLabel = new QLabel(this);
    m_itemLabel->setObjectName(QStringLiteral("C_Lbl_Item"));
    statusBar()->addWidget(m_positionLabel);
    statusBar()->addWidget(m_itemLabel, 1);
    m_staleStatus = new QLabel(this);
    m_staleStatus->setObjectName(QStringLiteral("C_Lbl_Stale"));
    m_staleStatus->setStyleSheet(QStringLiteral("color: red"));
    statusBar()->addPermanentWidget(m_staleStatus);

    // The first four are unit prices and the last four amounts; ArrangeFooter relies on this split
    // at index 4.
    const char* captions[] = {"재료비", "노무비", "경비", "단가계", "재료비금액", "노무비금액", "경비금액", "금액계"};
    for (int i = 0; i < 8; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(captions[i]) + QStringLiteral(":"), m_footer);
        caption->setObjectName(QStringLiteral("C_Lbl_FooterCaption%1").arg(i));
        caption->setMinimumWidth(caption->sizeHint().width());
        auto* value = new QLabel(m_footer);
        value->setObjectName(QStringLiteral("C_Lbl_Footer%1").arg(i));
        // These are starting minimums only; SetFooter widens a value to fit its text.
        value->setMinimumWidth(i < 4 ? 70 : 90);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_footerCaptions[static_cast<std::size_t>(i)] = caption;
        m_footerValues[static_cast<std::size_t>(i)] = value;
    }
    ArrangeFooter(false);
    // The footer does not widen the window: on a narrow one it goes to two rows instead.
    m_footer->setMinimumWidth(1);
    return m_footer;
}

// One row of the unit prices and the amounts; two rows (the prices over the amounts) when one row
// would not fit the window. A value is never narrower than its text.
void TFm_BidMain::ArrangeFooter(bool twoRows)
{
    // The layout is the grid created in BuildFooter.
    auto* grid = static_cast<QGridLayout*>(m_footer->layout());
    m_footerTwoRows = twoRows;
    for (int i = 0; i < 8; ++i) {
        const int r = twoRows ? i / 4 : 0;
        // Column 0 is the stretch on the left; one-row layouts leave a gap column between halves.
        const int c = 1 + 2 * (twoRows ? i % 4 : i) + (!twoRows && i >= 4 ? 1 : 0);
        // Worked placement in one row: i=0 goes to columns 1 and 2, i=3 to 7 and 8, and i=4 to 1 +
        // 8 + 1 = 10 and 11, leaving column 9 as the gap. In two rows, i=5 goes to row 1, columns
        // 3 and 4.
        grid->addWidget(m_footerCaptions[static_cast<std::size_t>(i)], r, c);
        grid->addWidget(m_footerValues[static_cast<std::size_t>(i)], r, c + 1);
    }
    // Every column is reset, so the gap column's 12-pixel minimum from the one-row layout does not
    // carry over into two rows. Only column 0 stretches, which pushes the labels to the right.
    for (int c = 0; c < grid->columnCount(); ++c) {
        grid->setColumnStretch(c, c == 0 ? 1 : 0);
        grid->setColumnMinimumWidth(c, 0);
    }
    if (!twoRows)
        grid->setColumnMinimumWidth(9, 12);
}

int TFm_BidMain::FooterOneRowWidth() const
{
    // 8 is the left and right contents margins (4 + 4), and 12 the gap column. Each caption-value
    // pair adds both minimums and two spacings.
    int width = 8 + 12;
    for (std::size_t i = 0; i < 8; ++i)
        width += m_footerCaptions[i]->minimumWidth() + m_footerValues[i]->minimumWidth() + 2 * m_footer->layout()->spacing();
    return width;
}

void TFm_BidMain::FitFooter()
{
    // The footer is rearranged only when its row count actually changes.
    const bool twoRows = FooterOneRowWidth() > m_client->width();
    if (twoRows != m_footerTwoRows)
        ArrangeFooter(twoRows);
}

QWidget* TFm_BidMain::BuildTopBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("C_Pnl_Top"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    m_buttons.exit = MakeButton(bar, "C_Sbt_Exit", QString(), "닫기(Alt+X)");
    m_buttons.exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_buttons.exit->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_buttons.report = MakeButton(bar, "C_Sbt_Report", QString(), "보고서 작성(Ctrl+P)");
    m_buttons.report->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_buttons.report->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_buttons.info = MakeButton(bar, "C_Sbt_JungBo", QStringLiteral("공사정보"), "공사정보를 수정/저장(Ctrl+I)");
    m_buttons.disk = MakeButton(bar, "C_Sbt_Disk", QStringLiteral("디스켓만들기"), "배포디스켓 만들기(Ctrl+D)");
    m_buttons.check = MakeButton(bar, "C_Sbt_Check", QStringLiteral("제출 전 검사"), "제출 전 검사(Ctrl+K)");
    // The 44-pixel minimum matches what ArrangeTopBar assumes for each left button.
    for (QToolButton* b : {m_buttons.exit, m_buttons.report, m_buttons.info, m_buttons.disk, m_buttons.check}) {
        b->setMinimumSize(44, 44);
        b->setIconSize(QSize(28, 28));
        row->addWidget(b);
    }
    row->addStretch(1);

    m_tabs = new QTabWidget(bar);
    m_tabs->setObjectName(QStringLiteral("C_Pct_Main"));
    struct Page {
        const char* name;
        const char* caption;
    };
    // The buttons below index sheets with kTabChong, kTabJib and kTabNae, so those constants must
    // be positions in this array.
    const Page pages[] = {{"C_Tsh_Chong", "총괄집계"}, {"C_Tsh_Jib", "공사집계"}, {"C_Tsh_Nae", "공사내역"}};
    QWidget* sheets[3] = {};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new QWidget(m_tabs);
        sheets[i]->setObjectName(QString::fromLatin1(pages[i].name));
        // The layout is owned by the sheet and reached later through sheet->layout().
        new QHBoxLayout(sheets[i]);
        sheets[i]->layout()->setContentsMargins(4, 2, 4, 2);
        m_tabs->addTab(sheets[i], QString::fromUtf8(pages[i].caption));
    }
    const QString calculate = QStringLiteral("내역서계산");
    m_buttons.calcChong = MakeButton(sheets[kTabChong], "C_Sbt_CalcChong", calculate);
    m_buttons.calcJib = MakeButton(sheets[kTabJib], "C_Sbt_CalcJib", calculate);
    m_buttons.inputUnit = MakeButton(sheets[kTabNae], "C_Sbt_InputUnit", QStringLiteral("입력형식(단가)"));
    m_buttons.inputSplit = MakeButton(sheets[kTabNae], "C_Sbt_InputSplit", QStringLiteral("입력형식(재/노/경)"));
    m_buttons.price = MakeButton(sheets[kTabNae], "C_Sbt_Price", QStringLiteral("단가입력/수정"));
    m_buttons.calcNae = MakeButton(sheets[kTabNae], "C_Sbt_Calculate", calculate);
    m_buttons.find = MakeButton(sheets[kTabNae], "C_Sbt_Find", QStringLiteral("공종찾기"));
    for (QToolButton* b : {m_buttons.calcChong, m_buttons.calcJib, m_buttons.inputUnit, m_buttons.inputSplit,
                           m_buttons.price, m_buttons.calcNae, m_buttons.find}) {
        b->setMinimumHeight(28);
        // Each button goes into the layout of the sheet it was created on.
        b->parentWidget()->layout()->addWidget(b);
    }
    for (QWidget* sheet : sheets)
        static_cast<QHBoxLayout*>(sheet->layout())->addStretch(1);
    // As wide as designed when the window has room; narrower down to what the buttons need.
    m_tabs->setFixedHeight(64);
    m_tabs->setMaximumWidth(kTabsWidth);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(m_tabs, 100);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_topBar = bar;
    // The filter calls ArrangeTopBar on each resize of the bar.
    bar->installEventFilter(this);
    return bar;
}

// The tool bar on a narrow window: the tabs give up their spare width first, down to what their
// buttons need; then the text buttons on the left break their captions into two lines. Nothing is
// cut or hidden.
void TFm_BidMain::ArrangeTopBar()
{
    const std::array<std::pair<QToolButton*, QString>, 3> texts = {{
        {m_buttons.info, QStringLiteral("공사정보")},
        {m_buttons.disk, QStringLiteral("디스켓만들기")},
        {m_buttons.check, QStringLiteral("제출 전 검사")},
    }};
    // Two icon buttons at 44 plus spacing, then each text button at its widest line plus 12, never
    // under 44. With spacing 6 and widths 56, 84 and 70, the total is 100 + 74 + 102 + 88 = 364.
    const auto leftWidth = [&](bool twoLines) {
        const QFontMetrics metrics = m_buttons.info->fontMetrics();
        const int spacing = m_topBar->layout()->spacing();
        int width = 2 * (44 + spacing);
        for (const auto& [button, text] : texts) {
            int textWidth = 0;
            for (const QString& line : twoLines ? BrokenCaption(text).split(QLatin1Char('\n')) : QStringList{text})
                textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
            width += std::max(44, textWidth + 12) + spacing;
        }
        return width;
    };
    // The narrowest the tabs can be: every button shown on the widest sheet at its whole width.
    int sheetWidth = 0;
    for (int i = 0; i < m_tabs->count(); ++i)
        sheetWidth = std::max(sheetWidth, m_tabs->widget(i)->layout()->minimumSize().width());
    // The widest sheet's minimum plus 12, never above kTabsWidth.
    m_tabsMinWidth = std::min(kTabsWidth, sheetWidth + 12);
    const int available = m_topBar->width();
    // The choice is measured with one-line captions: if they leave the tabs less than their
    // minimum, all three captions break.
    const bool twoLines = available - leftWidth(false) < m_tabsMinWidth;
    for (const auto& [button, text] : texts)
        button->setText(twoLines ? BrokenCaption(text) : text);
    // Re-set only on change, so a resize does not trigger another layout pass for nothing.
    if (m_tabs->minimumWidth() != m_tabsMinWidth)
        m_tabs->setMinimumWidth(m_tabsMinWidth);
}

QWidget* TFm_BidMain::BuildHeader()
{
    auto* panel = new QFrame(this);
    m_header = panel;
    panel->setObjectName(QStringLiteral("C_Pnl_Header"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setFixedHeight(kHeaderHeight);
    panel->setEnabled(false); // shows, takes no input
    // A disabled panel keeps its text readable.
    QPalette palette = panel->palette();
    // The active text colour is copied into the disabled group, so the disabled panel keeps
    // readable text.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    panel->setPalette(palette);

    // A value label starts kValueX pixels right of its column's caption.
    auto caption = [panel](const char* name, const char* text, int column, int row) {
        MakeLabel(panel, name, QString::fromUtf8(text), kColX[column], kRowY[row], kCaptionWidth);
    };
    auto value = [panel](const char* name, int column, int row, int width) {
        return MakeLabel(panel, name, QString(), kColX[column] + kValueX, kRowY[row], width);
    };
    caption("C_Lbl_DescCaption", "공 사 명:", 0, 0);
    m_desc = value("C_Lbl_Desc", 0, 0, 400);
    // The project type sits at column 2 of row 0, with the part caption 92 pixels further right.
    m_type = MakeLabel(panel, "C_Lbl_Type", QString(), kColX[2], kRowY[0], 90);
    m_part = MakeLabel(panel, "C_Lbl_Part", QString(), kColX[2] + 92, kRowY[0], 400);
    caption("C_Lbl_MtnoCaption", "관리번호:", 0, 1);
    m_mtno = value("C_Lbl_Mtno", 0, 1, 170);
    caption("C_Lbl_CdnoCaption", "코드번호:", 1, 1);
    m_cdno = value("C_Lbl_Cdno", 1, 1, 170);
    caption("C_Lbl_AuthCaption", "수요기관:", 2, 1);
    m_auth = value("C_Lbl_Auth", 2, 1, 420);
    caption("C_Lbl_NameCaption", "담 당 자:", 0, 2);
    m_name = value("C_Lbl_Name", 0, 2, 170);
    caption("C_Lbl_TelCaption", "연 락 처:", 1, 2);
    m_tel = value("C_Lbl_Tel", 1, 2, 170);
    caption("C_Lbl_PathCaption", "자료경로:", 2, 2);
    // The caption lambda returns nothing, so the label is found by its object name; PlaceTotal
    // moves it.
    m_pathCaption = panel->findChild<QLabel*>(QStringLiteral("C_Lbl_PathCaption"));
    m_path = value("C_Lbl_Path", 2, 2, 300);

    // x is 0 for now; PlaceTotal places both total labels from the header's width.
    m_totalCaption = MakeLabel(panel, "C_Lbl_TotalCaption", QStringLiteral("총 공사 금액 : "), 0, kRowY[2], 88);
    m_total = MakeLabel(panel, "C_Lbl_Total", QStringLiteral("0"), 0, kRowY[2], 140);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    panel->installEventFilter(this);
    return panel;
}

// When loading fails, m_data.started is false, so RunShowSequence will do nothing. A negative
// screenWidth means that the primary screen's width is used.
void TFm_BidMain::Create(const StartOptions& options)
{
    if (!LoadProject(options.dataDir))
        return;
    SetInputType(1);
    m_data.visibleRows = VisibleRowsFor(options.screenWidth >= 0 ? options.screenWidth : PrimaryScreenWidth());
}

bool TFm_BidMain::LoadProject(const std::string& dir)
{
    // An exception from OpenBidData is shown as an uncaught error and treated like a refused open,
    // which clears started again.
    m_data.started = true;
    bool opened = false;
    try {
        opened = OpenBidData(m_data, dir);
    } catch (const std::exception& e) {
        ShowUncaughtError(e);
    }
    if (!opened) {
        m_data.started = false;
        return false;
    }
    // Without Bid.MEM the header labels keep what they showed before.
    if (store::FileExistsIn(m_data.dataDir, "Bid.MEM"))
        ReadHeader();
    SetPathText(DataDirectoryText());
    // RunChange's backups go to the newly opened directory.
    m_runBackup.SetDataDirectory(m_data.dataDir);
    SetPartLabel(QString());
    m_data.partCode.clear();
    m_reportSubWork = 1;
    // setCurrentIndex emits currentChanged, so TabChanged runs. With no panel yet, AfterChange
    // returns at once.
    if (m_data.projectType == kProjectSingle)
        m_tabs->setCurrentIndex(kTabNae);
    RememberRecentProject(DataDirectoryText());
    return true;
}

// decodeName undoes the encodeName used when the path was stored.
QString TFm_BidMain::DataDirectoryText() const
{
    return QFile::decodeName(QByteArray::fromStdString(m_data.dataDir));
}

void TFm_BidMain::OpenCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    const QString dir = askProjectFolder ? askProjectFolder() : QString();
    if (!dir.isEmpty())
        OpenProject(dir);
}

void TFm_BidMain::FillRecentMenu()
{
    // Rebuilt each time the menu is about to show, so it reflects the latest saved list.
    m_recentMenu->clear();
    const QStringList recent = RecentProjects();
    for (const QString& dir : recent)
        m_recentMenu->addAction(dir, this, [this, dir] { OpenProject(dir); });
    if (recent.isEmpty())
        m_recentMenu->addAction(QStringLiteral("(없음)"))->setEnabled(false);
}

bool TFm_BidMain::OpenProject(const QString& dir)
{
    if (m_inShowSequence)
        return false; // no command while the data is being checked
    // Normalised the same way as a start argument: absolute, clean, then encoded.
    const std::string target = QFile::encodeName(QDir::cleanPath(QFileInfo(dir).absoluteFilePath())).toStdString();
    const std::string previous = m_data.dataDir;
    // The current table is closed and its panel goes before another project is opened.
    DropPanel();
    if (m_data.table)
        m_data.table->Close();
    // Clears the previous project's total before the new one loads.
    SetTotalAmount("0");
    if (!LoadProject(target)) {
        // The reason has been shown; the project that was open stays.
        if (previous.empty() || !LoadProject(previous))
            return false;
        RunShowSequence();
        return false;
    }
    // The new project is only usable after the show sequence has checked it and built a panel.
    return RunShowSequence();
}

// The grid's shortcut actions are removed before the panel goes. Resetting m_shortcutMenu makes
// the next AttachShortcuts attach them again to the new grid.
void TFm_BidMain::DropPanel()
{
    if (!m_panel)
        return;
    if (m_shortcutMenu)
        for (QAction* a : m_shortcutMenu->actions())
            static_cast<QWidget*>(m_panel->XGrid())->removeAction(a);
    m_shortcutMenu = nullptr;
    delete m_panel;
    m_panel = nullptr;
}

void TFm_BidMain::SetInputType(int inputType)
{
    m_inputType = inputType;
    m_buttons.inputUnit->setVisible(inputType == 1);
    // 1 selects unit-price input; any other value selects the split input.
    m_buttons.inputSplit->setVisible(inputType != 1);
    m_buttons.price->setText(inputType == 1 ? QStringLiteral("단가입력/수정") : QStringLiteral("재노경입력/수정"));
    // Before the bar is visible, its first resize event arranges it instead.
    if (m_topBar->isVisible())
        ArrangeTopBar();
}

void TFm_BidMain::ToggleInputType()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    // Toggles between 1 and 0, the two values set in this code.
    SetInputType(1 - m_inputType);
}

void TFm_BidMain::InputTypeDialog()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    statement::Tfm_BidInputType dialog(m_inputType == 1, this);
    if (dialog.exec() == QDialog::Accepted)
        SetInputType(dialog.SingleChecked() ? 1 : 0);
}

void TFm_BidMain::ProjectInfoDialog()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    // The dialog reads and writes BID.MEM itself. On acceptance only the description label and the
    // stored company name are updated here.
    TFM_BidJungBo dialog(store::ResolvePath(m_data.dataDir, kBidMemName), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetDescription(widgettext::FromCp949(dialog.Saved().desc));
    m_companyName = dialog.Saved().comp;
}

void TFm_BidMain::DiskCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    // The pre-submission check runs first; declining its question stops before any folder is asked
    // for.
    if (!ConfirmSubmissionCheck())
        return;
    const std::string target = askSubmissionFolder ? askSubmissionFolder() : std::string();
    if (target.empty())
        return; // cancelled: nothing copied, the table stays open
    WriteSubmission(m_data, target, m_progress);
    // Afterwards started is set again and the show sequence runs, rebuilding the panel over the
    // table.
    m_data.started = true;
    RunShowSequence();
}

void TFm_BidMain::EnterPrices()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel)
        return;
    if (m_inputType == 1)
        statement::EnterUnitPrice(*m_panel, priceQuestions);
    else
        statement::EnterSplitPrice(*m_panel, priceQuestions);
}

void TFm_BidMain::ReadHeader()
{
    const ProjectHeader h = ReadProjectHeader(store::ResolvePath(m_data.dataDir, kBidMemName));
    SetDescription(widgettext::FromCp949(h.desc));
    m_data.projectType = h.type;
    m_type->setText(h.type == kProjectSingle ? QStringLiteral("[단일공사]") : QStringLiteral("[복합공사]"));
    m_mtno->setText(widgettext::FromCp949(h.mtno));
    m_cdno->setText(widgettext::FromCp949(h.cdno));
    // The full text is kept so that PlaceTotal can elide it again at the header's current width.
    m_authText = widgettext::FromCp949(h.auth);
    ShowElided(m_auth, m_authText, Qt::ElideRight);
    m_name->setText(widgettext::FromCp949(h.name));
    m_tel->setText(widgettext::FromCp949(h.tel));
    // Kept as CP949 bytes for the reports' company name.
    m_companyName = h.comp;
}

void TFm_BidMain::SetPartLabel(const std::string& description)
{
    SetPartLabel(widgettext::FromCp949(description));
}

QString TFm_BidMain::ProjectType() const
{
    return QString::fromStdString(m_data.projectType);
}

QString TFm_BidMain::CurrentPartCode() const
{
    return widgettext::FromCp949(m_data.partCode);
}

void TFm_BidMain::SetCurrentPartCode(const QString& code)
{
    // A code that cannot be encoded becomes an empty part code.
    m_data.partCode = widgettext::ToCp949(code).value_or(std::string());
}

void TFm_BidMain::SetPartLabel(const QString& text)
{
    m_partText = text;
    ShowElided(m_part, m_partText, Qt::ElideRight);
}

void TFm_BidMain::SetItemLabel(const QString& text)
{
    m_itemLabel->setText(text);
}

void TFm_BidMain::SetPositionLabel(const QString& text)
{
    m_positionLabel->setText(text);
}

void TFm_BidMain::SetFooter(const std::array<QString, 8>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QLabel* value = m_footerValues[i];
        value->setText(texts[i]);
        // The width only ever grows: 4 pixels over the text's advance when the text is wider than
        // the current minimum. FitFooter then decides again between one and two rows.
        const int needed = value->fontMetrics().horizontalAdvance(texts[i]) + 4;
        if (needed > value->minimumWidth())
            value->setMinimumWidth(needed);
    }
    FitFooter();
}

void TFm_BidMain::SetFooterVisible(bool visible)
{
    // Changed only when the state differs from what is requested relative to the client.
    if (m_footer->isVisibleTo(m_client) != visible)
        m_footer->setVisible(visible);
}

void TFm_BidMain::SelectTabQuietly(int index)
{
    // m_quietTab makes TabChanged ignore the change. m_lastTab is updated afterwards, so the next
    // real change knows which tab it leaves.
    m_quietTab = true;
    m_tabs->setCurrentIndex(index);
    m_quietTab = false;
    m_lastTab = index;
}

QMenu* TFm_BidMain::ViewMenu(const QString& view)
{
    // "1" maps to the summary tab, "2" to the breakdown tab, and anything else to the detail tab.
    const int tab = view == QLatin1String("1") ? kTabChong : view == QLatin1String("2") ? kTabJib : kTabNae;
    AttachShortcuts(m_viewMenus[static_cast<std::size_t>(tab)]);
    return m_viewMenus[static_cast<std::size_t>(tab)];
}

// The keys of the grid's current menu act while the grid has the focus; those of the other menus
// do not act at all.
void TFm_BidMain::AttachShortcuts(QMenu* menu)
{
    // Nothing to do without a panel, or when this menu is already attached.
    if (!m_panel || m_shortcutMenu == menu)
        return;
    QWidget* grid = static_cast<QWidget*>(m_panel->XGrid());
    if (m_shortcutMenu)
        for (QAction* a : m_shortcutMenu->actions())
            grid->removeAction(a);
    m_shortcutMenu = menu;
    for (QAction* a : menu->actions()) {
        const QKeySequence key = a->shortcut();
        // F3 and F4 stay with the main menu; attaching them to the grid as well would make those
        // keys ambiguous.
        if (key.isEmpty() || key == QKeySequence(Qt::Key_F3) || key == QKeySequence(Qt::Key_F4))
            continue; // the main menu's keys
        // WidgetShortcut limits the key to the grid while it has focus. This changes the action
        // itself, so it keeps that context later.
        a->setShortcutContext(Qt::WidgetShortcut);
        grid->addAction(a);
    }
}

void TFm_BidMain::FindWorkItem()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (m_panel)
        statement::FindWorkItem(*m_panel, findQuestions);
}

void TFm_BidMain::CloseMainWindow()
{
    close();
}

void TFm_BidMain::BeforeLeavingSummary()
{
    // A part code is kept only for a compound project; otherwise it is cleared.
    if (m_data.projectType != kProjectCompound) {
        m_data.partCode.clear();
        return;
    }
    // The summary line under the cursor.
    if (m_panel && m_panel->List().GoToRow(m_panel->CursorRow())) {
        const std::string part = m_data.table->Table().GetString(store::F_PART);
        // The code is the second character of the part field: "T2" gives "2". A field shorter than
        // two characters gives an empty code. If the row cannot be reached, the code is left as it
        // was.
        m_data.partCode = part.size() >= 2 ? part.substr(1, 1) : std::string();
    }
}

void TFm_BidMain::AfterChange(int tab)
{
    if (!m_panel)
        return;
    const QString part = CurrentPartCode();
    switch (tab) {
    case kTabChong:
        // A single project has no summary: the tab quietly moves to the breakdown, that view is
        // shown, and then the warning appears.
        if (m_data.projectType == kProjectSingle) {
            SelectTabQuietly(kTabJib);
            m_panel->ShowView(QStringLiteral("2"), part);
            ShowMessageBox("단일공사에서는 총괄집계작업을 할 수 없습니다.", store::kCaptionWarning, MessageIcon::Warning,
                           MessageButtons::Ok);
        } else {
            m_panel->ShowView(QStringLiteral("1"), part);
        }
        break;
    case kTabJib: {
        statement::WaitCursor wait;
        m_panel->ShowView(QStringLiteral("2"), part);
        break;
    }
    default: {
        statement::WaitCursor wait;
        m_panel->ShowView(QStringLiteral("3"), part);
        break;
    }
    }
}

void TFm_BidMain::TabChanged(int index)
{
    // Changes made by SelectTabQuietly are ignored.
    if (m_quietTab)
        return;
    if (m_inShowSequence) {
        // During the show sequence a click is undone and no view is shown.
        SelectTabQuietly(m_lastTab); // the views wait for the check
        return;
    }
    // The part under the summary's cursor is read before m_lastTab changes, while the summary view
    // is still loaded.
    if (m_lastTab == kTabChong)
        BeforeLeavingSummary();
    m_lastTab = index;
    AfterChange(index);
}

void TFm_BidMain::SelectTabFromMenu(int tab)
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    SelectTabQuietly(tab);
    AfterChange(tab);
}

void TFm_BidMain::CalculateCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel)
        return;
    if (m_tabs->currentIndex() == kTabChong)
        BeforeLeavingSummary();
    // The breakdown filter for the current part is set before the calculation runs.
    m_panel->SetViewFilter(QStringLiteral("2"), CurrentPartCode());
    statement::CalculationResult result;
    const bool ran = RunChange("내역서계산", [&] {
        statement::WaitCursor wait;
        statement::CalculationSettings settings;
        settings.projectType = m_data.projectType;
        settings.partCode = m_data.partCode;
        settings.memPath = store::ResolvePath(m_data.dataDir, kBidMemName);
        settings.beep = [] { QApplication::beep(); };
        result = statement::CalculateStatement(*m_data.table, settings);
    });
    // No open table, or a refused backup: the current view is shown again and nothing else
    // changes.
    if (!ran) {
        AfterChange(m_tabs->currentIndex());
        return;
    }
    if (result.ok) {
        // The total reads 0 while the completion message is up, then shows the new figure.
        SetTotalAmount("0");
        // With no caption of its own, the box gets the default notice caption from DisplayCaption.
        ShowMessageBox(result.message, std::string(), MessageIcon::None, MessageButtons::Ok);
        SetTotalAmount(result.totalLabel);
        m_panel->ReloadRows();
    } else if (!result.error.empty()) {
        ShowMessageBox(result.error, store::kCaptionError, MessageIcon::Error, MessageButtons::Ok);
    }
    AfterChange(m_tabs->currentIndex());
}

void TFm_BidMain::TargetAdjustCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel)
        return;
    if (m_tabs->currentIndex() == kTabChong)
        BeforeLeavingSummary();
    const std::string memPath = store::ResolvePath(m_data.dataDir, kBidMemName);
    store::TOrvTable& table = *m_data.table;
    statement::TargetAdjustDialog dialog(
        table, m_data.projectType, memPath,
        [this](const std::string& label, const std::function<void()>& write) { return RunChange(label, write); },
        this);
    // When set, runTargetAdjust drives the dialog in place of exec; the outcome is read from the
    // dialog either way.
    if (runTargetAdjust)
        runTargetAdjust(dialog);
    else
        dialog.exec();
    if (dialog.result() == QDialog::Accepted && dialog.Result().ok) {
        ShowMessageBox(statement::CompletionText(dialog.Result().total), std::string(), MessageIcon::None,
                       MessageButtons::Ok);
        SetTotalAmount(statement::FormatGroupedWon(dialog.Result().total));
    }
    // The proposal and the calculations moved the table's filter: the view is shown again.
    AfterChange(m_tabs->currentIndex());
}

void TFm_BidMain::SetTotalAmount(const std::string& text)
{
    m_totalFigure = QString::fromStdString(text);
    ShowTotal();
}

void TFm_BidMain::PlaceTotal()
{
    // PlaceTotal handles the total, the data path and the elided labels together, because they
    // share the header's width.
    const int width = m_header->width();
    // The amount is never narrower than its text; a wider one grows to the left.
    const int amountWidth = std::max(140, m_total->sizeHint().width());
    // A 140-pixel amount ends exactly where the constant places it. A wider one keeps the same
    // right edge and grows left: 180 pixels start 40 further left.
    const int amountRight = width - kTotalAmountFromRight + 140;
    const int amountX = amountRight - amountWidth;
    m_total->setGeometry(amountX, m_total->y(), amountWidth, m_total->height());
    // The caption keeps its usual place unless the amount would reach it, and then it moves left
    // to sit just before the amount.
    const int captionX = std::min(width - kTotalCaptionFromRight, amountX - m_totalCaption->width());
    m_totalCaption->move(captionX, m_totalCaption->y());
    // The data path shares the row and ends before the total begins; when that leaves it too
    // little room (a narrow window) it takes a fourth row of its own across the whole header.
    // Either way it is elided in the middle, the whole path in its tooltip.
    const int pathX = kColX[2] + kValueX;
    // pathX is 480 + 66 = 546. A caption at 900 leaves 900 - 8 - 546 = 346 pixels.
    const int roomBeside = captionX - 8 - pathX;
    const int wholePath = m_path->fontMetrics().horizontalAdvance(m_pathText) + 2;
    // The path gets its own row only when the room is less than both its full width and 240. A
    // 150-pixel path with 200 pixels of room stays in the row; a 400-pixel path with the same room
    // moves.
    const bool ownRow = roomBeside < std::min(wholePath, kPathRoomMin);
    if (ownRow) {
        m_pathCaption->move(kColX[0], kPathRowY);
        m_path->setGeometry(kColX[0] + kValueX, kPathRowY, std::max(0, width - 8 - kColX[0] - kValueX),
                            m_path->height());
    } else {
        m_pathCaption->move(kColX[2], kRowY[2]);
        m_path->setGeometry(pathX, kRowY[2], std::max(0, roomBeside), m_path->height());
    }
    const int height = ownRow ? kNarrowHeaderHeight : kHeaderHeight;
    // Set only when it differs. A change resizes the header, which calls PlaceTotal again, and
    // that call finds the height already right.
    if (m_header->height() != height)
        m_header->setFixedHeight(height);
    ShowElided(m_path, m_pathText, Qt::ElideMiddle);
    // The 공사명 up to the project type; the sub-work caption and the 수요기관 up to the right edge.
    m_desc->resize(std::max(0, m_type->x() - 6 - m_desc->x()), m_desc->height());
    ShowElided(m_desc, m_descText, Qt::ElideRight);
    m_part->resize(std::max(0, width - 4 - m_part->x()), m_part->height());
    ShowElided(m_part, m_partText, Qt::ElideRight);
    m_auth->resize(std::max(0, width - 4 - m_auth->x()), m_auth->height());
    ShowElided(m_auth, m_authText, Qt::ElideRight);
}

// The tooltip carries the full text only when it had to be shortened, and is cleared otherwise.
void TFm_BidMain::ShowElided(QLabel* label, const QString& text, Qt::TextElideMode mode)
{
    const QString shown = label->fontMetrics().elidedText(text, mode, label->width());
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

void TFm_BidMain::SetDescription(const QString& text)
{
    m_descText = text;
    ShowElided(m_desc, m_descText, Qt::ElideRight);
}

void TFm_BidMain::SetPathText(const QString& text)
{
    m_pathText = text;
    ShowElided(m_path, m_pathText, Qt::ElideMiddle);
}

bool TFm_BidMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::Resize)
        PlaceTotal();
    if (watched == m_client && event->type() == QEvent::Resize)
        FitFooter();
    if (watched == m_topBar && event->type() == QEvent::Resize)
        ArrangeTopBar();
    // Always passes the event on; resizes are only observed here, never consumed.
    return QMainWindow::eventFilter(watched, event);
}

bool TFm_BidMain::RunShowSequence()
{
    // Nothing to show without a successfully loaded project.
    if (!m_data.started)
        return false;
    bool ok = false;
    {
        // A close asked for while the passes let events through waits until they are done.
        struct Guard {
            // Sets m_inShowSequence for the lifetime of the block and clears it on every exit, an
            // exception included.
            bool& flag;
            explicit Guard(bool& f) : flag(f) { flag = true; }
            ~Guard() { flag = false; }
        } guard(m_inShowSequence);
        // The progress window lets events through: the window's controls take no input until the
        // passes are over, as the table is closed and reopened under them.
        struct Inputs {
            // Disables the menu bar, the top bar (the tabs' parent) and the client area. The
            // destructor enables them again on every way out of the block.
            std::array<QWidget*, 3> widgets;
            explicit Inputs(std::array<QWidget*, 3> w) : widgets(w)
            {
                for (QWidget* x : widgets)
                    x->setEnabled(false);
            }
            ~Inputs()
            {
                for (QWidget* x : widgets)
                    x->setEnabled(true);
            }
        } inputs({menuBar(), m_tabs->parentWidget(), m_client});

        if (SetInit(m_data, m_progress)) {
            m_client->show();
            // The header is disabled again here; it only shows values and takes no input.
            m_header->setEnabled(false);
            setWindowTitle(QString::fromUtf8(kCaption));
            ok = RunStartPasses(m_data, m_progress);
        }
        // Runs whether SetInit or the passes failed, so no progress window is left open.
        m_progress.ProgressEnd();
    }
    // The block has ended, so m_inShowSequence is already false when FailShowSequence calls close,
    // and that close is not deferred.
    if (!ok)
        return FailShowSequence();
    ShowStatementPanel();
    UpdateStaleMarks();
    emit ShowSequenceFinished(true);
    // A close deferred by closeEvent is made now, and it passes through closeEvent's question like
    // any other close.
    if (m_closePending) {
        m_closePending = false;
        close(); // asked for during the check
    }
    return true;
}

bool TFm_BidMain::FailShowSequence()
{
    // Any deferred close is dropped, because the window closes here in any case.
    m_closePending = false;
    ShowMessage(kDataErrorText);
    m_dataFailed = true;
    close();
    emit ShowSequenceFinished(false);
    return false;
}

void TFm_BidMain::ShowStatementPanel()
{
    // A new panel each time; the one of an earlier show goes, so it holds nothing of the table.
    DropPanel();
    // Inserted at index 0 of the client layout, above the footer, and given the stretch.
    m_panel = new statement::TBidPanel(this, m_data.visibleRows, m_client);
    static_cast<QVBoxLayout*>(m_client->layout())->insertWidget(0, m_panel, 1);
    m_panel->SetTable(m_data.table.get());
    m_panel->EnterUnitPrice = [this] { statement::EnterUnitPrice(*m_panel, priceQuestions); };
    m_panel->EnterSplitPrice = [this] { statement::EnterSplitPrice(*m_panel, priceQuestions); };
    // A compound project opens on the summary with part "1"; a single project opens on the details
    // with no part.
    if (m_data.projectType == kProjectCompound) {
        SelectTabQuietly(kTabChong);
        m_panel->ShowView(QStringLiteral("1"), QStringLiteral("1"));
    } else {
        SelectTabQuietly(kTabNae);
        m_panel->ShowView(QStringLiteral("3"), QString());
    }
}

void TFm_BidMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show starts the sequence; later shows, such as after a restore from
    // minimised, do nothing here.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // After the window is on the screen, as the show itself must not be interrupted by the
    // sequence's messages or its closing the window.
    QMetaObject::invokeMethod(this, [this] { RunShowSequence(); }, Qt::QueuedConnection);
}

void TFm_BidMain::closeEvent(QCloseEvent* event)
{
    // A close during the show sequence is deferred through m_closePending and carried out when the
    // sequence ends.
    if (m_inShowSequence) {
        // Carried out once the check is over, not dropped.
        m_closePending = true;
        event->ignore();
        return;
    }
    // Before any project was started, the window closes without asking.
    if (m_data.started && !AskYesNo(kExitQuestion, store::kCaptionConfirm)) {
        event->ignore();
        return;
    }
    m_progress.ProgressEnd();
    if (m_data.table)
        m_data.table->Close();
    event->accept();
}

void TFm_BidMain::ReportCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_data.table || !m_data.table->IsOpen())
        return;
    if (!ConfirmSubmissionCheck())
        return;
    // With printers installed the default one must be usable; without any, reports are printed to
    // a PDF file of the user's choice.
    if (!QPrinterInfo::availablePrinters().isEmpty()) {
        QPrinter printer;
        printer.setPageOrientation(QPageLayout::Portrait);
        if (!printer.isValid()) {
            store::ReportMessage(std::string("프린터가 설정되어 있어야만 새 보고서를 작성/인쇄할 수 있습니다.") + "\r" +
                                     "프린터 Driver설치 후, 프로그램을 재시작해주십시요.",
                                 store::kCaptionWarning, store::MessageIcon::Warning);
            return;
        }
    }
    reports::ReportSetup setup;
    setup.projectType = m_data.projectType;
    setup.subWork = m_reportSubWork;
    setup.dataDir = m_data.dataDir;
    setup.memPath = store::ResolvePath(m_data.dataDir, kBidMemName);
    setup.companyName = m_companyName;
    setup.subWorkCaption = widgettext::ToCp949(m_partText).value_or(std::string());
    setup.bid = m_data.table.get();
    store::TApollo& apollo = m_data.table->Apollo();
    const std::string filter = apollo.Filter();
    // The report dialog works on the whole table without a filter; the saved filter is queried
    // again after the dialog closes.
    apollo.Query("");
    reports::Tfm_BidRpt dialog(setup, this);
    dialog.exec();
    apollo.Query(filter);
}

statement::CheckSettings TFm_BidMain::CheckSettingsOfData() const
{
    statement::CheckSettings settings;
    settings.projectType = m_data.projectType;
    settings.memPath = store::ResolvePath(m_data.dataDir, kBidMemName);
    settings.originalDir = statement::OriginalDirectory(m_data.dataDir);
    return settings;
}

void TFm_BidMain::ShowTotal()
{
    // The total counts as stale when any part is stale or the bid amount is.
    const bool stale = !m_stale.staleParts.empty() || m_stale.bidAmountStale;
    m_total->setText(stale ? m_totalFigure + QStringLiteral(" (재계산 필요)") : m_totalFigure);
    m_total->setStyleSheet(stale ? QStringLiteral("color: red") : QString());
    PlaceTotal();
}

void TFm_BidMain::UpdateStaleMarks()
{
    if (!m_data.table || !m_data.table->IsOpen())
        return;
    {
        statement::WaitCursor wait;
        // Scoped so the filter is back before the status and the panel are refreshed.
        const KeepFilter keep(*m_data.table);
        m_stale = statement::CheckStaleAmounts(*m_data.table, CheckSettingsOfData());
    }
    QStringList parts;
    for (const std::string& part : m_stale.staleParts)
        parts << QString::fromStdString(part);
    QString status;
    // Stale parts are listed by name; the bid amount is named only when no part is stale.
    if (!parts.isEmpty())
        status = QStringLiteral("내역서계산(F3) 필요: ") + parts.join(QStringLiteral(", "));
    else if (m_stale.bidAmountStale)
        status = QStringLiteral("내역서계산(F3) 필요: 입찰금액");
    m_staleStatus->setText(status);
    ShowTotal();
    if (m_panel) {
        m_panel->SetStaleParts(m_stale.staleParts);
        m_panel->ReloadRows(); // the check read the table under other filters
    }
}

bool TFm_BidMain::RunChange(const std::string& label, const std::function<void()>& step)
{
    if (!m_data.table || !m_data.table->IsOpen())
        return false;
    std::string error;
    // The backup is ensured before anything changes; if it is refused, the step never runs.
    if (!m_runBackup.Ensure(error)) {
        ShowMessageBox(statement::BackupRefusedText(error), store::kCaptionError, MessageIcon::Error);
        return false;
    }
    try {
        // Record runs the step and keeps what undo needs. On an exception the actions and stale
        // marks are refreshed and the exception is passed on.
        m_history.Record(*m_data.table, store::ResolvePath(m_data.dataDir, kBidMemName), label, step);
    } catch (...) {
        UpdateUndoActions();
        UpdateStaleMarks();
        throw;
    }
    UpdateUndoActions();
    UpdateStaleMarks();
    return true;
}

void TFm_BidMain::UpdateUndoActions()
{
    m_undoAction->setEnabled(m_history.CanUndo());
    m_redoAction->setEnabled(m_history.CanRedo());
    m_undoAction->setStatusTip(QString::fromStdString(m_history.UndoLabel()));
    m_redoAction->setStatusTip(QString::fromStdString(m_history.RedoLabel()));
}

void TFm_BidMain::UndoCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel || !m_data.table || !m_data.table->IsOpen() || !m_history.CanUndo())
        return;
    const std::string memPath = store::ResolvePath(m_data.dataDir, kBidMemName);
    std::string error;
    if (!m_history.Undo(*m_data.table, memPath, error))
        ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
    // The total is read back from BID.MEM, which the undo may have changed; this runs even when
    // the undo reported an error.
    SetTotalAmount(TotalOfMem(memPath));
    UpdateUndoActions();
    UpdateStaleMarks();
}

void TFm_BidMain::RedoCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel || !m_data.table || !m_data.table->IsOpen() || !m_history.CanRedo())
        return;
    const std::string memPath = store::ResolvePath(m_data.dataDir, kBidMemName);
    std::string error;
    if (!m_history.Redo(*m_data.table, memPath, error))
        ShowMessageBox(error, store::kCaptionError, MessageIcon::Error);
    SetTotalAmount(TotalOfMem(memPath));
    UpdateUndoActions();
    UpdateStaleMarks();
}

bool TFm_BidMain::ConfirmSubmissionCheck()
{
    // With no open table there is nothing to check, and the caller goes on.
    if (!m_data.table || !m_data.table->IsOpen())
        return true;
    statement::CheckReport report;
    {
        statement::WaitCursor wait;
        const KeepFilter keep(*m_data.table);
        report = statement::CheckSubmission(*m_data.table, CheckSettingsOfData());
    }
    if (m_panel)
        m_panel->ReloadRows();
    if (report.findings.empty())
        return true;
    // For 3 findings the question names 3 cases; No is the default, so Enter does not go on by
    // mistake.
    return AskYesNoDefaultNo("제출 전 검사에서 " + std::to_string(report.findings.size()) +
                                 "건을 찾았습니다.\r그래도 계속하겠습니까?",
                             store::kCaptionConfirm);
}

void TFm_BidMain::SubmissionCheckCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_panel || !m_data.table || !m_data.table->IsOpen())
        return;
    statement::CheckReport report;
    {
        statement::WaitCursor wait;
        const KeepFilter keep(*m_data.table);
        report = statement::CheckSubmission(*m_data.table, CheckSettingsOfData());
    }
    m_panel->ReloadRows();
    // goToLine lets the list jump the grid to a finding's line. runCheckList, when set, drives the
    // dialog in place of exec.
    TFm_CheckList dialog(report, this);
    dialog.startDirectory = DataDirectoryText();
    dialog.goToLine = [this](const statement::Finding& f) { GoToFinding(f); };
    if (runCheckList)
        runCheckList(dialog);
    else
        dialog.exec();
}

void TFm_BidMain::GoToFinding(const statement::Finding& finding)
{
    // A record number of 0 has no line to go to.
    if (!m_panel || finding.recno == 0)
        return;
    // A part starting with 'T' is shown in the summary. Any other part selects the details: "A2"
    // gives part code "2", and a single project or a part shorter than two characters gives none.
    if (!finding.part.empty() && finding.part.front() == 'T') {
        SelectTabQuietly(kTabChong);
        m_panel->ShowView(QStringLiteral("1"), CurrentPartCode());
    } else {
        m_data.partCode = m_data.projectType == kProjectSingle || finding.part.size() < 2 ? std::string()
                                                                                          : finding.part.substr(1);
        SelectTabQuietly(kTabNae);
        m_panel->ShowView(QStringLiteral("3"), CurrentPartCode());
    }
    m_panel->ShowFromRecord(finding.recno);
    static_cast<QWidget*>(m_panel->XGrid())->setFocus();
}

void TFm_BidMain::RestoreCommand()
{
    if (m_inShowSequence)
        return; // no command while the data is being checked
    if (!m_data.table)
        return;
    const std::vector<statement::BackupEntry> backups = statement::ListBackups(m_data.dataDir);
    if (backups.empty()) {
        ShowMessageBox("복원할 백업이 없습니다.", store::kCaptionNotice, MessageIcon::Information);
        return;
    }
    int chosen = -1;
    if (chooseBackup) {
        chosen = chooseBackup(backups);
    } else {
        TFm_BackupList dialog(backups, this);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.Chosen();
    }
    // Anything outside the list, including -1 for cancel, leaves the data untouched.
    if (chosen < 0 || chosen >= static_cast<int>(backups.size()))
        return;
    const statement::BackupEntry& backup = backups[static_cast<std::size_t>(chosen)];
    std::string error;
    // The present state first, so that the restore itself can be taken back.
    if (!statement::TakeBackup(m_data.dataDir, error, 0, backup.name)) {
        ShowMessageBox(statement::BackupRefusedText(error), store::kCaptionError, MessageIcon::Error);
        return;
    }
    if (m_data.table->IsOpen())
        m_data.table->Close();
    const bool restored = statement::RestoreBackup(m_data.dataDir, backup, error);
    // The history is cleared whether or not the restore succeeded, because its steps describe data
    // that may no longer be there.
    m_history.Clear();
    UpdateUndoActions();
    if (!restored)
        ShowMessageBox("백업을 복원할 수 없습니다.\r" + error, store::kCaptionError, MessageIcon::Error);
    // The total is read from the BID.MEM now on disk, and the show sequence then reopens and
    // checks the table.
    m_totalFigure = QString::fromStdString(TotalOfMem(store::ResolvePath(m_data.dataDir, kBidMemName)));
    m_data.started = true;
    RunShowSequence();
}

} // namespace app
