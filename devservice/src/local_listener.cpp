/*
 * Puts an httplib server on loopback in three steps: bind() takes the port, run() blocks while
 * serving, and stop() ends it from elsewhere.
 */
#include "local_listener.h"

#include <chrono>
#include <httplib.h>
#include <thread>

namespace devservice {

LocalListener::LocalListener(httplib::Server& server, std::string what)
    : m_server(server)
    , m_what(std::move(what))
{
}

std::expected<int, std::string> LocalListener::bind(int port)
{
    const int bound
        = port == 0 ? m_server.bind_to_any_port("127.0.0.1") : (m_server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return std::unexpected("cannot listen on 127.0.0.1:" + std::to_string(port) + m_what);
    m_port = bound;
    return bound;
}

void LocalListener::run()
{
    m_server.listen_after_bind();
    m_finished = true;
}

void LocalListener::stop()
{
    // m_finished ends this wait when run() has already returned, since is_running() would then
    // stay false forever.
    while (!m_server.is_running() && !m_finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_server.stop();
}

} // namespace devservice
