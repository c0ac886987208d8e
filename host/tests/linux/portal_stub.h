#pragma once
// A desktop portal on the test session bus that speaks org.freedesktop.portal.GlobalShortcuts (no desktop here
// runs one): it owns org.freedesktop.portal.Desktop on a connection and thread of its own, answers
// CreateSession and BindShortcuts through Request objects as the real portal does, remembers what was bound and
// sends Activated/Deactivated on request. Test thread for the public calls; its own thread inside.
#include <memory>
#include <string>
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

} // namespace cantora::portal_tests
