#pragma once

#include "app/model/ProgressGauge.h"

#include <QWidget>

namespace app {

// The gauge of the progress window: a blue bar that fills as the gauge's position nears its
// maximum, with the percentage done in the middle (white over the bar, black beside it).
class GaugeBar : public QWidget {
    Q_OBJECT
public:
    explicit GaugeBar(QWidget* parent = nullptr);

    void SetGauge(const ProgressGauge& gauge);
    const ProgressGauge& Gauge() const { return m_gauge; }
    // The text in the middle, e.g. "61%".
    QString Text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Pixels of the bar that are filled.
    int FilledWidth(const ProgressGauge& gauge) const;

    ProgressGauge m_gauge;
};

} // namespace app
