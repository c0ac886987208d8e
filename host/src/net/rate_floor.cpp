#include "net/rate_floor.h"

namespace cantora::net {

RateFloor::RateFloor(std::uint64_t bytes_per_second, std::chrono::milliseconds window, Clock::time_point start)
    : m_bytes_per_second(bytes_per_second)
    , m_window(window)
    , m_start(start)
{
    m_samples.push_back({ start, 0 });
}

bool RateFloor::below(Clock::time_point now, std::uint64_t received)
{
    if (now - m_samples.back().at >= m_window / 60)
        m_samples.push_back({ now, received });
    // The oldest sample kept is the newest one at least a window old: the span measured covers the window.
    auto const window_start = now - m_window;
    while (m_samples.size() >= 2 && m_samples[1].at <= window_start)
        m_samples.pop_front();
    if (now - m_start < m_window)
        return false;
    auto const& base = m_samples.front();
    auto span_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - base.at).count();
    return (received - base.received) * 1000 < m_bytes_per_second * std::uint64_t(span_ms);
}

} // namespace cantora::net
