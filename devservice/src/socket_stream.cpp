/*
 * Serves httplib's reads from m_buffer and refills it from the socket once m_offset has reached
 * its end; writes go straight to the socket. Each transfer first waits in poll() under its limit
 * and then makes a non-blocking call, so a silent peer does not block the worker in recv() or
 * send(). The descriptor is borrowed: nothing here closes it.
 */
#include "socket_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>

namespace devservice {

namespace {

constexpr std::size_t kReadChunk = 16 * 1024;

bool wait_for(int fd, short events, std::chrono::milliseconds limit)
{
    pollfd entry { fd, events, 0 };
    int ready;
    do
        ready = poll(&entry, 1, static_cast<int>(limit.count()));
    while (ready < 0 && errno == EINTR);
    // poll() also returns above zero for a hang-up or socket error, so the recv() or send() that
    // follows is what reports it.
    return ready > 0;
}

void address_of(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    ip = text;
}

} // namespace

SocketStream::SocketStream(
    int fd, std::string already_read, std::chrono::milliseconds read_limit, std::chrono::milliseconds write_limit)
    : m_fd(fd)
    , m_buffer(std::move(already_read))
    , m_read_limit(read_limit)
    , m_write_limit(write_limit)
{
}

bool SocketStream::is_readable() const
{
    // Buffered bytes count as readable without asking the socket, which may have nothing more to
    // deliver.
    return m_offset < m_buffer.size() || wait_for(m_fd, POLLIN, m_read_limit);
}

bool SocketStream::is_writable() const
{
    return wait_for(m_fd, POLLOUT, m_write_limit);
}

ssize_t SocketStream::read(char* ptr, size_t size)
{
    if (m_offset == m_buffer.size()) {
        if (!wait_for(m_fd, POLLIN, m_read_limit))
            return -1;
        // httplib reads request lines a byte at a time: take what has come in one go.
        m_buffer.resize(std::max(size, kReadChunk));
        m_offset = 0;
        ssize_t received;
        do
            received = recv(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
        while (received < 0 && errno == EINTR);
        // A closed peer (0) or an error (-1) leaves the buffer empty at offset 0, so the next call
        // goes back to the socket.
        m_buffer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
        if (received <= 0)
            return received;
    }
    // With 300 bytes buffered and size 1, one byte is copied and m_offset becomes 1; the next 299
    // such calls need no system call.
    const std::size_t count = std::min(size, m_buffer.size() - m_offset);
    std::copy_n(m_buffer.data() + m_offset, count, ptr);
    m_offset += count;
    return static_cast<ssize_t>(count);
}

ssize_t SocketStream::write(const char* ptr, size_t size)
{
    if (!wait_for(m_fd, POLLOUT, m_write_limit))
        return -1;
    ssize_t sent;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE. Fewer than
    // size bytes may go out, and the returned count says how many.
    do
        sent = send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        address_of(address, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        address_of(address, ip, port);
}

std::string SocketStream::take_unread()
{
    std::string rest = m_buffer.substr(m_offset);
    m_buffer.clear();
    m_offset = 0;
    return rest;
}

} // namespace devservice
