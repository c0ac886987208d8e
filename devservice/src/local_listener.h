#pragma once
// Start-up and stop of an httplib server on 127.0.0.1, shared by the service and the release server:
// bind (a port of 0 picks one), listen, and a stop that a server not yet listening does not lose (httplib
// drops a stop that comes before listening has begun). bind() and run() on the thread that runs the
// server, stop() from any thread.
#include <atomic>
#include <expected>
#include <string>

namespace httplib {
class Server;
}

namespace devservice {

class LocalListener {
public:
    // `what` ends the error text ("" or " for releases").
    LocalListener(httplib::Server& server, std::string what);

    std::expected<int, std::string> bind(int port);
    // Listens until stop(); must follow bind().
    void run();
    // Ends run(), also when called before run() has begun listening; run() must then still be called.
    void stop();
    int port() const { return m_port.load(); }

private:
    httplib::Server& m_server;
    std::string m_what;
    std::atomic<int> m_port { 0 };
    std::atomic<bool> m_finished { false };
};

} // namespace devservice
