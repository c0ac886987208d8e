#pragma once
// Real D-Bus for backend tests: a bus daemon of the test's own (so tests running side by side never see
// each other's players) and the scriptable test player on it. Test thread only; failures throw.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace cantora::linux_tests {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(PrivateBus const&) = delete;
    PrivateBus& operator=(PrivateBus const&) = delete;

    std::string const& address() const { return m_address; }
    // The current environment with DBUS_SESSION_BUS_ADDRESS pointing at this bus.
    std::vector<std::string> environment() const;

private:
    pid_t m_pid { -1 };
    std::string m_address;
};

// cantora-test-player as a child process, driven through its standard input.
class TestPlayer {
public:
    // `arguments` are the player's options; the constructor returns once the bus name is owned.
    TestPlayer(PrivateBus const& bus, std::vector<std::string> arguments);
    // The same on whatever bus `environment` names (for instance the session's own, where the app runs).
    TestPlayer(std::vector<std::string> const& environment, std::vector<std::string> arguments);
    ~TestPlayer();
    TestPlayer(TestPlayer const&) = delete;
    TestPlayer& operator=(TestPlayer const&) = delete;

    std::string const& bus_name() const { return m_bus_name; }
    // Sends one script line and returns the player's "ok ..." or "error ..." answer.
    std::string send(std::string const& line);
    // Waits for the next method call whose line begins with "call <prefix>" and returns that line.
    std::string wait_for_call(std::string_view prefix);
    // The method calls printed so far, without waiting.
    std::vector<std::string> calls_so_far();
    // The property reads ("read GetAll org.mpris.MediaPlayer2.Player", ...) printed since the last take.
    std::vector<std::string> take_reads();
    // Ends the player and waits until it is gone from the bus.
    void quit();

private:
    // The next line of output; throws when none comes within the guard time (a hung test, not a slow one).
    std::string next_line();
    void drain();
    // Keeps a "call" or "read" line; false for any other line.
    bool file(std::string const& line);

    pid_t m_pid { -1 };
    int m_stdin { -1 };
    int m_stdout { -1 };
    std::string m_pending;
    std::string m_bus_name;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_reads;
};

// Runs playerctl against the bus and returns its standard output with the final newline removed.
std::string run_playerctl(PrivateBus const& bus, std::vector<std::string> arguments);

} // namespace cantora::linux_tests
