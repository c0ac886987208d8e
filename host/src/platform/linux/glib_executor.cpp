#include "platform/linux/glib_executor.h"

namespace cantora::platform::linux_backend {

namespace {

// A reading asks every player side by side and a player may hang until its call times out, so the media
// pool grows while all its threads wait; the network pool stays at its size.
constexpr unsigned kMediaThreadsAtMost = 64;

} // namespace

GlibExecutor::GlibExecutor(unsigned media_threads, unsigned io_threads, GMainContext* context)
    : m_context(context)
    , m_media(media_threads, kMediaThreadsAtMost)
    , m_io(io_threads)
{
}

void GlibExecutor::post_to_main(std::function<void()> job)
{
    auto* boxed = new std::function<void()>(std::move(job));
    g_main_context_invoke_full(
        m_context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* fn = static_cast<std::function<void()>*>(data);
            try {
                (*fn)();
            } catch (...) {
            }
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GlibExecutor::spawn_blocking(std::function<void()> job)
{
    m_media.spawn(std::move(job));
}

void GlibExecutor::spawn_io(std::function<void()> job)
{
    m_io.spawn(std::move(job));
}

} // namespace cantora::platform::linux_backend
