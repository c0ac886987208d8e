#pragma once
// A StatusNotifier watcher with one host registered, as a desktop panel runs it: owns
// org.kde.StatusNotifierWatcher on a session-bus connection of its own, answered on a thread of its own, so a
// test thread that waits without turning a main loop still gets its calls answered. Built and ended on the
// test thread.
#include <future>
#include <glib.h>
#include <thread>

namespace cantora::testing_env {

class FakeStatusNotifierWatcher {
public:
    // Returns once the name is owned (or could not be).
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher();
    bool owned() const { return m_owned; }
    FakeStatusNotifierWatcher(FakeStatusNotifierWatcher const&) = delete;
    FakeStatusNotifierWatcher& operator=(FakeStatusNotifierWatcher const&) = delete;

private:
    void serve(std::promise<bool> ready);

    GMainLoop* m_loop { nullptr };
    bool m_owned { false };
    std::thread m_thread;
};

} // namespace cantora::testing_env
