#pragma once
// Executor over the GLib main context of the event loop, a pool for media-session work and one for
// network and keyring calls. Any thread.
#include "base/host_context.h"
#include "base/worker_pool.h"
#include <glib.h>

namespace cantora::platform::linux_backend {

class GlibExecutor final : public Executor {
public:
    // `context` null means the default main context.
    GlibExecutor(unsigned media_threads, unsigned io_threads, GMainContext* context = nullptr);
    void post_to_main(std::function<void()> job) override;
    void spawn_blocking(std::function<void()> job) override;
    void spawn_io(std::function<void()> job) override;

private:
    GMainContext* m_context;
    WorkerPool m_media;
    WorkerPool m_io;
};

} // namespace cantora::platform::linux_backend
