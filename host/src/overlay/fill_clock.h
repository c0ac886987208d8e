#pragma once
// Where the document's monotonic clock stands on the host's. Both count the same monotonic time from other
// starting points, so for one document their difference is constant; a schedule that arrives at host time h,
// read at document time d, bounds it from above (h - d is the difference plus the delivery's delay). The
// smallest bound of the last few arrivals is taken, so one late delivery (a busy loop) costs nothing and a
// clock that drifts after all is followed; another document (another origin) starts over. Event-loop thread.
#include <array>
#include <cstddef>
#include <optional>

namespace cantora::overlay {

class DocumentClockOffset {
public:
    static constexpr std::size_t kWindow = 8;

    // Learns from one arrival and answers host time (ms) of document time `read_ms`.
    double host_time_of(double origin, double read_ms, double arrived_host_ms);

private:
    std::optional<double> m_origin;
    std::array<double, kWindow> m_bounds {};
    std::size_t m_count { 0 };
    std::size_t m_next { 0 };
};

} // namespace cantora::overlay
