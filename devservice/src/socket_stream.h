#pragma once
// httplib's view of one accepted connection: bytes the header gate already read come first, then the socket,
// each read and write bounded by its time limit. Used by one worker thread at a time.
#include <httplib.h>

#include <chrono>
#include <string>

namespace devservice {

class SocketStream final : public httplib::Stream {
public:
    SocketStream(
        int fd, std::string already_read, std::chrono::milliseconds read_limit, std::chrono::milliseconds write_limit);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return m_fd; }

    // What was read past the end of the request just served: the start of the next one on this connection.
    std::string take_unread();

private:
    int m_fd;
    std::string m_buffer;
    std::size_t m_offset = 0;
    std::chrono::milliseconds m_read_limit;
    std::chrono::milliseconds m_write_limit;
};

} // namespace devservice
