#pragma once
#include <functional>

namespace cantora {

// Runs work on the event-loop thread (post) or on a pool for blocking jobs. Media-session work
// (spawn_blocking) has a pool of its own; network and keyring calls (spawn_io), which may wait on a
// server or on the person at an unlock prompt, have another, so they never take the transport's
// threads. Any thread.
class Executor {
public:
    virtual ~Executor() = default;
    virtual void post_to_main(std::function<void()> job) = 0;
    virtual void spawn_blocking(std::function<void()> job) = 0;
    virtual void spawn_io(std::function<void()> job) = 0;
};

} // namespace cantora
