// The executable's start-up checks, run as a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bootstrap.h"
#include "store.h"

using namespace devservice;

namespace {

struct ChildRun {
    int status = -1;
    std::string output;
    bool served = false;
};

// Runs the service with `args` as a user who cannot write to folders made read-only: root writes anywhere, so a
// root test drops to nobody first, running a copy of the executable that nobody may reach. Stops it if it starts
// serving.
ChildRun run_service(const std::vector<std::string>& args)
{
    std::string binary = CANTORA_DEVSERVICE_BINARY;
    if (geteuid() == 0) {
        const auto copy
            = std::filesystem::path(::testing::TempDir()) / ("cantora-devservice-" + std::to_string(getpid()));
        std::error_code ec;
        std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec || chmod(copy.c_str(), 0755) != 0)
            return {};
        binary = copy.string();
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], STDOUT_FILENO);
        dup2(pipe_fds[1], STDERR_FILENO);
        close(pipe_fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        std::vector<char*> argv { binary.data() };
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    ChildRun run;
    char buffer[512];
    for (;;) {
        pollfd readable { pipe_fds[0], POLLIN, 0 };
        if (poll(&readable, 1, 20'000) <= 0)
            break;
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(got));
        if (run.output.find("listening on") != std::string::npos) {
            run.served = true;
            kill(pid, SIGTERM);
        }
    }
    close(pipe_fds[0]);
    waitpid(pid, &run.status, 0);
    if (binary != CANTORA_DEVSERVICE_BINARY)
        std::filesystem::remove(binary);
    return run;
}

} // namespace

TEST(Startup, AReadOnlyDataFolderIsRefusedWithAClearMessage)
{
    ASSERT_GE(sodium_init(), 0);
    struct Case {
        mode_t folder;
        mode_t database;
        std::string says;
    };
    const Case cases[] = {
        { 0555, 0644, " is not writable" },
        { 0755, 0444, "devservice.sqlite3 is read-only" },
    };
    for (const auto& c : cases) {
        const auto dir
            = std::filesystem::path(::testing::TempDir()) / ("devservice-read-only-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        {
            // A data folder that was in use before: its database, key and account exist.
            auto store = Store::open(dir / "devservice.sqlite3");
            ASSERT_TRUE(store) << store.error();
            auto key = load_signing_key(**store, {});
            ASSERT_TRUE(key) << key.error();
            ASSERT_TRUE(ensure_dev_account(**store, *key, {}));
        }
        // Owned by the user who runs the service, so only the modes stand in the way.
        const uid_t runner = geteuid() == 0 ? 65534 : geteuid();
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            ASSERT_EQ(chown(entry.path().c_str(), runner, static_cast<gid_t>(-1)), 0);
            chmod(entry.path().c_str(), c.database);
        }
        ASSERT_EQ(chown(dir.c_str(), runner, static_cast<gid_t>(-1)), 0);
        chmod(dir.c_str(), c.folder);

        const ChildRun run = run_service({ "--port", "0", "--data", dir.string(), "--seed", dir.string() });
        chmod(dir.c_str(), 0755);
        std::filesystem::remove_all(dir);
        EXPECT_FALSE(run.served) << run.output;
        ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
        EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("--data"), std::string::npos) << run.output;
    }
}
