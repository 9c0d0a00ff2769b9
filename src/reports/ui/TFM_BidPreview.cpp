/*
 * A preview dialog that shows one report page at a time in a scroll area, with a tool bar for
 * zoom, page moves, the print range, the page number start and the copies. Each move goes through
 * GoToPage, which clamps the page into m_pages, asks the drawPage callback for that page and hands
 * it to the PagePaintBox through Repaint; the box paints it with PaintReportPage at the current
 * zoom. SetUpTable or SetUpCover must run before the dialog is shown, because showEvent moves to
 * the page they chose. The print button clamps and records the range, sets m_printRequested and
 * accepts the dialog; the dialog itself prints nothing.
 */
#include "reports/ui/TFM_BidPreview.h"

#include "grid/TNumberEdit.h"
#include "reports/ui/PageDrawing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {
namespace {

// SP_CustomBase stands for no standard icon, so ThemedButton can set its own. NoFocus keeps the
// keyboard focus in the edits when a button is clicked.
QToolButton* Button(QWidget* parent, QLayout* layout, QStyle::StandardPixmap icon, const char* hint)
{
    auto* b = new QToolButton(parent);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    b->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(b);
    return b;
}

enum class Glyph { Print, ZoomIn, ZoomOut, Fit, Width };

// A drawn stand-in for a theme icon, for desktops without an icon theme: a printer, or a
// magnifier with +, −, a page or a double arrow.
QIcon DrawnIcon(Glyph glyph, const QPalette& palette)
{
    // The pen takes the palette's window text colour, so the drawn icon follows a light or dark
    // theme.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette.color(QPalette::WindowText), 2.5);
    p.setPen(pen);
    if (glyph == Glyph::Print) {
        p.drawRect(QRectF(9, 3, 14, 9));                 // paper in
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);  // body
        // Filled white so the outgoing paper covers the lower edge of the printer body drawn
        // before it.
        p.fillRect(QRectF(9, 20, 14, 9), Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));                // paper out
        return QIcon(pixmap);
    }
    // Lens and handle are shared by every glyph but the printer; the handle is drawn thicker, at
    // 4.
    p.drawEllipse(QRectF(3, 3, 18, 18));
    pen.setWidth(4);
    p.setPen(pen);
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    pen.setWidthF(2.5);
    p.setPen(pen);
    switch (glyph) {
    case Glyph::ZoomIn:
        p.drawLine(QPointF(12, 7), QPointF(12, 17));
        // The zoom-in case draws the vertical bar and falls into the horizontal one, making a
        // plus; zoom-out draws only the horizontal bar, a minus.
        Q_FALLTHROUGH();
    case Glyph::ZoomOut:
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        break;
    case Glyph::Fit:
        p.drawRect(QRectF(8.5, 7, 7, 10));
        break;
    // Reached by Width: a horizontal line with an arrowhead at each end.
    default:
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        p.drawLine(QPointF(7, 12), QPointF(10, 9));
        p.drawLine(QPointF(7, 12), QPointF(10, 15));
        p.drawLine(QPointF(17, 12), QPointF(14, 9));
        p.drawLine(QPointF(17, 12), QPointF(14, 15));
        break;
    }
    return QIcon(pixmap);
}

// The desktop's icon of that name, or the drawn one where the desktop has no icon theme.
QToolButton* ThemedButton(QWidget* parent, QLayout* layout, const char* themeName, Glyph glyph, const char* hint)
{
    // When the theme has no icon of that name, QIcon::fromTheme gives a null icon and the drawn
    // glyph is used.
    QToolButton* b = Button(parent, layout, QStyle::SP_CustomBase, hint);
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(themeName));
    b->setIcon(icon.isNull() ? DrawnIcon(glyph, parent->palette()) : icon);
    return b;
}

grid::TNumberEdit* NumberEdit(QWidget* parent, QLayout* layout, int min, int max, int maxLength)
{
    auto* e = new grid::TNumberEdit(parent);
    e->SetDigits(0);
    e->SetMin(min);
    e->SetMax(max);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    // The width fits five digits plus 12 pixels, whatever the edit's maximum length.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    layout->addWidget(e);
    return e;
}

// The number in an edit's text; false when it is not a whole number.
bool EditNumber(const QLineEdit* edit, int& value)
{
    bool ok = false;
    // Blanks around the number are accepted; empty or non-numeric text makes toInt fail, giving
    // false and a value of 0.
    value = edit->text().trimmed().toInt(&ok);
    return ok;
}

} // namespace

void PagePaintBox::Show(const ReportPage* page, PageSize picture, int zoom)
{
    m_page = page;
    m_picture = picture;
    m_zoom = zoom;
    // At 100 % the box is exactly the picture size; any other zoom sizes it through Zoomed.
    if (zoom == 100)
        setFixedSize(picture.width, picture.height);
    else
        setFixedSize(Zoomed(picture.width, zoom), Zoomed(picture.height, zoom));
    update();
}

void PagePaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_page)
        return;
    // Antialiasing is only needed when the picture is scaled; at 100 % one window unit is one
    // pixel.
    painter.setRenderHint(QPainter::Antialiasing, m_zoom != 100);
    painter.setWindow(0, 0, m_picture.width, m_picture.height);
    // Unscaled at 100 %, otherwise stretched into (10, 10) to the zoomed size.
    if (m_zoom == 100)
        painter.setViewport(0, 0, m_picture.width, m_picture.height);
    else
        painter.setViewport(10, 10, width() - 10, height() - 10);
    PaintReportPage(painter, *m_page);
}

TFM_BidPreview::TFM_BidPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFM_BidPreview"));
    setWindowTitle(QStringLiteral("미리보기"));
    // The dialog is not deleted when it closes, so its fields stay readable after it has closed.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    closeButton = Button(this, bar, QStyle::SP_DialogCloseButton, nullptr);
    printButton = ThemedButton(this, bar, "document-print", Glyph::Print, "인쇄");
    fitButton = ThemedButton(this, bar, "zoom-fit-best", Glyph::Fit, "한눈에 보이게");
    widthButton = ThemedButton(this, bar, "zoom-fit-width", Glyph::Width, "넓이에 맞게");
    zoomInButton = ThemedButton(this, bar, "zoom-in", Glyph::ZoomIn, "확대");
    zoomOutButton = ThemedButton(this, bar, "zoom-out", Glyph::ZoomOut, "축소");
    firstButton = Button(this, bar, QStyle::SP_MediaSkipBackward, "첫Page");
    priorButton = Button(this, bar, QStyle::SP_MediaSeekBackward, "이전Page");
    nextButton = Button(this, bar, QStyle::SP_MediaSeekForward, "다음Page");
    lastButton = Button(this, bar, QStyle::SP_MediaSkipForward, "끝Page");
    bar->addWidget(new QLabel(QStringLiteral("인쇄범위"), this));
    fromEdit = NumberEdit(this, bar, 1, 9999, 4);
    bar->addWidget(new QLabel(QStringLiteral("∼"), this));
    toEdit = NumberEdit(this, bar, 1, 9999, 4);
    bar->addWidget(new QLabel(QStringLiteral("이동"), this));
    // The go-to edit accepts 0, but GoToPage clamps whatever it gets into the page range.
    goToEdit = NumberEdit(this, bar, 0, 9999, 4);
    pageNumberLabel = new QLabel(this);
    bar->addWidget(pageNumberLabel);
    pageNumberEdit = NumberEdit(this, bar, 0, 9999, 4);
    bar->addWidget(new QLabel(QStringLiteral("인쇄매수"), this));
    copiesEdit = NumberEdit(this, bar, 1, 99, 2);
    copiesEdit->setText(QStringLiteral("1"));
    bar->addStretch();

    scrollBox = new QScrollArea(this);
    scrollBox->setAlignment(Qt::AlignCenter);
    paintBox = new PagePaintBox;
    scrollBox->setWidget(paintBox);
    outer->addWidget(scrollBox, 1);
    // Filtering both the viewport and the paint box lets a left-drag anywhere in the scroll area
    // scroll the page.
    scrollBox->viewport()->installEventFilter(this);
    paintBox->installEventFilter(this);

    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("페이지:"), this));
    currentLabel = new QLabel(this);
    totalLabel = new QLabel(this);
    status->addWidget(currentLabel);
    status->addWidget(totalLabel);
    status->addStretch();
    outer->addLayout(status);

    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(printButton, &QToolButton::clicked, this, &TFM_BidPreview::PrintCommand);
    connect(fitButton, &QToolButton::clicked, this, &TFM_BidPreview::FitCommand);
    connect(widthButton, &QToolButton::clicked, this, &TFM_BidPreview::WidthCommand);
    connect(zoomInButton, &QToolButton::clicked, this, &TFM_BidPreview::ZoomInCommand);
    connect(zoomOutButton, &QToolButton::clicked, this, &TFM_BidPreview::ZoomOutCommand);
    // These moves pass unclamped numbers; GoToPage clamps them, so Prior on the first page stays
    // on it.
    connect(firstButton, &QToolButton::clicked, this, [this] { GoToPage(m_pages.first); });
    connect(priorButton, &QToolButton::clicked, this, [this] { GoToPage(m_current - 1); });
    connect(nextButton, &QToolButton::clicked, this, [this] { GoToPage(m_current + 1); });
    connect(lastButton, &QToolButton::clicked, this, [this] { GoToPage(m_pages.last); });
    // textEdited fires only on typing, not on setText, so the text GoToPage writes back does not
    // call it again.
    connect(goToEdit, &QLineEdit::textEdited, this, &TFM_BidPreview::GoToEdited);
    // The range edits are clamped only when editing ends, not on each keystroke.
    connect(fromEdit, &QLineEdit::editingFinished, this, [this] { RangeEdited(fromEdit); });
    connect(toEdit, &QLineEdit::editingFinished, this, [this] { RangeEdited(toEdit); });
    // The edits are filtered for Return, Enter, Home and End.
    for (grid::TNumberEdit* e : {fromEdit, toEdit, goToEdit, pageNumberEdit, copiesEdit})
        e->installEventFilter(this);

    // The window sees these keys before its controls.
    const std::pair<int, std::function<void()>> keys[] = {
        {Qt::Key_PageDown, [this] { GoToPage(m_current + 1); }},
        {Qt::Key_PageUp, [this] { GoToPage(m_current - 1); }},
        {Qt::Key_Home, [this] { GoToPage(m_pages.first); }},
        {Qt::Key_End, [this] { GoToPage(m_pages.last); }},
    };
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // A window shortcut fires while any widget of this window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    }

    // This size, the screen less 30 pixels, is the size the window takes when it is restored from
    // maximized.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        setGeometry(0, 0, area.width() - 30, area.height() - 30);
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

TFM_BidPreview::~TFM_BidPreview() = default;

void TFM_BidPreview::SetUpTable(int firstPage, int lastPage, int pageToShow)
{
    // m_current is the clamped page, while goToEdit keeps pageToShow as given until showEvent's
    // GoToPage rewrites it.
    m_pages = SetUpPages(firstPage, lastPage);
    fromEdit->setText(QString::number(m_pages.first));
    toEdit->setText(QString::number(m_pages.last));
    goToEdit->setText(QString::number(pageToShow));
    currentLabel->setText(QString::number(m_pages.first));
    totalLabel->setText(QStringLiteral("/ ") + QString::number(m_pages.last));
    pageNumberLabel->setText(QStringLiteral("시작번호") + QString::number(m_pages.first));
    m_current = ClampPage(m_pages, pageToShow);
}

void TFM_BidPreview::SetUpCover()
{
    // The cover is a single page, 1 to 1.
    SetUpTable(1, 1, 1);
    pageNumberLabel->setText(QStringLiteral("Page 시작:") + QString::number(m_pages.first));
}

void TFM_BidPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset on each showing, so a print request from an earlier showing does not carry over.
    m_printRequested = false;
    SetButtons(m_current);
    GoToPage(m_current);
}

void TFM_BidPreview::Repaint()
{
    // The zoom buttons are disabled at their limits.
    zoomInButton->setEnabled(m_zoom != kZoomMax);
    zoomOutButton->setEnabled(m_zoom != kZoomMin);
    // Until drawPage has produced a page, the box paints only its background.
    paintBox->Show(m_hasPage ? &m_page : nullptr, picture, m_zoom);
}

void TFM_BidPreview::ZoomInCommand()
{
    m_zoom = ZoomIn(m_zoom);
    Repaint();
}

void TFM_BidPreview::ZoomOutCommand()
{
    m_zoom = ZoomOut(m_zoom);
    Repaint();
}

void TFM_BidPreview::FitCommand()
{
    // The fitting zoom depends on the page orientation.
    m_zoom = FitZoom(landscape);
    Repaint();
}

void TFM_BidPreview::WidthCommand()
{
    m_zoom = kWidthZoom;
    Repaint();
    // After fitting the width, the view returns to the top-left of the page.
    scrollBox->horizontalScrollBar()->setValue(0);
    scrollBox->verticalScrollBar()->setValue(0);
}

void TFM_BidPreview::SetButtons(int page)
{
    // First and Prior share the back state; Next and Last share the forward state.
    const PageButtons buttons = ButtonsAt(m_pages, page);
    firstButton->setEnabled(buttons.back);
    priorButton->setEnabled(buttons.back);
    nextButton->setEnabled(buttons.forward);
    lastButton->setEnabled(buttons.forward);
}

void TFM_BidPreview::GoToPage(int page)
{
    m_current = ClampPage(m_pages, page);
    const QString text = QString::number(m_current);
    // Rewritten only when the text differs, so typing in goToEdit is not disturbed. With pages 1
    // to 5, typing 9 clamps to 5 and the edit shows 5.
    if (goToEdit->text() != text)
        goToEdit->setText(text);
    SetButtons(m_current);
    currentLabel->setText(text);
    // drawPage runs on every move, even to the same page; its result is stored in m_page, whose
    // address the paint box keeps.
    if (drawPage) {
        m_page = drawPage(m_current);
        m_hasPage = true;
    }
    Repaint();
}

void TFM_BidPreview::GoToEdited()
{
    int page = 0;
    // Text that is not a whole number, such as an erased edit, leaves the page unchanged.
    if (EditNumber(goToEdit, page))
        GoToPage(page);
}

void TFM_BidPreview::RangeEdited(grid::TNumberEdit* edit)
{
    int page = 0;
    // With pages 1 to 5, an 8 becomes 5; text that is not a number is left as typed.
    if (EditNumber(edit, page))
        edit->setText(QString::number(ClampPage(m_pages, page)));
}

void TFM_BidPreview::PrintCommand()
{
    // Both edits are clamped first, so the recorded range lies within the pages.
    RangeEdited(fromEdit);
    RangeEdited(toEdit);
    m_printRequested = true;
    EditNumber(fromEdit, m_rangeFirst);
    EditNumber(toEdit, m_rangeLast);
    accept();
}

void TFM_BidPreview::Drag(const QPoint& pos)
{
    QScrollBar* v = scrollBox->verticalScrollBar();
    QScrollBar* h = scrollBox->horizontalScrollBar();
    // Each move beyond a 10-pixel dead zone from the press point scrolls 20 against the drag.
    // Pressing at y=100 and moving to 115 lowers the vertical value by 20; the press point is not
    // updated, so every further move scrolls another 20.
    if (pos.y() > m_dragPoint.y() + 10)
        v->setValue(v->value() - 20);
    else if (pos.y() < m_dragPoint.y() - 10)
        v->setValue(v->value() + 20);
    if (pos.x() > m_dragPoint.x() + 10)
        h->setValue(h->value() - 20);
    else if (pos.x() < m_dragPoint.x() - 10)
        h->setValue(h->value() + 20);
}

bool TFM_BidPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == paintBox || watched == scrollBox->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Both press and release record the point, which Drag measures from.
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                m_dragPoint = mouse->globalPosition().toPoint();
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() & Qt::LeftButton)
                Drag(mouse->globalPosition().toPoint());
            break;
        }
        default:
            break;
        }
        // Mouse events are never consumed here.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // In the edits, Return and Enter move the focus to the next control, as Tab does.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // The edits of the tool bar would take Home and End for their cursor; in this window they
        // go to the first and the last page wherever the focus is.
        if ((key == Qt::Key_Home || key == Qt::Key_End) && !(press->modifiers() & ~Qt::KeypadModifier)) {
            // Any modifier other than the keypad's, such as Shift+Home, leaves the key to the
            // edit.
            GoToPage(key == Qt::Key_Home ? m_pages.first : m_pages.last);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace reports
