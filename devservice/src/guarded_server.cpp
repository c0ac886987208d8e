#include "guarded_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "request_frame.h"
#include "socket_stream.h"

namespace devservice {

namespace {

using Clock = std::chrono::steady_clock;

// True as soon as the blank line is there, also when body bytes follow it.
bool headers_complete(const std::string& bytes)
{
    return bytes.find("\r\n\r\n") != std::string::npos;
}

// Chunk size lines and trailers around a chunked body of the largest size.
constexpr std::size_t kChunkFramingAllowance = 64 * 1024;

// Whether the request at the start of `bytes` can go to a worker: all of it is
// here, or its body is too large to be taken anyway (the worker refuses it
// without reading it).
bool ready_for_worker(const std::string& bytes, std::size_t max_body_bytes)
{
    const auto frame = request_frame(bytes);
    if (!frame)
        return false;
    if (frame->body == BodyKind::Length && frame->length > max_body_bytes)
        return true;
    if (frame->body == BodyKind::Chunked && bytes.size() > frame->header_end + max_body_bytes + kChunkFramingAllowance)
        return true;
    return body_complete(*frame, bytes);
}

// A client that waits for "100 Continue" before its body gets it from the gate,
// which holds the connection until the body is here; the header goes, so that
// the worker does not send a second one.
void go_ahead_for_body(std::string& bytes, int fd)
{
    const auto frame = request_frame(bytes);
    if (!frame || !frame->expects_continue || bytes.size() > frame->header_end)
        return;
    static constexpr std::string_view go_ahead = "HTTP/1.1 100 Continue\r\n\r\n";
    (void)send(fd, go_ahead.data(), go_ahead.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    bytes.erase(frame->expect_line, frame->expect_line_size);
}

void close_connection(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

void answer_and_close(int fd, std::string_view status)
{
    const std::string text = "HTTP/1.1 " + std::string(status)
        + "\r\nConnection: close\r\nContent-Length: "
          "0\r\nCache-Control: no-store\r\n\r\n";
    (void)send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Unread input would turn the close into a reset, and the client could lose
    // the answer with it.
    ::shutdown(fd, SHUT_WR);
    char discard[4096];
    while (recv(fd, discard, sizeof discard, MSG_DONTWAIT) > 0) { }
    ::close(fd);
}

// httplib accepts on its listening thread and hands each socket to a task
// queue; this one passes it straight on to the gate, so the accept loop never
// waits for a worker.
class GateQueue final : public httplib::TaskQueue {
public:
    explicit GateQueue(std::function<void()> on_shutdown)
        : m_on_shutdown(std::move(on_shutdown))
    {
    }
    // Runs the job on the accept thread, where it only hands the socket to admit.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { m_on_shutdown(); }

private:
    std::function<void()> m_on_shutdown;
};

} // namespace

struct GuardedServer::Waiting {
    int fd;
    std::string bytes;
    std::size_t served; // requests this connection has had answered
    Clock::time_point deadline;
    bool in_body = false; // the headers are here, the deadline is the body's
};

GuardedServer::GuardedServer(GuardLimits limits)
    : m_limits(limits)
{
    // The gate and serve apply the request count and idle time themselves, from m_limits. The cast
    // to seconds drops the fraction, so 5500 ms is passed on as 5.
    set_keep_alive_max_count(m_limits.requests_per_connection);
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(m_limits.idle_time).count());
    set_read_timeout(m_limits.read_time);
    set_write_timeout(m_limits.write_time);
    // httplib calls this when it starts listening. The eventfd and the workers must exist before
    // the gate thread, which uses both. Clearing the flag lets the server listen again after a
    // stop.
    new_task_queue = [this]() -> httplib::TaskQueue* {
        // httplib listens with a backlog of 5: a burst of clients beyond it is
        // reset before it is ever accepted.
        ::listen(svr_sock_, SOMAXCONN);
        m_stopping = false;
        m_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_workers = std::make_unique<httplib::ThreadPool>(m_limits.workers);
        m_gate = std::thread([this] { run_gate(); });
        return new GateQueue([this] { shut_down(); });
    };
}

GuardedServer::~GuardedServer()
{
    // Destroying a joinable std::thread ends the program, so a gate that is still running is
    // stopped here.
    if (m_gate.joinable())
        shut_down();
}

bool GuardedServer::process_and_close_socket(int sock)
{
    // The socket stays open on return: admit now owns it.
    admit(sock, {}, 0);
    return true;
}

void GuardedServer::admit(int fd, std::string already_read, std::size_t served)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        close_connection(fd);
    } else if (ready_for_worker(already_read, m_limits.max_body_bytes)) {
        m_workers->enqueue(
            [this, fd, bytes = std::move(already_read), served]() mutable { serve(fd, std::move(bytes), served); });
    } else {
        const auto wait = already_read.empty() ? m_limits.idle_time : m_limits.header_time;
        m_admitted.push_back(Waiting { fd, std::move(already_read), served, Clock::now() + wait });
        wake_gate();
    }
}

void GuardedServer::wake_gate()
{
    // An eventfd adds up what is written, so several wakes before the gate reads become one.
    const uint64_t one = 1;
    (void)::write(m_wake_fd, &one, sizeof one);
}

void GuardedServer::run_gate()
{
    std::vector<Waiting> waiting;
    std::vector<pollfd> polled;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            std::move(m_admitted.begin(), m_admitted.end(), std::back_inserter(waiting));
            m_admitted.clear();
        }
        if (waiting.size() > m_limits.max_waiting) {
            const auto excess = static_cast<std::ptrdiff_t>(waiting.size() - m_limits.max_waiting);
            std::for_each(waiting.begin(), waiting.begin() + excess, [](const Waiting& w) { close_connection(w.fd); });
            waiting.erase(waiting.begin(), waiting.begin() + excess);
        }

        polled.assign(1, pollfd { m_wake_fd, POLLIN, 0 });
        auto soonest = Clock::time_point::max();
        for (const auto& w : waiting) {
            polled.push_back(pollfd { w.fd, POLLIN, 0 });
            soonest = std::min(soonest, w.deadline);
        }
        int timeout_ms = -1;
        if (!waiting.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count();
            timeout_ms = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        }
        if (poll(polled.data(), polled.size(), timeout_ms) < 0 && errno != EINTR)
            break;
        if (polled[0].revents) {
            uint64_t count;
            (void)::read(m_wake_fd, &count, sizeof count);
        }

        const auto now = Clock::now();
        std::vector<Waiting> still;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            auto& w = waiting[i];
            if (polled[i + 1].revents) {
                const bool had_bytes = !w.bytes.empty();
                const std::size_t cap = w.in_body
                    ? request_frame(w.bytes)->header_end + m_limits.max_body_bytes + kChunkFramingAllowance
                    : m_limits.max_header_bytes;
                char chunk[4096];
                ssize_t received = -1;
                while (w.bytes.size() <= cap && (received = recv(w.fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
                    w.bytes.append(chunk, static_cast<std::size_t>(received));
                const bool ended = w.bytes.size() <= cap
                    && (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR));
                // A client may finish sending before it reads the answer; one that ends
                // mid-request is gone.
                if (ended && !ready_for_worker(w.bytes, m_limits.max_body_bytes)) {
                    close_connection(w.fd);
                    continue;
                }
                if (!had_bytes && !w.bytes.empty())
                    w.deadline = now + m_limits.header_time;
            }
            if (ready_for_worker(w.bytes, m_limits.max_body_bytes)) {
                admit(w.fd, std::move(w.bytes), w.served);
            } else if (!w.in_body && headers_complete(w.bytes)) {
                w.in_body = true;
                w.deadline = now + m_limits.body_time;
                go_ahead_for_body(w.bytes, w.fd);
                still.push_back(std::move(w));
            } else if (!w.in_body && w.bytes.size() > m_limits.max_header_bytes) {
                answer_and_close(w.fd, "431 Request Header Fields Too Large");
            } else if (now >= w.deadline) {
                // A connection that never began a request is simply closed, as httplib
                // does.
                if (w.bytes.empty())
                    close_connection(w.fd);
                else
                    answer_and_close(w.fd, "408 Request Timeout");
            } else {
                still.push_back(std::move(w));
            }
        }
        waiting = std::move(still);
    }
    for (const auto& w : waiting)
        close_connection(w.fd);
}

void GuardedServer::serve(int fd, std::string already_read, std::size_t served)
{
    SocketStream stream(fd, std::move(already_read), m_limits.read_time, m_limits.write_time);
    // With a limit of 100, the request that finds served at 99 is the last.
    const bool last = served + 1 >= m_limits.requests_per_connection;
    bool closed_by_client = false;
    const bool ok = process_request(stream, last, closed_by_client, nullptr);
    if (ok && !last && !closed_by_client)
        admit(fd, stream.take_unread(), served + 1);
    else
        close_connection(fd);
}

// The flag comes first, so that workers finishing a request find it in admit and close their
// connection. The gate is joined before the workers go, because it may still be queuing jobs on
// them.
void GuardedServer::shut_down()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake_gate();
    if (m_gate.joinable())
        m_gate.join();
    // Requests already with a worker are answered; their connections then close.
    if (m_workers)
        m_workers->shutdown();
    m_workers.reset();
    // No lock is needed now: the gate and the workers have ended.
    for (const auto& w : m_admitted)
        close_connection(w.fd);
    m_admitted.clear();
    ::close(m_wake_fd);
    m_wake_fd = -1;
}

} // namespace devservice
