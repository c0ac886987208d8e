/*
 * Starts a private dbus-daemon, the scriptable test player and playerctl as child processes and
 * talks to them over pipes. spawn makes each child, read_line cuts its output into lines, and
 * end_child waits for it and reaps it. The player mixes answers to commands with "call " and "read
 * " lines on one pipe, so whatever reads an answer files those lines for later instead of losing
 * them. A bus has to exist before a player or playerctl is started on it, and should outlive them.
 */
#include "linux/mpris_test_support.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#ifndef CANTORA_TEST_PLAYER_PATH
#define CANTORA_TEST_PLAYER_PATH ""
#endif

extern char** environ;

namespace cantora::linux_tests {

namespace {

// Long enough never to fire on a loaded machine; only there so a broken test ends instead of hanging.
constexpr int kGuardMs = 15000;

// A non-empty environment variable wins over the path compiled in; one that is set but empty
// counts as unset.
std::string test_player_path()
{
    if (char const* path = std::getenv("CANTORA_TEST_PLAYER"); path && *path)
        return path;
    return CANTORA_TEST_PLAYER_PATH;
}

struct Spawned {
    pid_t pid { -1 };
    int in { -1 };
    int out { -1 };
};

// The child is not reaped by GLib, so the caller must pass the pid to end_child and close the pipe
// ends it got. Without want_stdin the `in` member stays -1 and the child reads from /dev/null.
Spawned spawn(
    std::vector<std::string> const& argv, std::vector<std::string> const& env, bool want_stdin, bool quiet = false)
{
    // These pointers borrow from argv and env, which outlive the call; the null at the end is how
    // the spawn function finds the length.
    std::vector<char*> args;
    for (auto const& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto const& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    Spawned child;
    GError* error = nullptr;
    GPid pid {};
    gboolean ok = g_spawn_async_with_pipes(nullptr, args.data(), envp.data(),
        GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH | (quiet ? G_SPAWN_STDERR_TO_DEV_NULL : 0)),
        nullptr, nullptr, &pid, want_stdin ? &child.in : nullptr, &child.out, nullptr, &error);
    if (!ok) {
        std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot start " + argv[0] + ": " + message);
    }
    child.pid = pid;
    return child;
}

// Reads until a newline, EOF or the guard; returns false on EOF.
bool read_line(int fd, std::string& pending, std::string& line, std::string const& what)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    for (;;) {
        // Looked at before polling, because one read can bring several lines: "ok\ncall X\n"
        // returns "ok" and leaves "call X\n" in pending, which the next call returns without
        // touching the pipe.
        if (auto end = pending.find('\n'); end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        // Recomputed on each pass, so interrupted polls and partial lines share one deadline
        // rather than restarting it.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw std::runtime_error(what + " sent no line");
        pollfd p { fd, POLLIN, 0 };
        int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // At end of file an unterminated last piece stays in pending for the caller to use.
        if (count <= 0)
            return false;
        pending.append(buffer, std::size_t(count));
    }
}

void end_child(pid_t pid)
{
    // A pid of -1 means no child here, but to waitpid it means any child and to kill every process
    // it may signal.
    if (pid <= 0)
        return;
    // Polls every 10 ms: about one second to leave unprompted, SIGTERM at i == 100, a second more,
    // then SIGKILL and a blocking wait.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        if (i == 100)
            kill(pid, SIGTERM);
        g_usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

PrivateBus::PrivateBus()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    auto child
        = spawn({ "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1" }, env, false, true);
    m_pid = child.pid;
    std::string pending;
    bool got = read_line(child.out, pending, m_address, "dbus-daemon");
    ::close(child.out);
    if (!got || m_address.empty())
        throw std::runtime_error("dbus-daemon printed no address");
}

PrivateBus::~PrivateBus()
{
    if (m_pid > 0) {
        // The daemon has no input whose end would stop it, so it is signalled at once instead of
        // after end_child's first second.
        kill(m_pid, SIGTERM);
        end_child(m_pid);
    }
}

std::vector<std::string> PrivateBus::environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // The inherited address is dropped so that the list holds one entry for the variable, the
        // private bus's.
        if (!std::string_view(*e).starts_with("DBUS_SESSION_BUS_ADDRESS="))
            env.emplace_back(*e);
    }
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_address);
    return env;
}

TestPlayer::TestPlayer(PrivateBus const& bus, std::vector<std::string> arguments)
    : TestPlayer(bus.environment(), std::move(arguments))
{
}

TestPlayer::TestPlayer(std::vector<std::string> const& environment, std::vector<std::string> arguments)
{
    auto path = test_player_path();
    if (path.empty())
        throw std::runtime_error("the test player's path is unknown (set CANTORA_TEST_PLAYER)");
    arguments.insert(arguments.begin(), path);
    auto child = spawn(arguments, environment, true);
    m_pid = child.pid;
    m_stdin = child.in;
    m_stdout = child.out;
    auto line = next_line();
    // Calls and reads printed before the ready line are kept, not taken for a failed start.
    while (file(line))
        line = next_line();
    if (!line.starts_with("ready "))
        throw std::runtime_error("test player did not start: " + line);
    // "ready " is six characters long, so the rest of the line is the bus name.
    m_bus_name = line.substr(6);
}

TestPlayer::~TestPlayer()
{
    if (m_stdin >= 0)
        ::close(m_stdin); // end of input makes the player quit
    // Does nothing after quit(), which has set the pid to -1.
    end_child(m_pid);
    if (m_stdout >= 0)
        ::close(m_stdout);
}

bool TestPlayer::file(std::string const& line)
{
    if (line.starts_with("call "))
        m_calls.push_back(line);
    else if (line.starts_with("read "))
        m_reads.push_back(line);
    else
        return false;
    return true;
}

std::string TestPlayer::next_line()
{
    std::string line;
    if (!read_line(m_stdout, m_pending, line, "test player"))
        throw std::runtime_error("test player ended");
    return line;
}

std::string TestPlayer::send(std::string const& line)
{
    std::string text = line + "\n";
    if (::write(m_stdin, text.data(), text.size()) != ssize_t(text.size()))
        throw std::runtime_error("cannot write to the test player");
    for (;;) {
        auto answer = next_line();
        if (!file(answer))
            return answer;
    }
}

// Searches the stored calls first, since the call may have arrived while send() was waiting for
// its answer. Only the match is removed, so a second wait with the same prefix needs a new call,
// and other calls stay in order.
std::string TestPlayer::wait_for_call(std::string_view prefix)
{
    std::string wanted = "call " + std::string(prefix);
    for (;;) {
        for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
            if (it->starts_with(wanted)) {
                auto found = *it;
                m_calls.erase(it);
                return found;
            }
        }
        file(next_line());
    }
}

void TestPlayer::drain()
{
    for (;;) {
        pollfd p { m_stdout, POLLIN, 0 };
        // Stops only when the pipe is silent and no whole line is buffered; checking the pipe
        // alone would leave lines that an earlier read had already fetched.
        if (::poll(&p, 1, 0) <= 0 && m_pending.find('\n') == std::string::npos)
            return;
        std::string line;
        if (!read_line(m_stdout, m_pending, line, "test player"))
            return;
        file(line);
    }
}

std::vector<std::string> TestPlayer::calls_so_far()
{
    drain();
    // Returns a copy, so wait_for_call can still find these calls; take_reads empties its list
    // instead.
    return m_calls;
}

std::vector<std::string> TestPlayer::take_reads()
{
    drain();
    return std::exchange(m_reads, {});
}

void TestPlayer::quit()
{
    send("quit");
    ::close(m_stdin);
    // Marks the descriptor as closed so that the destructor does not close it again.
    m_stdin = -1;
    end_child(m_pid);
    m_pid = -1;
}

std::string run_playerctl(PrivateBus const& bus, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "playerctl");
    auto child = spawn(arguments, bus.environment(), false);
    std::string output;
    std::string pending;
    std::string line;
    while (read_line(child.out, pending, line, "playerctl"))
        output += line + "\n";
    // Adds a last line that had no newline: "a\nb" gives "a\n" from the loop and "b" from here.
    output += pending;
    ::close(child.out);
    end_child(child.pid);
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

} // namespace cantora::linux_tests
