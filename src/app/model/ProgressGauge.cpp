/*
 * Holds a position kept within 0..maximum; a lowered maximum pulls the position down with it.
 */
#include "app/model/ProgressGauge.h"

#include <algorithm>

namespace app {

void ProgressGauge::SetMaximum(int maximum)
{
    m_maximum = std::max(maximum, 0);
    m_position = std::min(m_position, m_maximum);
}

void ProgressGauge::SetPosition(int position)
{
    m_position = std::clamp(position, 0, m_maximum);
}

int ProgressGauge::PercentDone() const
{
    if (m_maximum == 0)
        return 0;
    // Widened so that position * 100 cannot overflow; position 2 of maximum 3 gives 66.
    return static_cast<int>(static_cast<long long>(m_position) * 100 / m_maximum);
}

} // namespace app
