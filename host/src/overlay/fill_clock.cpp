/*
 * Turns a document's clock reading into host time by adding the smallest arrival-minus-read
 * difference held in a small ring.
 */
#include "overlay/fill_clock.h"
#include <algorithm>

namespace cantora::overlay {

double DocumentClockOffset::host_time_of(double origin, double read_ms, double arrived_host_ms)
{
    if (m_origin != origin) {
        m_origin = origin;
        m_count = 0;
        m_next = 0;
    }
    m_bounds[m_next] = arrived_host_ms - read_ms;
    m_next = (m_next + 1) % kWindow;
    m_count = std::min(m_count + 1, kWindow);
    // Slots from m_count on are stale or still zero, so the search stops before them.
    double offset = *std::min_element(m_bounds.begin(), m_bounds.begin() + long(m_count));
    return read_ms + offset;
}

} // namespace cantora::overlay
