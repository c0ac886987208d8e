#pragma once
// An httplib server whose workers only ever see requests that have fully
// arrived. Connections first wait in a gate (one thread polling all of them)
// that gives each request a few seconds for its whole header block and then
// some more for its whole body, however slowly either trickles in, and answers
// 408 after that; httplib's own limits are per read, so a client opening
// half-written requests could otherwise hold every worker and starve honest
// requests. A body announced larger than max_body_bytes goes on at once, to be
// refused (413). Configure and add routes on one thread before listening; the
// gate thread and the workers run while it listens, and stop() may come from
// any thread.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devservice {

struct GuardLimits {
    std::size_t workers = 64;
    std::chrono::milliseconds header_time { 3000 }; // from the first byte of a request to the end of its headers
    std::chrono::milliseconds body_time { 10000 };  // from the end of the headers to the end of the body
    std::chrono::milliseconds idle_time { 5000 };   // a kept-alive connection waiting for its next request
    std::chrono::milliseconds read_time { 5000 };   // each read of a body
    std::chrono::milliseconds write_time { 5000 };
    std::size_t max_header_bytes = 16 * 1024;
    std::size_t max_body_bytes = 1 << 20; // the largest body any route takes
    std::size_t max_waiting = 1024;       // connections in the gate; the
                                          // longest-waiting goes first when more come
    std::size_t requests_per_connection = 100;
};

class GuardedServer final : public httplib::Server {
public:
    explicit GuardedServer(GuardLimits limits = {});
    ~GuardedServer() override;

private:
    struct Waiting;
    bool process_and_close_socket(int sock) override;
    void admit(int fd, std::string already_read, std::size_t served);
    void run_gate();
    void serve(int fd, std::string already_read, std::size_t served);
    void shut_down();
    void wake_gate();

    GuardLimits m_limits;
    int m_wake_fd = -1;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::mutex m_mutex;
    std::vector<Waiting> m_admitted; // handed to the gate thread, under m_mutex
    bool m_stopping = false;         // under m_mutex
    std::thread m_gate;
};

} // namespace devservice
