#include "platform/linux/child_tag_reader.h"
#include "lyrics/tag_answer.h"
#include "platform/linux/posix_local_files.h"
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cantora::platform::linux_backend {

namespace {

// Room for the program's own libraries (the address space counts every mapping) and a tag of a few tens of MB
// read more than once; a file that needs more is refused.
constexpr rlim_t kAddressSpaceBytes = rlim_t(1) << 30;
constexpr int kExecFailed = 127;
using Clock = std::chrono::steady_clock;

// Descriptor numbers the child moves its inputs to before it lays them out as 0 to 3.
constexpr int kAboveLayout = 10;

[[noreturn]] void run_child(int song, int answer, int null_device, char const* program, char* const* argv,
    char* const* envp, rlim_t cpu_seconds)
{
    // Between fork and exec only async-signal-safe calls: the host has other threads.
    song = ::fcntl(song, F_DUPFD, kAboveLayout);
    answer = ::fcntl(answer, F_DUPFD, kAboveLayout);
    null_device = ::fcntl(null_device, F_DUPFD, kAboveLayout);
    if (song < 0 || answer < 0 || null_device < 0 || ::dup2(null_device, 0) < 0 || ::dup2(answer, 1) < 0
        || ::dup2(null_device, 2) < 0 || ::dup2(song, 3) < 0)
        ::_exit(kExecFailed);
    ::syscall(SYS_close_range, 4U, ~0U, 0U);

    rlimit cpu { cpu_seconds, cpu_seconds + 1 }; // SIGXCPU, then SIGKILL a second later
    rlimit memory { kAddressSpaceBytes, kAddressSpaceBytes };
    rlimit none { 0, 0 };
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_AS, &memory);
    ::setrlimit(RLIMIT_FSIZE, &none);
    ::setrlimit(RLIMIT_CORE, &none);
    // No network: a namespace of its own (root may make one; others through a user namespace of their own,
    // where the system allows it). Where neither is allowed the reading mode still opens no sockets.
    if (::unshare(CLONE_NEWNET) != 0)
        ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
    ::execve(program, argv, envp);
    ::_exit(kExecFailed);
}

void end_child(pid_t pid)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
}

// Owns one descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor() { close(); }
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int fd;
};

std::expected<std::string, ReaderFailure> outcome_of(int status, std::string answer)
{
    if (WIFSIGNALED(status)) {
        int signal = WTERMSIG(status);
        return std::unexpected(
            signal == SIGXCPU || signal == SIGKILL ? ReaderFailure::OverLimit : ReaderFailure::Crashed);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExecFailed)
        return std::unexpected(ReaderFailure::NotStarted);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::unexpected(ReaderFailure::Crashed);
    return answer;
}

} // namespace

ChildTagReader::ChildTagReader(std::string program, std::chrono::milliseconds time_limit)
    : m_program(std::move(program))
    , m_time_limit(time_limit)
{
}

std::expected<std::string, ReaderFailure> ChildTagReader::read(ReadOnlyFile& file, std::string const& name)
{
    int song = descriptor_of(file);
    if (song < 0 || name.find('\0') != std::string::npos)
        return std::unexpected(ReaderFailure::NotStarted);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::unexpected(ReaderFailure::NotStarted);
    Descriptor answer(ends[0]);
    Descriptor answer_end(ends[1]); // the child's
    Descriptor null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (null_device.fd < 0)
        return std::unexpected(ReaderFailure::NotStarted);

    // Everything the child needs is made before the fork: it may not allocate.
    std::string flag(lyrics::kReadSongTagsFlag);
    std::vector<char*> argv { m_program.data(), flag.data(), const_cast<char*>(name.c_str()), nullptr };
    std::string delay;
    if (char const* value = std::getenv(kReaderDelayVariable))
        delay = std::string(kReaderDelayVariable) + "=" + value;
    std::vector<char*> envp;
    if (!delay.empty())
        envp.push_back(delay.data());
    envp.push_back(nullptr);
    auto cpu_seconds = rlim_t((m_time_limit.count() + 999) / 1000);

    auto deadline = Clock::now() + m_time_limit;
    pid_t pid = ::fork();
    if (pid < 0)
        return std::unexpected(ReaderFailure::NotStarted);
    if (pid == 0)
        run_child(song, answer_end.fd, null_device.fd, m_program.c_str(), argv.data(), envp.data(), cpu_seconds);
    answer_end.close(); // so the end of the child's answer reads as the end of the pipe
    Descriptor exited(int(::syscall(SYS_pidfd_open, pid, 0)));

    std::string out;
    bool ended = false;
    char buffer[16 * 1024];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            end_child(pid);
            return std::unexpected(ReaderFailure::TimedOut);
        }
        if (ended) {
            // The answer is whole; the child has only to exit.
            int status = 0;
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid)
                return outcome_of(status, std::move(out));
            if (done < 0 && errno != EINTR) {
                end_child(pid);
                return std::unexpected(ReaderFailure::Crashed);
            }
            pollfd wait_exit { exited.fd, POLLIN, 0 };
            // Without a process descriptor (an old kernel) look again in a moment.
            ::poll(exited.fd >= 0 ? &wait_exit : nullptr, exited.fd >= 0 ? 1 : 0, exited.fd >= 0 ? int(left) : 5);
            continue;
        }
        pollfd readable { answer.fd, POLLIN, 0 };
        int ready = ::poll(&readable, 1, int(left));
        if (ready < 0 && errno != EINTR) {
            end_child(pid);
            return std::unexpected(ReaderFailure::NotStarted);
        }
        if (ready <= 0)
            continue;
        auto got = ::read(answer.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended = true;
            continue;
        }
        out.append(buffer, std::size_t(got));
        if (out.size() > kTagAnswerMaxBytes) {
            end_child(pid);
            return std::unexpected(ReaderFailure::OverLimit);
        }
    }
}

} // namespace cantora::platform::linux_backend
