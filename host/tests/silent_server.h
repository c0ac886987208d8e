#pragma once
// A TCP server on 127.0.0.1 that takes connections and never reads or answers: the shape of a hung
// HTTP server. Shared by the HTTP and transport tests.
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cantora::testing {

// Accepts every connection and never reads or writes; closing drops them all. Test thread.
class SilentServer {
public:
    SilentServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 64);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                int client = accept(m_listener, nullptr, nullptr);
                if (client < 0)
                    return;
                std::lock_guard lock(m_mutex);
                m_clients.push_back(client);
            }
        });
    }
    ~SilentServer() { close_all(); }

    void close_all()
    {
        if (m_listener >= 0) {
            shutdown(m_listener, SHUT_RDWR);
            close(m_listener);
            m_listener = -1;
        }
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_mutex);
        for (int client : m_clients)
            close(client);
        m_clients.clear();
    }

    std::size_t connections()
    {
        std::lock_guard lock(m_mutex);
        return m_clients.size();
    }
    int port() const { return m_port; }

private:
    int m_listener { -1 };
    int m_port { 0 };
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<int> m_clients;
};

} // namespace cantora::testing
