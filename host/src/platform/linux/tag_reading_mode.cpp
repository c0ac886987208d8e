// The song-tag reading mode of the program, run by ChildTagReader in a child process: reads the tags of the
// file open as descriptor 3 and writes the answer to standard output. It is the one part of the program that
// parses song files, so it first gives up what it does not need: core dumps, new privileges and sockets.
#include "lyrics/tag_answer.h"
#include "platform/host_backend.h"
#include "platform/linux/child_tag_reader.h"
#include "platform/linux/posix_local_files.h"
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace cantora::platform {

namespace {

constexpr int kMisused = 2;

// socket() and socketpair() fail from here on, also in any program this process might be made to run.
void refuse_sockets()
{
#if defined(__x86_64__)
    sock_filter const filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        // The x32 calls (numbers with bit 30 set) have sockets of their own.
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socketpair, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
    };
    sock_fprog program { static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
        const_cast<sock_filter*>(filter) };
    ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0);
#endif
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        auto wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(std::size_t(wrote));
    }
    return true;
}

} // namespace

std::optional<int> run_helper_mode(std::vector<std::string> const& args)
{
    if (args.size() < 2 || args[1] != lyrics::kReadSongTagsFlag)
        return std::nullopt;
    if (args.size() != 3)
        return kMisused;
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); // a crash leaves no core file behind
    // Required before a filter by anyone but root, and nothing run from here gains privileges.
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    refuse_sockets();
    if (char const* delay = std::getenv(linux_backend::kReaderDelayVariable))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(delay, nullptr, 10)));
    auto song = linux_backend::adopt_regular_file(3);
    if (!song)
        return kMisused;
    return write_all(1, lyrics::tag_answer_for(*song, args[2])) ? 0 : kMisused;
}

} // namespace cantora::platform
