#pragma once
// Whether a transfer keeps up a least average rate over a sliding window (the last minute of a download, say).
// Pure: the caller gives the times, so a test need not wait for a window to pass. One exchange's thread.
#include <chrono>
#include <cstdint>
#include <deque>

namespace cantora::net {

class RateFloor {
public:
    using Clock = std::chrono::steady_clock;

    RateFloor(std::uint64_t bytes_per_second, std::chrono::milliseconds window, Clock::time_point start);

    // `received`: every byte so far. True once a whole window has passed and the bytes of the last window
    // came at less than the floor's rate.
    bool below(Clock::time_point now, std::uint64_t received);

private:
    struct Sample {
        Clock::time_point at;
        std::uint64_t received;
    };
    std::uint64_t m_bytes_per_second;
    std::chrono::milliseconds m_window;
    Clock::time_point m_start;
    std::deque<Sample> m_samples; // at most about 60 a window: a sample a sixtieth of the window apart
};

} // namespace cantora::net
