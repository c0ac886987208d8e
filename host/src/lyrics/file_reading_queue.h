#pragma once
// Readings of the user's files run on threads of their own, so the network and the keyring never wait behind a
// file. Only the newest request waits for a thread: one still waiting when a newer one comes is dropped, as the
// song it was for is no longer the one playing. Any thread; the threads end with the queue.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace cantora::lyrics {

class FileReadingQueue {
public:
    using Job = std::function<void()>;

    explicit FileReadingQueue(unsigned threads = 2);
    ~FileReadingQueue();
    FileReadingQueue(FileReadingQueue const&) = delete;
    FileReadingQueue& operator=(FileReadingQueue const&) = delete;

    // `dropped` runs instead of `job` (on the calling thread) when a newer request comes before a thread is free.
    void submit(Job job, Job dropped);

private:
    struct Request {
        Job job;
        Job dropped;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::optional<Request> m_waiting;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

} // namespace cantora::lyrics
