#pragma once

#include "app/model/ProgressGauge.h"
#include "app/model/ProgressSink.h"

#include <string>

namespace app {

// The progress protocol over a gauge and a window it opens and closes. The window itself (and how
// pending events are let through on every call, so it repaints during a long loop) is the
// subclass's; the rules of the three calls are here.
class ProgressProtocol : public ProgressSink {
public:
    bool ProgressStart(int maximum, const std::string& heading) override;
    bool ProgressStep(int step, const std::string& heading) override;
    bool ProgressEnd() override;

    // True from the window's show until its close.
    bool Shown() const { return m_shown; }
    const ProgressGauge& Gauge() const { return m_gauge; }
    const std::string& Heading() const { return m_heading; }

protected:
    // Creates and shows the window; false when it could not be shown.
    virtual bool OpenWindow() = 0;
    // Closes (and frees) the window; false when it refused to close.
    virtual bool CloseWindow() = 0;
    // Shows Gauge() and Heading().
    virtual void Update() = 0;
    virtual void ProcessPendingEvents() {}

private:
    ProgressGauge m_gauge;
    std::string m_heading;
    bool m_shown = false;
};

} // namespace app
