/*
 * A small frameless, always-on-top tool window shows a heading label above a gauge. ShowState
 * updates both, and CenterOnScreen places the window. The size is fixed at kWidth by kHeight; the
 * heading takes 19 pixels and the gauge the remaining 20.
 */
#include "app/TFm_Progress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace app {

TFm_Progress::TFm_Progress(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_head(new QLabel(this)),
      m_gauge(new GaugeBar(this))
{
    setObjectName(QStringLiteral("Fm_Progress"));
    setWindowTitle(QStringLiteral("진행"));
    setFixedSize(kWidth, kHeight);

    m_head->setObjectName(QStringLiteral("C_Pnl_Head"));
    m_head->setAlignment(Qt::AlignCenter);
    m_head->setFixedHeight(19);
    m_head->setStyleSheet(QStringLiteral("QLabel { background: #000080; color: white; font-weight: bold; }"));

    m_gauge->setObjectName(QStringLiteral("C_Gag_Progress"));
    m_gauge->setFixedHeight(kHeight - 19);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_head);
    layout->addWidget(m_gauge);
    // The window starts with a default gauge state and an empty heading until the first update.
    ShowState(ProgressGauge{}, QString());
}

void TFm_Progress::ShowState(const ProgressGauge& gauge, const QString& heading)
{
    m_head->setText(heading);
    m_gauge->SetGauge(gauge);
}

void TFm_Progress::CenterOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // The window is centred on the full screen geometry; for example, a 1920 x 1080 screen at
        // the origin gives (776, 520).
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
}

} // namespace app
