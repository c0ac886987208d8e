#pragma once
// The wall clock and the monotonic clock, behind an interface so time stamps can be tested with a fake. Any thread.

namespace cantora::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the UNIX epoch, with sub-millisecond digits.
    virtual double now_unix_ms() = 0;
    // Milliseconds of the system's monotonic clock (the one web views' performance.now() counts).
    virtual double now_monotonic_ms() = 0;
};

} // namespace cantora::platform
