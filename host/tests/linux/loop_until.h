#pragma once
// Waiting on a GLib main context of the test's own: the thread that owns `loop` runs it until a condition holds.
#include <chrono>
#include <functional>
#include <glib.h>
#include <thread>

namespace cantora::linux_tests {

// Runs `loop` until `done` holds or `limit` passes; answers whether it held.
inline bool run_loop_until(GMainContext* loop, std::function<bool()> const& done, std::chrono::seconds limit)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(loop, FALSE))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

} // namespace cantora::linux_tests
