#include "platform/linux/system_clock.h"
#include <thread>

namespace cantora::platform::linux_backend {

double SystemClock::now_unix_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void SystemClock::sleep_for(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

} // namespace cantora::platform::linux_backend
