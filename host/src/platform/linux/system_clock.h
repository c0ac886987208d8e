#pragma once
#include "platform/clock.h"
#include <ctime>

namespace cantora::platform::linux_backend {

// CLOCK_REALTIME and CLOCK_MONOTONIC with nanosecond resolution. Any thread.
class SystemClock final : public Clock {
public:
    double now_unix_ms() override;
    double now_monotonic_ms() override;
};

} // namespace cantora::platform::linux_backend
