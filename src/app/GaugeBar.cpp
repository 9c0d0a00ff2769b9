/*
 * Draws the progress gauge: SetGauge keeps a copy and repaints only when the percentage or the
 * filled pixels change, and paintEvent draws a blue bar of FilledWidth pixels inside a grey frame.
 */
#include "app/GaugeBar.h"

#include <QPainter>

#include <algorithm>

namespace app {

GaugeBar::GaugeBar(QWidget* parent) : QWidget(parent) {}

void GaugeBar::SetGauge(const ProgressGauge& gauge)
{
    // A pass sets the gauge once per line: repaint only when the picture changes.
    const bool changed = gauge.PercentDone() != m_gauge.PercentDone() || FilledWidth(gauge) != FilledWidth(m_gauge);
    m_gauge = gauge;
    setEnabled(gauge.Enabled());
    if (changed)
        update();
}

int GaugeBar::FilledWidth(const ProgressGauge& gauge) const
{
    const int inside = std::max(0, width() - 2);
    // Multiplied in 64 bits so width times position cannot overflow; a 202-pixel widget (200
    // inside) at 3 of 8 fills 75 pixels, and a maximum of zero fills none.
    return gauge.Maximum() > 0 ? static_cast<int>(static_cast<long long>(inside) * gauge.Position() / gauge.Maximum()) : 0;
}

QString GaugeBar::Text() const
{
    return QStringLiteral("%1%").arg(m_gauge.PercentDone());
}

void GaugeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int filled = FilledWidth(m_gauge);
    const QRect bar(inside.left(), inside.top(), filled, inside.height());

    painter.fillRect(inside, Qt::white);
    painter.fillRect(bar, QColor(0, 0, 255));
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(frame);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text is drawn twice under two clips, black beside the bar and white over it, so a digit
    // crossing the edge changes colour there.
    painter.setClipRect(inside.adjusted(filled, 0, 0, 0));
    painter.drawText(inside, Qt::AlignCenter, Text());
    painter.setPen(Qt::white);
    painter.setClipRect(bar);
    painter.drawText(inside, Qt::AlignCenter, Text());
}

} // namespace app
