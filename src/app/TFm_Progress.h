#pragma once

#include "app/GaugeBar.h"

#include <QWidget>

class QLabel;

namespace app {

// The progress window: borderless, above every other window, 367 x 39 pixels in the middle of the
// screen, a heading panel (white bold on dark blue) over a blue gauge with the percentage done.
class TFm_Progress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 367;
    static constexpr int kHeight = 39;

    explicit TFm_Progress(QWidget* parent = nullptr);

    // Shows the gauge's state and the heading.
    void ShowState(const ProgressGauge& gauge, const QString& heading);
    // Places the window in the middle of the primary screen.
    void CenterOnScreen();

    QLabel* Head() const { return m_head; }
    GaugeBar* Gauge() const { return m_gauge; }

private:
    QLabel* m_head;
    GaugeBar* m_gauge;
};

} // namespace app
