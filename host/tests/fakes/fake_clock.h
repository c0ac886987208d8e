#pragma once
#include "platform/clock.h"
#include <functional>
#include <vector>

namespace cantora::fakes {

// A clock whose sleeps only advance virtual time. Owned by the test thread.
class FakeClock final : public platform::Clock {
public:
    double now_ms { 1'700'000'000'000.25 };
    std::vector<std::chrono::milliseconds> sleeps;
    std::function<void(std::size_t sleep_index)> on_sleep; // lets a test act "during" a sleep

    double now_unix_ms() override { return now_ms; }
    void sleep_for(std::chrono::milliseconds duration) override
    {
        sleeps.push_back(duration);
        now_ms += double(duration.count());
        if (on_sleep)
            on_sleep(sleeps.size() - 1);
    }
};

} // namespace cantora::fakes
