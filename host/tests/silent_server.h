/*
 * Listens on a loopback port that the system picks and parks each accepted socket in a list, so a
 * client connects and sends normally but waits in vain for a reply. The constructor starts the
 * accept thread last, when the listener and port are ready. The accept thread and the test thread
 * share the client list under a mutex. close_all() ends the thread first and then drops the
 * clients; the destructor calls it too.
 */
#pragma once
// A TCP server on 127.0.0.1 that takes connections and never reads or answers: the shape of a hung
// HTTP server. Shared by the HTTP and transport tests.
#include <mutex>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace cantora::testing {

#ifdef _WIN32
using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
inline void close_socket(Socket socket)
{
    closesocket(socket);
}
inline constexpr int kShutBoth = SD_BOTH;
using AddressLength = int;
#else
using Socket = int;
inline constexpr Socket kNoSocket = -1;
inline void close_socket(Socket socket)
{
    close(socket);
}
inline constexpr int kShutBoth = SHUT_RDWR;
using AddressLength = socklen_t;
#endif

// Accepts every connection and never reads or writes; closing drops them all. Test thread.
class SilentServer {
public:
    SilentServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one;
        // getsockname() below reads back the number it chose.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 64);
        AddressLength length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                Socket client = accept(m_listener, nullptr, nullptr);
                // accept() fails once close_all() has shut the listener down, and this return is
                // what lets the join there finish.
                if (client == kNoSocket)
                    return;
                std::lock_guard lock(m_mutex);
                m_clients.push_back(client);
            }
        });
    }
    ~SilentServer() { close_all(); }

    void close_all()
    {
        if (m_listener != kNoSocket) {
            // On Linux, closing a descriptor does not wake a thread blocked in accept() on it, but
            // shutdown() does.
            shutdown(m_listener, kShutBoth);
            close_socket(m_listener);
            m_listener = kNoSocket;
        }
        // False on a second call, so the destructor may run after a test has already called
        // close_all().
        if (m_thread.joinable())
            m_thread.join();
        // The accept thread has ended by now, so no client can be added after the list is emptied.
        std::lock_guard lock(m_mutex);
        for (Socket client : m_clients)
            close_socket(client);
        m_clients.clear();
    }

    // Counts accepted sockets, so a connection still waiting in the backlog is not included; after
    // close_all() it is 0.
    std::size_t connections()
    {
        std::lock_guard lock(m_mutex);
        return m_clients.size();
    }
    int port() const { return m_port; }

private:
    Socket m_listener { kNoSocket };
    int m_port { 0 };
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<Socket> m_clients;
};

} // namespace cantora::testing
