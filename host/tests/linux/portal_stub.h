#pragma once
// A desktop portal on the test session bus that speaks org.freedesktop.portal.GlobalShortcuts (no desktop here
// runs one): it owns org.freedesktop.portal.Desktop on a connection and thread of its own, answers
// CreateSession and BindShortcuts through Request objects as the real portal does, remembers what was bound and
// sends Activated/Deactivated on request. Test thread for the public calls; its own thread inside.
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cantora::portal_tests {

struct BoundShortcut {
    std::string session;
    std::string id;
    std::string description;
    std::string preferred_trigger;
};

class PortalStub {
public:
    // `refuse` makes every request answer response 2 (the desktop said no).
    static std::unique_ptr<PortalStub> start(bool refuse = false);
    ~PortalStub();

    std::vector<BoundShortcut> bound() const;
    // Sends Activated then Deactivated for the shortcut `id` in the session that bound it.
    void press(std::string const& id);

    struct Impl;

private:
    explicit PortalStub(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// A session bus of the test's own that starts nothing on demand, so a portal installed on the machine never
// answers in the stub's place or holds its name. It becomes this process's session bus
// (DBUS_SESSION_BUS_ADDRESS, before anything connects: each backend test runs in a process of its own); the
// daemon ends with the object. Test thread.
class PrivateSessionBus {
public:
    // Null when dbus-daemon cannot start.
    static std::unique_ptr<PrivateSessionBus> start();
    ~PrivateSessionBus();

private:
    PrivateSessionBus(pid_t daemon, std::string folder, std::string previous_address);
    pid_t m_daemon;
    std::string m_folder;
    std::string m_previous_address;
};

} // namespace cantora::portal_tests
