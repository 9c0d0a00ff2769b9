/*
 * Implements the three progress calls over a gauge and an abstract window. ProgressStart opens the
 * window only when it is not shown, and resets the gauge when it does. ProgressStep moves the
 * gauge only while the window is shown, and ProgressEnd fills the gauge and closes the window.
 * Every call lets pending events through, even when nothing is shown.
 */
#include "app/model/ProgressProtocol.h"

#include <exception>

namespace app {
namespace {

bool IsBlank(const std::string& s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

} // namespace

bool ProgressProtocol::ProgressStart(int maximum, const std::string& heading)
{
    bool ok = true;
    try {
        if (!m_shown) {
            m_gauge = ProgressGauge{}; // a new window starts with a new gauge
            m_shown = OpenWindow();
        }
        if (m_shown) {
            // The extra 1 leaves room for the end: ProgressStart(2, …) gives maximum 3, so two
            // steps read 66 and only ProgressEnd reaches 100.
            if (maximum != -1)
                m_gauge.SetMaximum(maximum + 1);
            m_gauge.SetPosition(0);
            m_heading = heading;
            Update();
        }
        ok = m_shown;
        ProcessPendingEvents();
    } catch (const std::exception&) {
        ok = false;
    }
    return ok;
}

bool ProgressProtocol::ProgressStep(int step, const std::string& heading)
{
    const bool shown = m_shown;
    if (shown) {
        if (step == 1)
            m_gauge.Advance();
        else if (step != -1)
            m_gauge.SetPosition(step);
        if (!IsBlank(heading))
            m_heading = heading;
        Update();
    }
    ProcessPendingEvents();
    return shown;
}

bool ProgressProtocol::ProgressEnd()
{
    if (!m_shown) {
        ProcessPendingEvents();
        return false;
    }
    if (m_gauge.Enabled()) {
        m_gauge.SetPosition(m_gauge.Maximum());
        Update();
    }
    bool ok = CloseWindow();
    if (!ok) {
        // One more try; the result stays false so the caller knows the first close was refused.
        m_shown = !CloseWindow();
    } else {
        m_shown = false;
    }
    ProcessPendingEvents();
    return ok;
}

} // namespace app
