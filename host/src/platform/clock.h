#pragma once
// The wall clock, behind an interface so the poller's time stamps can be tested with a fake. Any thread.

namespace cantora::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the UNIX epoch, with sub-millisecond digits.
    virtual double now_unix_ms() = 0;
};

} // namespace cantora::platform
