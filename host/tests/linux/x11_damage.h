#pragma once
// What an X window draws, as the X server's DAMAGE extension reports it. Xlib stays inside x11_damage.cpp.
// Test thread.
#include <memory>
#include <vector>

namespace cantora::app_tests {

// Counts the rectangles an X window and the windows inside it report damaged (raw rectangles).
class DamageCounter {
public:
    struct Rect {
        int x, y, width, height;
        unsigned long window; // the window drawn into: the watched one or one inside it
        unsigned long time;   // the server's time of the damage, ms
    };
    static std::unique_ptr<DamageCounter> watch(unsigned long window);
    ~DamageCounter();
    // The rectangles reported since the last call.
    std::vector<Rect> take();

private:
    DamageCounter() = default;
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace cantora::app_tests
