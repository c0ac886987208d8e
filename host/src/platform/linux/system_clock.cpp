/*
 * Reads the system's wall and monotonic clocks as fractional milliseconds.
 */
#include "platform/linux/system_clock.h"

namespace cantora::platform::linux_backend {

double SystemClock::now_unix_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double SystemClock::now_monotonic_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 250,000,000 ns give 5250.0; only differences between readings are meaningful.
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

} // namespace cantora::platform::linux_backend
