#pragma once
#include "platform/clock.h"

namespace cantora::fakes {

// A wall clock that reads what the test set. Owned by the test thread.
class FakeClock final : public platform::Clock {
public:
    double now_ms { 1'700'000'000'000.25 };

    double now_unix_ms() override { return now_ms; }
};

} // namespace cantora::fakes
