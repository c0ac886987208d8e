#pragma once
// Wall clock and sleeping, behind an interface so the poller can be tested with a fake. Any thread.
#include <chrono>

namespace cantora::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the UNIX epoch, with sub-millisecond digits.
    virtual double now_unix_ms() = 0;
    virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

} // namespace cantora::platform
