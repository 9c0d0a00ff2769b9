#include "app/TFm_BidMain.h"

#include "app/MessageLayer.h"
#include "app/model/DataCheck.h"
#include "app/model/StartPasses.h"
#include "app/model/StartUp.h"
#include "store/Cp949.h"
#include "store/FilePath.h"
#include "store/MessageSink.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

constexpr const char* kDesignCaption = "전산내역입찰(BID/4.12)";
constexpr const char* kCaption = "전산내역입찰(BID)";
constexpr const char* kExitQuestion = "DAV-UZI 시스템을 종료하겠습니까?";
constexpr const char* kDataError = "데이타 정보 Error ";

// Header rows and columns, in pixels.
constexpr int kRowY[] = {6, 25, 44};
constexpr int kRowHeight = 17;
constexpr int kColX[] = {8, 244, 480};
constexpr int kCaptionWidth = 64;
constexpr int kValueX = 66; // from the column's left edge
constexpr int kHeaderHeight = 66;

// CP949 bytes of the data files to the text of a widget.
QString Shown(const std::string& cp949Bytes)
{
    return QString::fromStdString(cp949::ToUtf8Lossy(cp949Bytes));
}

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

QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setGeometry(x, y, width, kRowHeight);
    label->setTextFormat(Qt::PlainText);
    return label;
}

int PrimaryScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace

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
    layout->addWidget(m_client, 1);
    layout->addStretch(0);
    setCentralWidget(central);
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
    for (QToolButton* b : {m_buttons.exit, m_buttons.report, m_buttons.info, m_buttons.disk}) {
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
    const Page pages[] = {{"C_Tsh_Chong", "총괄집계"}, {"C_Tsh_Jib", "공사집계"}, {"C_Tsh_Nae", "공사내역"}};
    QWidget* sheets[3] = {};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new QWidget(m_tabs);
        sheets[i]->setObjectName(QString::fromLatin1(pages[i].name));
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
        b->parentWidget()->layout()->addWidget(b);
    }
    for (QWidget* sheet : sheets)
        static_cast<QHBoxLayout*>(sheet->layout())->addStretch(1);
    m_tabs->setFixedSize(560, 64);
    row->addWidget(m_tabs);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return bar;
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
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    panel->setPalette(palette);

    auto caption = [panel](const char* name, const char* text, int column, int row) {
        MakeLabel(panel, name, QString::fromUtf8(text), kColX[column], kRowY[row], kCaptionWidth);
    };
    auto value = [panel](const char* name, int column, int row, int width) {
        return MakeLabel(panel, name, QString(), kColX[column] + kValueX, kRowY[row], width);
    };
    caption("C_Lbl_DescCaption", "공 사 명:", 0, 0);
    m_desc = value("C_Lbl_Desc", 0, 0, 400);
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
    m_path = value("C_Lbl_Path", 2, 2, 300);

    m_totalCaption = MakeLabel(panel, "C_Lbl_TotalCaption", QStringLiteral("총 공사 금액 : "), 0, kRowY[2], 88);
    m_total = MakeLabel(panel, "C_Lbl_Total", QStringLiteral("0"), 0, kRowY[2], 140);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);
    panel->installEventFilter(this);
    return panel;
}

void TFm_BidMain::Create(const StartOptions& options)
{
    m_data.started = true;
    bool opened = false;
    try {
        opened = OpenBidData(m_data, options.dataDir);
    } catch (const std::exception& e) {
        ShowUncaughtError(e);
    }
    if (!opened) {
        m_data.started = false;
        return;
    }
    SetInputType(1);
    m_data.visibleRows = VisibleRowsFor(options.screenWidth >= 0 ? options.screenWidth : PrimaryScreenWidth());
    if (store::FileExistsIn(m_data.dataDir, "Bid.MEM"))
        ReadHeader();
    m_path->setText(QFile::decodeName(QByteArray::fromStdString(m_data.dataDir)));
    m_part->clear();
    if (m_data.projectType == kProjectSingle)
        m_tabs->setCurrentIndex(kTabNae);
}

void TFm_BidMain::SetInputType(int inputType)
{
    m_inputType = inputType;
    m_buttons.inputUnit->setVisible(inputType == 1);
    m_buttons.inputSplit->setVisible(inputType != 1);
    m_buttons.price->setText(QStringLiteral("단가입력/수정"));
}

void TFm_BidMain::ReadHeader()
{
    const ProjectHeader h = ReadProjectHeader(store::ResolvePath(m_data.dataDir, kBidMemName));
    m_desc->setText(Shown(h.desc));
    m_data.projectType = h.type;
    m_type->setText(h.type == kProjectSingle ? QStringLiteral("[단일공사]") : QStringLiteral("[복합공사]"));
    m_mtno->setText(Shown(h.mtno));
    m_cdno->setText(Shown(h.cdno));
    m_auth->setText(Shown(h.auth));
    m_name->setText(Shown(h.name));
    m_tel->setText(Shown(h.tel));
    m_companyName = h.comp;
}

void TFm_BidMain::SetPartLabel(const std::string& description)
{
    m_part->setText(Shown(description));
}

void TFm_BidMain::SetTotalAmount(const std::string& text)
{
    m_total->setText(QString::fromStdString(text));
}

void TFm_BidMain::PlaceTotal()
{
    const int width = m_header->width();
    m_totalCaption->move(width - kTotalCaptionFromRight, m_totalCaption->y());
    m_total->move(width - kTotalAmountFromRight, m_total->y());
    // The data path shares the row: it ends before the total begins.
    m_path->resize(std::max(0, width - kTotalCaptionFromRight - 8 - m_path->x()), m_path->height());
}

bool TFm_BidMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_header && event->type() == QEvent::Resize)
        PlaceTotal();
    return QMainWindow::eventFilter(watched, event);
}

bool TFm_BidMain::RunShowSequence()
{
    if (!m_data.started)
        return false;
    bool ok = false;
    {
        // A close asked for while the passes let events through waits until they are done.
        struct Guard {
            bool& flag;
            explicit Guard(bool& f) : flag(f) { flag = true; }
            ~Guard() { flag = false; }
        } guard(m_inShowSequence);

        if (SetInit(m_data, m_progress)) {
            m_client->show();
            m_header->setEnabled(false);
            setWindowTitle(QString::fromUtf8(kCaption));
            ok = RunStartPasses(m_data, m_progress);
        }
        m_progress.ProgressEnd();
    }
    if (!ok)
        return FailShowSequence();
    ShowStatementPanel();
    emit ShowSequenceFinished(true);
    return true;
}

bool TFm_BidMain::FailShowSequence()
{
    ShowMessage(kDataError);
    close();
    emit ShowSequenceFinished(false);
    return false;
}

void TFm_BidMain::ShowStatementPanel() {}

void TFm_BidMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    // After the window is on the screen, as the show itself must not be interrupted by the
    // sequence's messages or its closing the window.
    QMetaObject::invokeMethod(this, [this] { RunShowSequence(); }, Qt::QueuedConnection);
}

void TFm_BidMain::closeEvent(QCloseEvent* event)
{
    if (m_inShowSequence || (m_data.started && !AskYesNo(kExitQuestion, store::kCaptionConfirm))) {
        event->ignore();
        return;
    }
    m_progress.ProgressEnd();
    if (m_data.table)
        m_data.table->Close();
    event->accept();
}

} // namespace app
