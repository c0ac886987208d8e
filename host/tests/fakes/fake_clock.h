#pragma once
#include "platform/clock.h"

namespace cantora::fakes {

// Wall and monotonic clocks that read what the test set. Owned by the test thread.
class FakeClock final : public platform::Clock {
public:
    double now_ms { 1'700'000'000'000.25 };

    double monotonic_ms { 5'000.5 };

    double now_unix_ms() override { return now_ms; }
    double now_monotonic_ms() override { return monotonic_ms; }
};

} // namespace cantora::fakes
